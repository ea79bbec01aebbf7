// The EPOC machine's file service: requests of a 16-bit command and a 16-bit
// serial number, answers of 0x11, the serial number and a 32-bit EPOC error
// number, then the answer's data. Strings in requests are a 16-bit length
// and the characters, without an end mark.
#include <string>

#include "FileService.h"
#include "base/Cp1251.h"

namespace simdevice {

std::string Shown(const std::string& devicePath)
{
    return base::Cp1251ToUtf8(devicePath);
}

namespace {

// Microseconds from 1 January of year 1, EPOC's epoch, to 1970.
constexpr int64_t kEpocEpochToUnix = 0x00dcddb30f2f8000LL;

enum Command : uint16_t {
    CloseHandle = 0x01,
    OpenDir = 0x10,
    ReadDir = 0x12,
    GetDriveList = 0x13,
    DriveInfo = 0x14,
    SetVolumeLabel = 0x15,
    OpenFile = 0x16,
    TempFile = 0x17,
    ReadFile = 0x18,
    WriteFile = 0x19,
    SeekFile = 0x1a,
    Delete = 0x1b,
    RemoteEntry = 0x1c,
    Flush = 0x1d,
    SetSize = 0x1e,
    Rename = 0x1f,
    MkDirAll = 0x20,
    RmDir = 0x21,
    SetAtt = 0x22,
    Att = 0x23,
    SetModified = 0x24,
    Modified = 0x25,
    ReadWriteFile = 0x28,
    CreateFile = 0x29,
    ReplaceFile = 0x2a,
    PathTest = 0x2b,
    Lock = 0x2d,
    Unlock = 0x2e,
    Replace = 0x32,
};

const char* CommandName(uint16_t c)
{
    switch (c) {
    case CloseHandle: return "CLOSE_HANDLE";
    case OpenDir: return "OPEN_DIR";
    case ReadDir: return "READ_DIR";
    case GetDriveList: return "GET_DRIVE_LIST";
    case DriveInfo: return "DRIVE_INFO";
    case SetVolumeLabel: return "SET_VOLUME_LABEL";
    case OpenFile: return "OPEN_FILE";
    case TempFile: return "TEMP_FILE";
    case ReadFile: return "READ_FILE";
    case WriteFile: return "WRITE_FILE";
    case SeekFile: return "SEEK_FILE";
    case Delete: return "DELETE";
    case RemoteEntry: return "REMOTE_ENTRY";
    case Flush: return "FLUSH";
    case SetSize: return "SET_SIZE";
    case Rename: return "RENAME";
    case MkDirAll: return "MK_DIR_ALL";
    case RmDir: return "RM_DIR";
    case SetAtt: return "SET_ATT";
    case Att: return "ATT";
    case SetModified: return "SET_MODIFIED";
    case Modified: return "MODIFIED";
    case ReadWriteFile: return "READ_WRITE_FILE";
    case CreateFile: return "CREATE_FILE";
    case ReplaceFile: return "REPLACE_FILE";
    case PathTest: return "PATH_TEST";
    case Lock: return "LOCK";
    case Unlock: return "UNLOCK";
    case Replace: return "REPLACE";
    default: return "UNKNOWN";
    }
}

// EPOC's error numbers.
int32_t EpocError(FsError e)
{
    switch (e) {
    case FsError::None: return 0;
    case FsError::NotFound: return -1;
    case FsError::NotSupported: return -5;
    case FsError::Argument: return -6;
    case FsError::BadHandle: return -8;
    case FsError::Exists: return -11;
    case FsError::PathNotFound: return -12;
    case FsError::InUse: return -14;
    case FsError::NotReady: return -18;
    case FsError::AccessDenied: return -21;
    case FsError::WriteProtected: return -21;  // EPOC refuses writes to a protected medium so
    case FsError::Eof: return -25;
    case FsError::DiskFull: return -26;
    case FsError::BadName: return -28;
    }
    return -2;
}

// EPOC's file attributes.
constexpr uint32_t kAttReadOnly = 0x0001;
constexpr uint32_t kAttDirectory = 0x0010;
constexpr uint32_t kAttArchive = 0x0020;

uint32_t EpocMedia(Media m)
{
    switch (m) {
    case Media::Disk: return 3;
    case Media::Ram: return 5;
    case Media::Flash: return 6;
    case Media::Rom: return 7;
    }
    return 1;
}

class Rfsv32 : public FileService {
public:
    Rfsv32(DeviceFiles& files, Journal& journal) : FileService(files, journal, "rfsv32") {}

private:
    Bytes Answer(uint16_t command, uint16_t serial, FsError e, const Bytes& data, const std::string& about) override
    {
        const int32_t status = EpocError(e);
        Note(CommandName(command), about, status);
        Bytes out;
        Put16(out, 0x11);
        Put16(out, serial);
        Put32(out, static_cast<uint32_t>(status));
        installer_files::Append(out, data);
        return out;
    }

    static std::string Name(Reader& in) { return in.Chars(in.U16()); }

    static void PutEntry(Bytes& out, const DirEntry& e)
    {
        uint32_t attr = e.directory ? kAttDirectory : kAttArchive;
        if (e.readOnly)
            attr |= kAttReadOnly;
        const uint64_t t = static_cast<uint64_t>(e.modifiedMicros + kEpocEpochToUnix);
        Put32(out, 0);  // no short name
        Put32(out, attr);
        Put32(out, static_cast<uint32_t>(e.size));
        Put32(out, static_cast<uint32_t>(t));
        Put32(out, static_cast<uint32_t>(t >> 32));
        for (uint32_t uid : e.uids)
            Put32(out, e.hasUids ? uid : 0);
        Put32(out, static_cast<uint32_t>(e.name.size()));
        PutChars(out, e.name);
        PadTo4(out);
    }

    FsError OpenMode(uint16_t command, uint32_t mode, const std::string& name, Bytes& data)
    {
        const bool write = (mode & 0x200) != 0;
        const bool exclusive = (mode & 0x3) == 0 && write;
        const OpenHow how = command == CreateFile    ? OpenHow::Create
                            : command == ReplaceFile ? OpenHow::Replace
                                                     : OpenHow::Existing;
        uint32_t h = 0;
        const FsError e = files_.Open(name, how, write, exclusive, h);
        if (e == FsError::None) {
            Keep(h);
            Put32(data, h);
        }
        return e;
    }

    FsError Run(uint16_t command, Reader& in, Bytes& data, std::string& about) override
    {
        switch (command) {
        case CloseHandle: return Close(in.U32());
        case OpenDir: {
            const uint32_t attr = in.U32();
            const std::string name = Name(in);
            about = Shown(name);
            uint32_t h = 0;
            const FsError e = files_.OpenDir(name, (attr & kAttDirectory) != 0, h);
            if (e == FsError::None) {
                Keep(h);
                Put32(data, h);
            }
            return e;
        }
        case ReadDir: {
            const uint32_t h = in.U32();
            if (!HoldsFolder(h))
                return FsError::BadHandle;
            DirEntry entry;
            FsError e = FsError::None;
            int count = 0;
            while (data.size() < 1500 && (e = files_.ReadDir(h, entry)) == FsError::None) {
                PutEntry(data, entry);
                ++count;
            }
            about = std::to_string(count);
            return count > 0 ? FsError::None : e;
        }
        case GetDriveList:
            for (char letter = 'A'; letter <= 'Z'; ++letter)
                Put8(data, files_.Drive(letter) ? 1 : 0);
            return FsError::None;
        case DriveInfo: {
            const uint32_t index = in.U32();
            const char letter = static_cast<char>('A' + (index < 26 ? index : 26));
            about = std::string(1, letter);
            const DriveConfig* d = index < 26 ? files_.Drive(letter) : nullptr;
            if (!d)
                return FsError::NotReady;
            const uint32_t driveAtt =
                0x01 | (d->media == Media::Rom ? 0x02 : 0) | (d->letter == 'C' || d->media == Media::Rom ? 0x10 : 0x20);
            const uint32_t mediaAtt = (d->media == Media::Ram ? 0x01 : 0x04) | (d->readOnly ? 0x08 : 0);
            const uint64_t size = d->capacity;
            const uint64_t free = files_.Free(letter);
            Put32(data, EpocMedia(d->media));
            Put32(data, 0);  // battery state
            Put32(data, driveAtt);
            Put32(data, mediaAtt);
            Put32(data, 0x53494d00u + static_cast<uint32_t>(letter));  // the medium's unique id
            Put32(data, static_cast<uint32_t>(size));
            Put32(data, static_cast<uint32_t>(size >> 32));
            Put32(data, static_cast<uint32_t>(free));
            Put32(data, static_cast<uint32_t>(free >> 32));
            Put32(data, static_cast<uint32_t>(d->volume.size()));
            PutChars(data, d->volume);
            return FsError::None;
        }
        case OpenFile:
        case CreateFile:
        case ReplaceFile: {
            const uint32_t mode = in.U32();
            const std::string name = Name(in);
            about = Shown(name);
            return OpenMode(command, mode, name, data);
        }
        case TempFile: {
            uint32_t h = 0;
            std::string name;
            const FsError e = files_.Temp('C', h, name);
            if (e == FsError::None) {
                Keep(h);
                Put32(data, h);
                Put16(data, static_cast<uint32_t>(name.size()));
                PutCString(data, name);
                about = Shown(name);
            }
            return e;
        }
        case ReadFile: {
            const uint32_t h = in.U32();
            return ReadFrom(h, in.U32(), data, about);
        }
        case WriteFile: {
            const uint32_t h = in.U32();
            return WriteTo(h, in.Rest(), about);
        }
        case SeekFile: {
            const int32_t position = static_cast<int32_t>(in.U32());
            const uint32_t h = in.U32();
            return SeekIn(h, position, in.U32(), data);
        }
        case Delete: {
            const std::string name = Name(in);
            about = Shown(name);
            return files_.Remove(name);
        }
        case RemoteEntry: {
            const std::string name = Name(in);
            about = Shown(name);
            DirEntry entry;
            const FsError e = files_.Stat(name, entry);
            if (e == FsError::None)
                PutEntry(data, entry);
            return e;
        }
        case Flush:
        case Lock:
        case Unlock: {
            const uint32_t h = in.U32();
            return HoldsFile(h) ? FsError::None : FsError::BadHandle;
        }
        case SetSize: {
            const uint32_t h = in.U32();
            return Resize(h, in.U32());
        }
        case Rename:
        case Replace: {
            const std::string from = Name(in);
            const std::string to = Name(in);
            about = Shown(from) + " " + Shown(to);
            if (command == Replace) {
                DirEntry existing;
                if (files_.Stat(to, existing) == FsError::None && !existing.directory) {
                    const FsError e = files_.Remove(to);
                    if (e != FsError::None)
                        return e;
                }
            }
            return files_.Rename(from, to);
        }
        case MkDirAll: {
            const std::string name = Name(in);
            about = Shown(name);
            return files_.MakeDir(name, true);
        }
        case RmDir: {
            const std::string name = Name(in);
            about = Shown(name);
            return files_.RemoveDir(name);
        }
        case SetAtt: {
            const uint32_t set = in.U32();
            const uint32_t unset = in.U32();
            const std::string name = Name(in);
            about = Shown(name);
            if (set & kAttReadOnly)
                return files_.SetReadOnly(name, true);
            if (unset & kAttReadOnly)
                return files_.SetReadOnly(name, false);
            DirEntry entry;
            return files_.Stat(name, entry);
        }
        case Att: {
            const std::string name = Name(in);
            about = Shown(name);
            DirEntry entry;
            const FsError e = files_.Stat(name, entry);
            if (e == FsError::None)
                Put32(data, (entry.directory ? kAttDirectory : kAttArchive) | (entry.readOnly ? kAttReadOnly : 0));
            return e;
        }
        case SetModified: {
            const uint64_t lo = in.U32();
            const uint64_t hi = in.U32();
            const std::string name = Name(in);
            about = Shown(name);
            return files_.SetModified(name, static_cast<int64_t>(hi << 32 | lo) - kEpocEpochToUnix);
        }
        case Modified: {
            const std::string name = Name(in);
            about = Shown(name);
            DirEntry entry;
            const FsError e = files_.Stat(name, entry);
            if (e == FsError::None) {
                const uint64_t t = static_cast<uint64_t>(entry.modifiedMicros + kEpocEpochToUnix);
                Put32(data, static_cast<uint32_t>(t));
                Put32(data, static_cast<uint32_t>(t >> 32));
            }
            return e;
        }
        case ReadWriteFile: {
            const uint32_t length = in.U32();
            const uint32_t to = in.U32();
            const uint32_t from = in.U32();
            if (!HoldsFile(to) || !HoldsFile(from))
                return FsError::BadHandle;
            Bytes got;
            FsError e = files_.Read(from, std::min<uint32_t>(length, 65536), got);
            if (e == FsError::None && !got.empty())
                e = files_.Write(to, got.data(), got.size());
            if (e == FsError::None)
                Put32(data, static_cast<uint32_t>(got.size()));
            return e;
        }
        case PathTest: {
            const std::string name = Name(in);
            about = Shown(name);
            DirEntry entry;
            return files_.Stat(name, entry);
        }
        default: about = std::to_string(command); return FsError::NotSupported;
        }
    }
};

}  // namespace

std::unique_ptr<Service> MakeRfsv32(DeviceFiles& files, Journal& journal)
{
    return std::make_unique<Rfsv32>(files, journal);
}

}  // namespace simdevice
