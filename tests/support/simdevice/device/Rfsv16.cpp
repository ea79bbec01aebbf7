// The SIBO machine's file service: requests of a 16-bit command and the
// length of what follows, answers of 0x2a, their length and a 16-bit SIBO
// error number, then the answer's data. Names are NUL-terminated; files
// have 8.3 names.
#include <cctype>
#include <map>
#include <string>

#include "FileService.h"

namespace simdevice {

namespace {

enum Command : uint16_t {
    FOpen = 0,
    FClose = 2,
    FRead = 4,
    FDirRead = 6,
    FDeviceRead = 8,
    FWrite = 10,
    FSeek = 12,
    FFlush = 14,
    FSetEof = 16,
    Rename = 18,
    Delete = 20,
    FInfo = 22,
    SfStat = 24,
    Parse = 26,
    MkDir = 28,
    OpenUnique = 30,
    StatusDevice = 32,
    PathTest = 34,
    StatusSystem = 36,
    ChangeDir = 38,
    SfDate = 40,
    Response = 42,
};

const char* CommandName(uint16_t c)
{
    switch (c) {
    case FOpen: return "FOPEN";
    case FClose: return "FCLOSE";
    case FRead: return "FREAD";
    case FDirRead: return "FDIRREAD";
    case FDeviceRead: return "FDEVICEREAD";
    case FWrite: return "FWRITE";
    case FSeek: return "FSEEK";
    case FFlush: return "FFLUSH";
    case FSetEof: return "FSETEOF";
    case Rename: return "RENAME";
    case Delete: return "DELETE";
    case FInfo: return "FINFO";
    case SfStat: return "SFSTAT";
    case Parse: return "PARSE";
    case MkDir: return "MKDIR";
    case OpenUnique: return "OPENUNIQUE";
    case StatusDevice: return "STATUSDEVICE";
    case PathTest: return "PATHTEST";
    case StatusSystem: return "STATUSSYSTEM";
    case ChangeDir: return "CHANGEDIR";
    case SfDate: return "SFDATE";
    default: return "UNKNOWN";
    }
}

// SIBO's error numbers.
int16_t SiboError(FsError e)
{
    switch (e) {
    case FsError::None: return 0;
    case FsError::NotSupported: return -4;
    case FsError::Argument: return -2;
    case FsError::InUse: return -9;
    case FsError::Exists: return -32;
    case FsError::NotFound: return -33;
    case FsError::Eof: return -36;
    case FsError::DiskFull: return -37;
    case FsError::BadName: return -38;
    case FsError::AccessDenied: return -39;
    case FsError::PathNotFound: return -42;
    case FsError::BadHandle: return -45;
    case FsError::NotReady: return -62;
    case FsError::WriteProtected: return -65;
    }
    return -1;
}

// FOPEN's mode word.
constexpr uint16_t kHowMask = 0x000f;
constexpr uint16_t kKindMask = 0x00f0;
constexpr uint16_t kKindDir = 0x0030;
constexpr uint16_t kKindDevices = 0x0050;
constexpr uint16_t kUpdate = 0x0100;
constexpr uint16_t kShare = 0x0400;

// The status word of a file.
constexpr uint16_t kFaWrite = 0x0001;
constexpr uint16_t kFaDir = 0x0010;
constexpr uint16_t kFaMod = 0x0020;
constexpr uint16_t kFaRead = 0x0100;
constexpr uint16_t kFaStream = 0x0400;

// Device-list handles live apart from file handles.
constexpr uint32_t kDeviceListBase = 0xf000;

uint16_t StatusWord(const DirEntry& e)
{
    uint16_t s = kFaRead | (e.readOnly ? 0 : kFaWrite);
    return static_cast<uint16_t>(s | (e.directory ? kFaDir : (kFaMod | kFaStream)));
}

uint32_t SiboTime(const DirEntry& e)
{
    return static_cast<uint32_t>(e.modifiedMicros / 1000000);
}

uint16_t MediaIndex(const DriveConfig& d)
{
    if (d.readOnly)
        return 6;
    switch (d.media) {
    case Media::Disk: return 2;
    case Media::Flash: return 3;
    case Media::Ram: return 4;
    case Media::Rom: return 5;
    }
    return 0;
}

class Rfsv16 : public FileService {
public:
    Rfsv16(DeviceFiles& files, Journal& journal) : FileService(files, journal, "rfsv16") {}

private:
    Bytes Answer(uint16_t command, uint16_t, FsError e, const Bytes& data, const std::string& about) override
    {
        const int16_t status = SiboError(e);
        Note(CommandName(command), about, status);
        Bytes out;
        Put16(out, Response);
        Put16(out, static_cast<uint32_t>(data.size() + 2));
        Put16(out, static_cast<uint16_t>(status));
        installer_files::Append(out, data);
        return out;
    }

    FsError CloseAny(uint32_t h) { return deviceLists_.erase(h) ? FsError::None : Close(h); }

    char FirstDrive() const
    {
        if (files_.Drive('M'))
            return 'M';
        return files_.Drives().empty() ? 'M' : files_.Drives().front().letter;
    }

    FsError Open(uint16_t mode, const std::string& name, Bytes& data)
    {
        uint32_t h = 0;
        FsError e = FsError::None;
        const uint16_t kind = mode & kKindMask;
        if (kind == kKindDevices) {
            h = kDeviceListBase + nextDeviceList_++;
            deviceLists_[h] = 0;
            Put16(data, h);
            return FsError::None;
        }
        if (kind == kKindDir) {
            e = files_.OpenDir(name, true, h);
        } else {
            const uint16_t how = mode & kHowMask;
            if (how > 3)
                return FsError::NotSupported;
            const OpenHow openHow = how == 1   ? OpenHow::Create
                                    : how == 2 ? OpenHow::Replace
                                    : how == 3 ? OpenHow::Append
                                               : OpenHow::Existing;
            const bool write = (mode & kUpdate) != 0 || how != 0;
            e = files_.Open(name, openHow, write, !(mode & kShare) && write, h);
        }
        if (e == FsError::None) {
            if (h >= kDeviceListBase) {
                files_.Close(h);
                return FsError::NotSupported;  // more handles than a SIBO machine has
            }
            Keep(h);
            Put16(data, h);
        }
        return e;
    }

    FsError DeviceRead(uint32_t h, Bytes& data)
    {
        auto it = deviceLists_.find(h);
        if (it == deviceLists_.end())
            return FsError::BadHandle;
        const std::vector<DriveConfig>& drives = files_.Drives();
        if (it->second >= drives.size())
            return FsError::Eof;
        const DriveConfig& d = drives[it->second++];
        Put16(data, 2);  // the entry's version
        Put16(data, MediaIndex(d));
        PutZeros(data, 60);
        Put8(data, static_cast<uint8_t>(d.letter));
        PutCString(data, ":");
        return FsError::None;
    }

    FsError Run(uint16_t command, Reader& in, Bytes& data, std::string& about) override
    {
        switch (command) {
        case FOpen: {
            const uint16_t mode = in.U16();
            const std::string name = in.CString();
            about = Shown(name);
            return Open(mode, name, data);
        }
        case FClose: return CloseAny(in.U16());
        case FRead: {
            const uint32_t h = in.U16();
            const uint16_t length = in.U16();
            const FsError e = ReadFrom(h, length, data, about);
            // SIBO says so where EPOC gives nothing.
            return e == FsError::None && data.empty() && length > 0 ? FsError::Eof : e;
        }
        case FDirRead: {
            const uint32_t h = in.U16();
            if (!HoldsFolder(h))
                return FsError::BadHandle;
            Bytes entries;
            DirEntry entry;
            FsError e = FsError::None;
            int count = 0;
            while (entries.size() < 500 && (e = files_.ReadDir(h, entry)) == FsError::None) {
                Put16(entries, 2);
                Put16(entries, StatusWord(entry));
                Put32(entries, static_cast<uint32_t>(entry.size));
                Put32(entries, SiboTime(entry));
                Put32(entries, 0);
                PutCString(entries, entry.name);
                ++count;
            }
            about = std::to_string(count);
            if (count == 0)
                return e;
            Put16(data, static_cast<uint32_t>(entries.size()));
            data.insert(data.end(), entries.begin(), entries.end());
            return FsError::None;
        }
        case FDeviceRead: return DeviceRead(in.U16(), data);
        case FWrite: {
            const uint32_t h = in.U16();
            return WriteTo(h, in.Rest(), about);
        }
        case FSeek: {
            const uint32_t h = in.U16();
            const int32_t position = static_cast<int32_t>(in.U32());
            return SeekIn(h, position, in.U16(), data);
        }
        case FFlush: return HoldsFile(in.U16()) ? FsError::None : FsError::BadHandle;
        case FSetEof: {
            const uint32_t h = in.U16();
            return Resize(h, in.U32());
        }
        case Rename: {
            const std::string from = in.CString();
            const std::string to = in.CString();
            about = Shown(from) + " " + Shown(to);
            return files_.Rename(from, to);
        }
        case Delete: {
            // The one call that removes files and empty folders alike.
            const std::string name = in.CString();
            about = Shown(name);
            DirEntry entry;
            FsError e = files_.Stat(name, entry);
            if (e != FsError::None)
                return e;
            return entry.directory ? files_.RemoveDir(name) : files_.Remove(name);
        }
        case FInfo: {
            const std::string name = in.CString();
            about = Shown(name);
            DirEntry entry;
            const FsError e = files_.Stat(name, entry);
            if (e == FsError::None) {
                Put16(data, 2);
                Put16(data, StatusWord(entry));
                Put32(data, static_cast<uint32_t>(entry.size));
                Put32(data, SiboTime(entry));
                Put32(data, 0);
            }
            return e;
        }
        case SfStat: {
            // The write bit comes inverted, as the desktop's library sends it.
            const uint16_t status = in.U16();
            const uint16_t mask = in.U16();
            const std::string name = in.CString();
            about = Shown(name);
            if (mask & kFaWrite)
                return files_.SetReadOnly(name, (status & kFaWrite) != 0);
            DirEntry entry;
            return files_.Stat(name, entry);
        }
        case Parse: {
            const std::string name = in.CString();
            char letter = FirstDrive();
            if (name.size() >= 2 && name[1] == ':')
                letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            about = std::string(1, letter);
            if (!files_.Drive(letter))
                return FsError::NotReady;
            // The parsed name's part offsets, then "REM::X:\".
            for (uint8_t offset : {0, 5, 7, 8, 8, 0})
                Put8(data, offset);
            PutCString(data, std::string("REM::") + letter + ":\\");
            return FsError::None;
        }
        case MkDir: {
            const std::string name = in.CString();
            about = Shown(name);
            return files_.MakeDir(name, false);
        }
        case OpenUnique: {
            in.U16();
            in.CString();
            uint32_t h = 0;
            std::string name;
            const FsError e = files_.Temp(FirstDrive(), h, name);
            if (e == FsError::None) {
                Keep(h);
                Put16(data, h);
                PutCString(data, name);
                about = Shown(name);
            }
            return e;
        }
        case StatusDevice: {
            const std::string name = in.CString();
            const char letter = name.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            about = std::string(1, letter);
            const DriveConfig* d = files_.Drive(letter);
            if (!d)
                return FsError::NotReady;
            const uint16_t attr = static_cast<uint16_t>(MediaIndex(*d) | (d->letter == 'M' ? 0x2000 : 0x0800));
            Put16(data, 2);
            Put16(data, attr);
            Put16(data, d->letter == 'M' ? 0 : 1);  // can the medium be changed
            Put32(data, static_cast<uint32_t>(d->capacity));
            Put32(data, static_cast<uint32_t>(files_.Free(letter)));
            PutCString(data, d->volume);
            return FsError::None;
        }
        case PathTest: {
            const std::string name = in.CString();
            about = Shown(name);
            DirEntry entry;
            return files_.Stat(name, entry);
        }
        case ChangeDir: in.Rest(); return FsError::None;
        case SfDate: {
            const uint32_t seconds = in.U32();
            const std::string name = in.CString();
            about = Shown(name);
            return files_.SetModified(name, static_cast<int64_t>(seconds) * 1000000);
        }
        default: about = std::to_string(command); return FsError::NotSupported;
        }
    }

    std::map<uint32_t, size_t> deviceLists_;
    uint32_t nextDeviceList_ = 1;
};

}  // namespace

std::unique_ptr<Service> MakeRfsv16(DeviceFiles& files, Journal& journal)
{
    return std::make_unique<Rfsv16>(files, journal);
}

}  // namespace simdevice
