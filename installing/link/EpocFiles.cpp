// EPOC's file service: a request is its 16-bit command, a 16-bit serial
// number and its arguments (a name as a 16-bit length and its bytes, no end
// mark); an answer is 0x11, the serial number, a 32-bit EPOC error number
// and its data.
#include <algorithm>
#include <optional>

#include "base/ByteReader.h"
#include "installing/link/FileService.h"

namespace installing::link {

namespace {

// The 16-bit command that opens each request. Call writes it low byte first, ahead of the serial
// number.
enum Command : uint16_t {
    CloseHandle = 0x01,
    OpenDir = 0x10,
    ReadDir = 0x12,
    GetDriveList = 0x13,
    DriveInfoCommand = 0x14,
    OpenFile = 0x16,
    ReadFile = 0x18,
    WriteFile = 0x19,
    DeleteCommand = 0x1b,
    RemoteEntry = 0x1c,
    RenameCommand = 0x1f,
    MkDirAll = 0x20,
    RmDir = 0x21,
    CreateFile = 0x29,
    ReplaceFile = 0x2a,
    ReplaceCommand = 0x32,
};

constexpr uint16_t kAnswer = 0x11;

// Open modes: shared with readers, or exclusive and for writing; binary.
constexpr uint32_t kShareReaders = 0x0001;
// Open sends this for creating and for replacing alike; the command, not the mode, tells the two
// apart.
constexpr uint32_t kReadWrite = 0x0200;

// Attributes.
constexpr uint32_t kReadOnly = 0x0001;
constexpr uint32_t kHidden = 0x0002;
constexpr uint32_t kSystem = 0x0004;
constexpr uint32_t kDirectory = 0x0010;
constexpr uint32_t kWithUids = 0x10000000;  // a listing gives each file's UIDs

// A drive's and its medium's attributes.
constexpr uint32_t kDriveRom = 0x02;
constexpr uint32_t kDriveInternal = 0x10;
constexpr uint32_t kDriveRemovable = 0x20;
constexpr uint32_t kMediaWriteProtected = 0x08;

// The most file bytes asked for in one READ_FILE, and the figure PieceSize gives callers for
// cutting up their writes.
constexpr std::size_t kPiece = 2000;

// Numbers not listed, 1 among them, become Unknown, for which MediaText has no words; an
// unfamiliar medium is thus not an error.
Media MediaOf(uint32_t type)
{
    switch (type) {
    case 0: return Media::NotPresent;
    case 2: return Media::Floppy;
    case 3: return Media::Disk;
    case 4: return Media::CdRom;
    case 5: return Media::Ram;
    case 6: return Media::Flash;
    case 7: return Media::Rom;
    case 8: return Media::Remote;
    default: return Media::Unknown;
    }
}

// The length counts bytes of the device's own encoding, not letters of UTF-8, so `name` must
// already be converted.
void PutName(std::vector<uint8_t>& bytes, const std::string& name)
{
    Put16(bytes, static_cast<uint32_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
}

// Adds the backslash only when it is absent, so "C:\Docs" and "C:\Docs\" send the same folder
// name. An empty path becomes a lone backslash.
std::string WithBackslash(const std::string& path)
{
    return !path.empty() && path.back() == '\\' ? path : path + "\\";
}

// One entry of a listing or REMOTE_ENTRY at `at`; the offset past it.
std::size_t ReadEntry(const base::ByteReader& in, std::size_t at, DeviceEntry& entry)
{
    // Offsets from `at`: 0 short name's length, 4 attributes, 8 size, 20, 24 and 28 the three
    // UIDs, 32 long name's length, 36 the long name itself. The bytes from 12 to 19 are passed
    // over. A record that ends too soon makes the reader throw base::ReadPastEnd, which both
    // callers catch.
    const uint32_t shortLength = in.U32(at);
    const uint32_t attributes = in.U32(at + 4);
    entry.size = in.U32(at + 8);
    for (int i = 0; i < 3; ++i)
        entry.uids[i] = in.U32(at + 20 + 4 * static_cast<std::size_t>(i));
    const uint32_t longLength = in.U32(at + 32);
    const base::ByteReader name = in.Slice(at + 36, longLength);
    entry.name.assign(reinterpret_cast<const char*>(name.Data()), name.Size());
    entry.folder = (attributes & kDirectory) != 0;
    entry.readOnly = (attributes & kReadOnly) != 0;
    // The short name follows the long one, and each is padded to a multiple of four. With `at` 0,
    // a long name of 5 bytes and a short one of 6, the offset goes 41, 44, 50, 52. Without the
    // rounding the next entry would be read from the middle of the padding.
    std::size_t next = at + 36 + longLength;
    next = (next + 3) & ~std::size_t{3};
    next += shortLength;
    return (next + 3) & ~std::size_t{3};
}

// Each public method packs its arguments, names the request for the log and sends it through Call,
// or through Handle where the answer is a handle. Call adds the serial number, checks the answer's
// header and turns the device's error number into a LinkStatus. Paths are in the device's
// Windows-1251 and pass through Shown only for the log. The socket is held by reference, so it
// must outlive this object.
class EpocFiles : public FileService {
public:
    EpocFiles(NcpdSocket& socket, std::chrono::milliseconds timeout) : socket_(socket), timeout_(timeout) {}

    std::size_t PieceSize() const override { return kPiece; }

    // Uses the drive list as a harmless question, throws its contents away and replaces the usual
    // timeout with `within`.
    LinkStatus Ping(std::chrono::milliseconds within) override
    {
        std::vector<uint8_t> data;
        return Call(GetDriveList, {}, data, "GET_DRIVE_LIST", within);
    }

    LinkStatus DriveLetters(std::vector<char>& letters) override
    {
        std::vector<uint8_t> data;
        LinkStatus status = Call(GetDriveList, {}, data, "GET_DRIVE_LIST");
        if (!status.ok())
            return status;
        // The answer holds one byte for each letter from A to Z, so anything shorter cannot be
        // indexed below. `letters` is left as it was on this and on any earlier failure.
        if (data.size() < 26)
            return GarbledAnswer("GET_DRIVE_LIST", "fewer than 26 drives");
        letters.clear();
        // A byte other than zero means the drive is there: index 0 is A, index 2 is C.
        for (int i = 0; i < 26; ++i)
            if (data[static_cast<std::size_t>(i)] != 0)
                letters.push_back(static_cast<char>('A' + i));
        return status;
    }

    // `letter` must be an upper-case A to Z, since the drive number sent is its distance from 'A':
    // C goes out as 2.
    LinkStatus DriveDetails(char letter, DriveInfo& info) override
    {
        std::vector<uint8_t> args;
        Put32(args, static_cast<uint32_t>(letter - 'A'));
        std::vector<uint8_t> data;
        const std::string request = std::string("DRIVE_INFO ") + letter + ":";
        LinkStatus status = Call(DriveInfoCommand, args, data, request);
        if (!status.ok())
            return status;
        try {
            const base::ByteReader in(data);
            // Starts from a fresh DriveInfo, so fields from an earlier drive, the volume name
            // above all, cannot show through. If the answer is cut short, `info` is left partly
            // filled and only the status tells.
            info = DriveInfo();
            info.letter = letter;
            info.media = MediaOf(in.U32(0));
            const uint32_t driveAttributes = in.U32(8);
            const uint32_t mediaAttributes = in.U32(12);
            info.romDrive = (driveAttributes & kDriveRom) != 0;
            info.internal = (driveAttributes & kDriveInternal) != 0;
            info.removable = (driveAttributes & kDriveRemovable) != 0;
            info.writeProtected = (mediaAttributes & kMediaWriteProtected) != 0;
            // Sizes come as two 32-bit halves, low half first. The high half is widened before the
            // shift, as shifting a 32-bit value by 32 is undefined; a low half of 0 and a high
            // half of 1 give 4294967296 bytes.
            info.size = in.U32(20) | static_cast<uint64_t>(in.U32(24)) << 32;
            info.free = in.U32(28) | static_cast<uint64_t>(in.U32(32)) << 32;
            // The volume name may be missing or cut short without failing the call; it then stays
            // as DriveInfo sets it.
            if (in.Has(36, 4)) {
                const uint32_t length = in.U32(36);
                if (in.Has(40, length))
                    info.volume.assign(reinterpret_cast<const char*>(data.data() + 40), length);
            }
        } catch (const base::ReadPastEnd&) {
            return GarbledAnswer(request, "a drive's information cut short");
        }
        return status;
    }

    LinkStatus MakeFolder(const std::string& path) override
    {
        std::vector<uint8_t> args;
        PutName(args, WithBackslash(path));
        std::vector<uint8_t> data;
        LinkStatus status = Call(MkDirAll, args, data, "MK_DIR_ALL " + Shown(path));
        // A folder that is already there counts as made, so callers can ask for the same folder
        // again without checking first.
        return status.error == DeviceError::Exists ? Ok() : status;
    }

    // The three purposes choose the command, the mode and the log name together. `handle` is set
    // only on success, and the caller then has to give it to Close.
    LinkStatus Open(const std::string& path, OpenFor how, uint32_t& handle) override
    {
        std::vector<uint8_t> args;
        Put32(args, how == OpenFor::Reading ? kShareReaders : kReadWrite);
        PutName(args, path);
        const uint16_t command = how == OpenFor::Reading    ? OpenFile
                                 : how == OpenFor::Creating ? CreateFile
                                                            : ReplaceFile;
        const char* name = how == OpenFor::Reading    ? "OPEN_FILE "
                           : how == OpenFor::Creating ? "CREATE_FILE "
                                                      : "REPLACE_FILE ";
        return Handle(command, args, name + Shown(path), handle);
    }

    // Sends the bytes in one request without splitting them, so the caller keeps each piece within
    // PieceSize.
    LinkStatus Write(uint32_t handle, const uint8_t* data, std::size_t size) override
    {
        std::vector<uint8_t> args;
        Put32(args, handle);
        args.insert(args.end(), data, data + size);
        std::vector<uint8_t> answer;
        return Call(WriteFile, args, answer, "WRITE_FILE " + std::to_string(size) + " bytes");
    }

    LinkStatus Read(uint32_t handle, std::size_t size, std::vector<uint8_t>& bytes) override
    {
        std::vector<uint8_t> args;
        Put32(args, handle);
        // A larger request is cut to one piece: asking for 5000 bytes sends 2000, so a caller must
        // go on reading by the number of bytes received. The end of the file comes back as a
        // device error, EndOfFile, not as a success here.
        Put32(args, static_cast<uint32_t>(std::min(size, kPiece)));
        LinkStatus status = Call(ReadFile, args, bytes, "READ_FILE");
        if (status.ok() && bytes.size() > size)
            return GarbledAnswer("READ_FILE", "more bytes than asked for");
        return status;
    }

    LinkStatus Close(uint32_t handle) override
    {
        std::vector<uint8_t> args;
        Put32(args, handle);
        std::vector<uint8_t> data;
        return Call(CloseHandle, args, data, "CLOSE_HANDLE");
    }

    LinkStatus Delete(const std::string& path) override
    {
        std::vector<uint8_t> args;
        PutName(args, path);
        std::vector<uint8_t> data;
        return Call(DeleteCommand, args, data, "DELETE " + Shown(path));
    }

    LinkStatus RemoveFolder(const std::string& path) override
    {
        std::vector<uint8_t> args;
        PutName(args, WithBackslash(path));
        std::vector<uint8_t> data;
        return Call(RmDir, args, data, "RM_DIR " + Shown(path));
    }

    LinkStatus Entry(const std::string& path, DeviceEntry& entry) override
    {
        std::vector<uint8_t> args;
        std::string name = path;
        // Drops the final backslash from a folder's name but keeps a drive's root whole:
        // "C:\Docs\" becomes "C:\Docs", while "C:\" has just three characters and stays.
        if (name.size() > 3 && name.back() == '\\')
            name.pop_back();
        PutName(args, name);
        std::vector<uint8_t> data;
        const std::string request = "REMOTE_ENTRY " + Shown(path);
        LinkStatus status = Call(RemoteEntry, args, data, request);
        if (!status.ok())
            return status;
        try {
            ReadEntry(base::ByteReader(data), 0, entry);
        } catch (const base::ReadPastEnd&) {
            return GarbledAnswer(request, "an entry cut short");
        }
        return status;
    }

    LinkStatus List(const std::string& folder, std::vector<DeviceEntry>& entries) override
    {
        entries.clear();
        std::vector<uint8_t> args;
        // Asks for hidden and system files and for folders besides the ordinary files, and for the
        // UIDs that ReadEntry copies into each entry.
        Put32(args, kHidden | kSystem | kDirectory | kWithUids);
        PutName(args, WithBackslash(folder));
        uint32_t handle = 0;
        LinkStatus status = Handle(OpenDir, args, "OPEN_DIR " + Shown(folder), handle);
        if (!status.ok())
            return status;
        // Each round sends one READ_DIR and appends all the entries it brings; the device's
        // end-of-file error stops the rounds, and ReadUntilEnd closes the handle. After a failure
        // `entries` may hold the part already read, so the status has to be checked before the
        // list is used.
        return ReadUntilEnd(*this, handle, [&] {
            std::vector<uint8_t> read;
            Put32(read, handle);
            std::vector<uint8_t> data;
            LinkStatus next = Call(ReadDir, read, data, "READ_DIR " + Shown(folder));
            if (!next.ok())
                return next;
            try {
                const base::ByteReader in(data);
                // Stops at or past the end of the data, because rounding up after the last entry
                // can carry the offset beyond the final byte.
                for (std::size_t at = 0; at < data.size();) {
                    DeviceEntry entry;
                    at = ReadEntry(in, at, entry);
                    entries.push_back(std::move(entry));
                }
            } catch (const base::ReadPastEnd&) {
                return GarbledAnswer("READ_DIR " + Shown(folder), "an entry cut short");
            }
            return next;
        });
    }

    // With `replace` another command goes out, REPLACE instead of RENAME; the arguments are the
    // same, the old name first.
    LinkStatus Rename(const std::string& from, const std::string& to, bool replace) override
    {
        std::vector<uint8_t> args;
        PutName(args, from);
        PutName(args, to);
        std::vector<uint8_t> data;
        return Call(replace ? ReplaceCommand : RenameCommand, args, data,
                    (replace ? "REPLACE " : "RENAME ") + Shown(from) + " " + Shown(to));
    }

private:
    // The one way out to the socket for all requests. A failed exchange returns before `data` is
    // touched; once the header is accepted, `data` gets the bytes after it even when the device
    // reports an error. Without `within` the object's own timeout applies.
    LinkStatus Call(uint16_t command, const std::vector<uint8_t>& args, std::vector<uint8_t>& data,
                    const std::string& request, std::optional<std::chrono::milliseconds> within = std::nullopt)
    {
        // Taken for each request, even one that then fails, so a late answer does not match the
        // next request. After 65535 the count wraps to 0.
        const uint16_t serial = serial_++;
        std::vector<uint8_t> message;
        Put16(message, command);
        Put16(message, serial);
        message.insert(message.end(), args.begin(), args.end());
        std::vector<uint8_t> answer;
        LinkStatus status = AskNamed(socket_, request, message, answer, within.value_or(timeout_));
        if (!status.ok())
            return status;
        // Out of step with the service: nothing more can be read on this connection.
        if (answer.size() < 8 || answer[0] != kAnswer || answer[1] != 0) {
            socket_.Close();
            return GarbledAnswer(request, "not an answer of the file service");
        }
        // The serial number comes back low byte first: bytes 0x34 and 0x12 make 0x1234. A mismatch
        // means the answers have slipped behind the requests, and closing the socket keeps later
        // calls from taking each other's answers.
        if ((answer[2] | answer[3] << 8) != serial) {
            socket_.Close();
            return GarbledAnswer(request, "the answer to another request");
        }
        // Read as signed, because EPOC's errors are negative; 0 is success. The eight bytes
        // checked above are the type, the serial number and this code, so the data starts at
        // offset 8.
        const int32_t code = base::ByteReader(answer).I32(4);
        data.assign(answer.begin() + 8, answer.end());
        return DeviceAnswer(DeviceKind::Epoc, code, request);
    }

    // For requests whose answer begins with a 32-bit handle. `handle` is written only when the
    // device succeeded and sent at least four bytes.
    LinkStatus Handle(uint16_t command, const std::vector<uint8_t>& args, const std::string& request, uint32_t& handle)
    {
        std::vector<uint8_t> data;
        LinkStatus status = Call(command, args, data, request);
        if (!status.ok())
            return status;
        if (data.size() < 4)
            return GarbledAnswer(request, "no handle");
        handle = base::ByteReader(data).U32(0);
        return status;
    }

    NcpdSocket& socket_;
    std::chrono::milliseconds timeout_;
    uint16_t serial_ = 0;
};

}  // namespace

std::unique_ptr<FileService> MakeEpocFiles(NcpdSocket& socket, std::chrono::milliseconds timeout)
{
    return std::make_unique<EpocFiles>(socket, timeout);
}

}  // namespace installing::link
