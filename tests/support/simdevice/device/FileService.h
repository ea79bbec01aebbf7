#pragma once

#include <set>
#include <string>

#include "Services.h"

namespace simdevice {

// What the two machines' file services share: requests that begin with a
// 16-bit command and a 16-bit word (EPOC's serial number, SIBO's length of
// what follows), the handles one channel holds (closed with it, as the
// handheld closes a remote session's), the requests that are the same but
// for their framing, and the journal line.
class FileService : public Service {
public:
    ~FileService() override
    {
        for (uint32_t h : handles_)
            files_.Close(h);
    }

    std::optional<Bytes> Handle(const Bytes& request) override
    {
        Reader in(request);
        const uint16_t command = in.U16();
        const uint16_t word = in.U16();
        if (!in.ok())
            return std::nullopt;
        Bytes data;
        std::string about;
        FsError e = Run(command, in, data, about);
        if (!in.ok() && e == FsError::None)
            e = FsError::Argument;  // a request cut short
        if (e != FsError::None)
            data.clear();
        return Answer(command, word, e, data, about);
    }

protected:
    FileService(DeviceFiles& files, Journal& journal, const char* name) : files_(files), journal_(journal), name_(name)
    {
    }

    virtual FsError Run(uint16_t command, Reader& in, Bytes& data, std::string& about) = 0;
    // The answer as the machine frames it, noted in the journal.
    virtual Bytes Answer(uint16_t command, uint16_t word, FsError e, const Bytes& data, const std::string& about) = 0;

    void Keep(uint32_t h) { handles_.insert(h); }
    FsError Close(uint32_t h)
    {
        if (!handles_.count(h))
            return FsError::BadHandle;
        handles_.erase(h);
        return files_.Close(h);
    }
    bool HoldsFile(uint32_t h) const { return handles_.count(h) && files_.IsFileHandle(h); }
    bool HoldsFolder(uint32_t h) const { return handles_.count(h) && files_.IsDirHandle(h); }

    FsError ReadFrom(uint32_t h, uint32_t length, Bytes& data, std::string& about)
    {
        if (!HoldsFile(h))
            return FsError::BadHandle;
        const FsError e = files_.Read(h, std::min<uint32_t>(length, 65536), data);
        about = std::to_string(data.size());
        return e;
    }
    FsError WriteTo(uint32_t h, const Bytes& bytes, std::string& about)
    {
        about = std::to_string(bytes.size());
        return HoldsFile(h) ? files_.Write(h, bytes.data(), bytes.size()) : FsError::BadHandle;
    }
    // mode: 1 from the start, 2 from here, 3 from the end; the new position
    // goes into `data`.
    FsError SeekIn(uint32_t h, int32_t position, uint32_t mode, Bytes& data)
    {
        if (!HoldsFile(h))
            return FsError::BadHandle;
        if (mode < 1 || mode > 3)
            return FsError::Argument;
        uint64_t at = 0;
        const FsError e = files_.Seek(h, position, static_cast<int>(mode - 1), at);
        if (e == FsError::None)
            Put32(data, static_cast<uint32_t>(at));
        return e;
    }
    FsError Resize(uint32_t h, uint32_t size) { return HoldsFile(h) ? files_.SetSize(h, size) : FsError::BadHandle; }

    void Note(const char* command, const std::string& about, int status)
    {
        journal_.Line(name_ + " " + command + (about.empty() ? "" : " " + about) + " -> " + std::to_string(status));
    }

    DeviceFiles& files_;
    Journal& journal_;

private:
    std::string name_;
    std::set<uint32_t> handles_;
};

}  // namespace simdevice
