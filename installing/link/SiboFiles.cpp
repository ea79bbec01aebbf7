// SIBO's file service: a request is its 16-bit command, the length of its
// arguments and the arguments (names NUL-terminated); an answer is 0x2a, the
// length of what follows, a 16-bit SIBO error number and its data. Handles
// are 16-bit; a folder is made one level at a time.
#include <algorithm>
#include <optional>

#include "base/ByteReader.h"
#include "installing/link/FileService.h"

namespace installing::link {

namespace {

// The values go out as they stand in the first 16 bits of a request, so they must not be
// renumbered.
enum Command : uint16_t {
    FOpen = 0,
    FClose = 2,
    FRead = 4,
    FDirRead = 6,
    FDeviceRead = 8,
    FWrite = 10,
    RenameCommand = 18,
    DeleteCommand = 20,
    FInfo = 22,
    Parse = 26,
    MkDir = 28,
    StatusDevice = 32,
};

// Call compares this as two bytes, 42 and then 0, the low byte coming first.
constexpr uint16_t kAnswer = 42;

// FOPEN's mode: how, the kind of access, and the access bits.
constexpr uint16_t kCreate = 0x0001;
constexpr uint16_t kReplace = 0x0002;
// This and kDeviceList are alternatives, not flags to combine: 0x0030 and 0x0050 have the bit
// 0x0010 in common.
constexpr uint16_t kDirectory = 0x0030;
constexpr uint16_t kDeviceList = 0x0050;
constexpr uint16_t kUpdate = 0x0100;
constexpr uint16_t kRandom = 0x0200;
constexpr uint16_t kShare = 0x0400;

// A file's status word.
constexpr uint16_t kWritable = 0x0001;
constexpr uint16_t kIsDirectory = 0x0010;

// The device status's media index: the last means write-protected.
constexpr uint16_t kMediaWriteProtected = 6;
constexpr uint16_t kDriveInternal = 0x2000;

// The largest piece the machines take, as the desktop's tools found it.
constexpr std::size_t kPiece = 852;

// Index 0, the write-protected index 6 and anything unlisted become Unknown, so a new index does
// not fail the call.
Media MediaOf(uint16_t index)
{
    switch (index) {
    case 1: return Media::Floppy;
    case 2: return Media::Disk;
    case 3: return Media::Flash;
    case 4: return Media::Ram;
    case 5: return Media::Rom;
    default: return Media::Unknown;
    }
}

// The NUL is what separates one name from the next when a request holds several, as RENAME's does.
void PutName(std::vector<uint8_t>& bytes, const std::string& name)
{
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
}

// Drops the closing backslash of a folder but keeps a drive's root whole: "C:\Docs\" becomes
// "C:\Docs", while "C:\" has only 3 characters and stays.
std::string WithoutBackslash(const std::string& path)
{
    return path.size() > 3 && path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
}

// A NUL-terminated string at `at`, or to the end.
std::string StringAt(const std::vector<uint8_t>& data, std::size_t at)
{
    std::string text;
    for (std::size_t i = at; i < data.size() && data[i] != 0; ++i)
        text += static_cast<char>(data[i]);
    return text;
}

// A file's status as an entry: the 16 bytes of a listing or FINFO.
void ReadStatus(const base::ByteReader& in, std::size_t at, DeviceEntry& entry)
{
    // The writable bit is set for files that may be changed, so read-only is its absence: a status
    // of 0x0010 gives a folder that is read-only, 0x0001 a plain writable file.
    const uint16_t status = in.U16(at + 2);
    entry.size = in.U32(at + 4);
    entry.folder = (status & kIsDirectory) != 0;
    entry.readOnly = (status & kWritable) == 0;
}

// Turns each FileService operation into one or more requests, all of which pass through Call. It
// holds no state of its own between calls: open handles belong to the caller, and the socket is
// borrowed by reference, so it must outlive this object. Closing that socket on a malformed answer
// therefore ends the connection for its other users too.
class SiboFiles : public FileService {
public:
    SiboFiles(NcpdSocket& socket, std::chrono::milliseconds timeout) : socket_(socket), timeout_(timeout) {}

    std::size_t PieceSize() const override { return kPiece; }

    LinkStatus Ping(std::chrono::milliseconds within) override
    {
        // PARSE with three empty strings opens nothing on the device, so it serves as a probe;
        // `within` replaces the usual timeout.
        std::vector<uint8_t> data;
        return Call(Parse, {0, 0, 0}, data, "PARSE", within);
    }

    LinkStatus DriveLetters(std::vector<char>& letters) override
    {
        // The device list is opened on the drive PARSE names first.
        std::vector<uint8_t> data;
        LinkStatus status = Call(Parse, {0, 0, 0}, data, "PARSE");
        if (!status.ok())
            return status;
        // The text starts after 6 bytes of other data. In a string such as "LOC::M:\" the drive
        // letter is at index 5, hence the length test before it is read.
        const std::string parsed = data.size() > 6 ? StringAt(data, 6) : "";
        if (parsed.size() < 6 || parsed[5] < 'A' || parsed[5] > 'Z')
            return GarbledAnswer("PARSE", "no drive in \"" + parsed + "\"");
        uint32_t handle = 0;
        status = OpenHandle(kDeviceList | kRandom, std::string(1, parsed[5]) + ":\\", "FOPEN devices", handle);
        if (!status.ok())
            return status;
        // Cleared only once the device list is open, so an earlier failure leaves the caller's
        // letters untouched.
        letters.clear();
        return ReadUntilEnd(*this, handle, [&] {
            std::vector<uint8_t> args;
            Put16(args, handle);
            LinkStatus next = Call(FDeviceRead, args, data, "FDEVICEREAD");
            // Each read yields at most one letter, at offset 64. An answer too short to reach it,
            // or with something other than A to Z there, is passed over without an error.
            if (next.ok() && data.size() > 64 && data[64] >= 'A' && data[64] <= 'Z')
                letters.push_back(static_cast<char>(data[64]));
            return next;
        });
    }

    LinkStatus DriveDetails(char letter, DriveInfo& info) override
    {
        const std::string request = std::string("STATUSDEVICE ") + letter + ":";
        std::vector<uint8_t> data;
        // The letter goes through PARSE first, and a refusal there ends the call before
        // STATUSDEVICE is sent. The arguments are "C:" with its NUL, for drive C, and two empty
        // strings.
        LinkStatus status =
            Call(Parse, {static_cast<uint8_t>(letter), ':', 0, 0, 0}, data, std::string("PARSE ") + letter + ":");
        if (!status.ok())
            return status;
        std::vector<uint8_t> args;
        PutName(args, std::string(1, letter) + ":\\");
        status = Call(StatusDevice, args, data, request);
        if (!status.ok())
            return status;
        try {
            const base::ByteReader in(data);
            const uint16_t attributes = in.U16(2);
            info = DriveInfo();
            info.letter = letter;
            // The low byte is the media index and the higher bits are flags: 0x2005 is an internal
            // Rom drive, while 0x0006 is write-protected with its media Unknown.
            info.writeProtected = (attributes & 0xff) == kMediaWriteProtected;
            info.media = MediaOf(attributes & 0xff);
            info.internal = (attributes & kDriveInternal) != 0;
            info.removable = in.U16(4) != 0;
            info.size = in.U32(6);
            info.free = in.U32(10);
            info.volume = StringAt(data, 14);
        } catch (const base::ReadPastEnd&) {
            return GarbledAnswer(request, "a drive's status cut short");
        }
        return status;
    }

    LinkStatus MakeFolder(const std::string& path) override
    {
        const std::string folder = WithoutBackslash(path);
        // Walks the path from the top, since MKDIR makes only the last level. For "C:\A\B" the
        // search from index 3 finds the backslash at 4 and makes "C:\A"; the next search finds
        // none, so the whole path is made and the loop ends. A bare root sends no request.
        for (std::size_t at = folder.find('\\', 3);; at = folder.find('\\', at + 1)) {
            const std::string level = at == std::string::npos ? folder : folder.substr(0, at);
            if (level.size() > 3) {
                std::vector<uint8_t> args;
                PutName(args, level);
                std::vector<uint8_t> data;
                const LinkStatus status = Call(MkDir, args, data, "MKDIR " + Shown(level));
                // A level that already exists is no failure, so the call can be repeated, or
                // finish a path that is partly there.
                if (!status.ok() && status.error != DeviceError::Exists)
                    return status;
            }
            if (at == std::string::npos)
                return Ok();
        }
    }

    LinkStatus Open(const std::string& path, OpenFor how, uint32_t& handle) override
    {
        // The modes come to 0x0600 for reading, 0x0301 for creating and 0x0302 for the remaining
        // case, replacing.
        const uint16_t mode = how == OpenFor::Reading    ? kShare | kRandom
                              : how == OpenFor::Creating ? kCreate | kUpdate | kRandom
                                                         : kReplace | kUpdate | kRandom;
        return OpenHandle(mode, path, "FOPEN " + Shown(path), handle);
    }

    LinkStatus Write(uint32_t handle, const uint8_t* data, std::size_t size) override
    {
        // The bytes go out in a single request and are not split here, so the caller has to keep
        // `size` within PieceSize().
        std::vector<uint8_t> args;
        Put16(args, handle);
        args.insert(args.end(), data, data + size);
        std::vector<uint8_t> answer;
        return Call(FWrite, args, answer, "FWRITE " + std::to_string(size) + " bytes");
    }

    LinkStatus Read(uint32_t handle, std::size_t size, std::vector<uint8_t>& bytes) override
    {
        std::vector<uint8_t> args;
        Put16(args, handle);
        // A larger wish is cut to one piece: asking for 4096 bytes requests 852. A caller must
        // therefore go on reading until it gets an empty result with Ok, which marks the end.
        Put16(args, static_cast<uint32_t>(std::min(size, kPiece)));
        LinkStatus status = Call(FRead, args, bytes, "FREAD");
        // SIBO says it is at the end where EPOC gives nothing.
        if (status.error == DeviceError::EndOfFile) {
            bytes.clear();
            return Ok();
        }
        if (status.ok() && bytes.size() > size)
            return GarbledAnswer("FREAD", "more bytes than asked for");
        return status;
    }

    LinkStatus Close(uint32_t handle) override
    {
        std::vector<uint8_t> args;
        Put16(args, handle);
        std::vector<uint8_t> data;
        return Call(FClose, args, data, "FCLOSE");
    }

    LinkStatus Delete(const std::string& path) override
    {
        std::vector<uint8_t> args;
        PutName(args, path);
        std::vector<uint8_t> data;
        return Call(DeleteCommand, args, data, "DELETE " + Shown(path));
    }

    // SIBO's DELETE removes an empty folder too.
    LinkStatus RemoveFolder(const std::string& path) override { return Delete(WithoutBackslash(path)); }

    LinkStatus Entry(const std::string& path, DeviceEntry& entry) override
    {
        std::vector<uint8_t> args;
        PutName(args, WithoutBackslash(path));
        std::vector<uint8_t> data;
        const std::string request = "FINFO " + Shown(path);
        LinkStatus status = Call(FInfo, args, data, request);
        if (!status.ok())
            return status;
        try {
            ReadStatus(base::ByteReader(data), 0, entry);
        } catch (const base::ReadPastEnd&) {
            return GarbledAnswer(request, "a file's status cut short");
        }
        // FINFO's answer is used only for the status; the name is taken from the path. "C:\Docs\"
        // gives "Docs", and a drive's root gives an empty name.
        const std::size_t cut = WithoutBackslash(path).rfind('\\');
        entry.name = cut == std::string::npos ? path : WithoutBackslash(path).substr(cut + 1);
        return status;
    }

    LinkStatus List(const std::string& folder, std::vector<DeviceEntry>& entries) override
    {
        entries.clear();
        // The folder is opened with a closing backslash, which is added only when it is not there
        // yet.
        const std::string pattern = !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
        uint32_t handle = 0;
        LinkStatus status = OpenHandle(kDirectory | kRandom, pattern, "FOPEN folder " + Shown(folder), handle);
        if (!status.ok())
            return status;
        return ReadUntilEnd(*this, handle, [&] {
            std::vector<uint8_t> args;
            Put16(args, handle);
            std::vector<uint8_t> data;
            LinkStatus next = Call(FDirRead, args, data, "FDIRREAD " + Shown(folder));
            if (!next.ok())
                return next;
            try {
                const base::ByteReader in(data);
                // The first 16 bits count the bytes after them, so an answer of 29 bytes must say
                // 27.
                if (in.U16(0) != data.size() - 2)
                    return GarbledAnswer("FDIRREAD " + Shown(folder), "entries of another length than said");
                // One answer can hold several entries, each 16 bytes of status and then a
                // NUL-terminated name; they are added to those of earlier reads.
                for (std::size_t at = 2; at + 16 < data.size();) {
                    DeviceEntry entry;
                    ReadStatus(in, at, entry);
                    entry.name = StringAt(data, at + 16);
                    // The step is the status, the name and its NUL: a name of 10 characters takes
                    // 27 bytes, so the entry after one at 2 starts at 29. It has to be worked out
                    // before the move below empties the name.
                    at += 17 + entry.name.size();
                    entries.push_back(std::move(entry));
                }
            } catch (const base::ReadPastEnd&) {
                return GarbledAnswer("FDIRREAD " + Shown(folder), "an entry cut short");
            }
            return next;
        });
    }

    LinkStatus Rename(const std::string& from, const std::string& to, bool replace) override
    {
        // SIBO renames onto no existing file: the old one goes first.
        if (replace) {
            const LinkStatus removed = Delete(to);
            // Nothing to delete is the ordinary case of a new name; any other refusal stops before
            // the rename is tried.
            if (!removed.ok() && removed.error != DeviceError::NotFound)
                return removed;
        }
        std::vector<uint8_t> args;
        PutName(args, from);
        PutName(args, to);
        std::vector<uint8_t> data;
        return Call(RenameCommand, args, data, "RENAME " + Shown(from) + " " + Shown(to));
    }

private:
    LinkStatus Call(uint16_t command, const std::vector<uint8_t>& args, std::vector<uint8_t>& data,
                    const std::string& request, std::optional<std::chrono::milliseconds> within = std::nullopt)
    {
        // The length counts the arguments alone, without the 4 bytes of command and length.
        // AskNamed then sends the message and waits for the answer.
        std::vector<uint8_t> message;
        Put16(message, command);
        Put16(message, static_cast<uint32_t>(args.size()));
        message.insert(message.end(), args.begin(), args.end());
        std::vector<uint8_t> answer;
        LinkStatus status = AskNamed(socket_, request, message, answer, within.value_or(timeout_));
        if (!status.ok())
            return status;
        // Out of step with the service: nothing more can be read on this connection.
        if (answer.size() < 6 || answer[0] != kAnswer || answer[1] != 0 ||
            static_cast<std::size_t>(answer[2] | answer[3] << 8) != answer.size() - 4) {
            socket_.Close();
            return GarbledAnswer(request, "not an answer of the file service");
        }
        // The cast to 16 signed bits brings out negative error numbers: the bytes dc ff make
        // 0xffdc, which is -36. A plain int would hold 65500.
        const auto code = static_cast<int16_t>(answer[4] | answer[5] << 8);
        // Filled even when the device reports an error, so callers must look at the status before
        // using the data.
        data.assign(answer.begin() + 6, answer.end());
        return DeviceAnswer(DeviceKind::Sibo, code, request);
    }

    LinkStatus OpenHandle(uint16_t mode, const std::string& path, const std::string& request, uint32_t& handle)
    {
        std::vector<uint8_t> args;
        Put16(args, mode);
        PutName(args, path);
        std::vector<uint8_t> data;
        LinkStatus status = Call(FOpen, args, data, request);
        if (!status.ok())
            return status;
        // An Ok without a handle would leave the caller using an unset number, so it counts as
        // garbled. The bytes 05 01 make handle 261.
        if (data.size() < 2)
            return GarbledAnswer(request, "no handle");
        handle = static_cast<uint32_t>(data[0] | data[1] << 8);
        return status;
    }

    NcpdSocket& socket_;
    std::chrono::milliseconds timeout_;
};

}  // namespace

// The socket must already be connected and tied to the file service through OpenService, since the
// first message from here is a file request.
std::unique_ptr<FileService> MakeSiboFiles(NcpdSocket& socket, std::chrono::milliseconds timeout)
{
    return std::make_unique<SiboFiles>(socket, timeout);
}

}  // namespace installing::link
