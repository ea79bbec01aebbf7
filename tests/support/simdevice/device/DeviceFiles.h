#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Bytes.h"

namespace simdevice {

// What went wrong with a file request, before each file service spells it
// in its own machine's error numbers.
enum class FsError {
    None,
    NotFound,        // no such file
    PathNotFound,    // no such folder on the way
    Exists,          // already there
    AccessDenied,    // a read-only file, a folder opened as a file, a link out of the drive
    WriteProtected,  // the whole medium refuses writes
    DiskFull,
    BadName,
    InUse,     // open elsewhere, or a folder that is not empty
    NotReady,  // no such drive
    Eof,
    BadHandle,
    NotSupported,
    Argument,
};

enum class Media { Ram, Disk, Flash, Rom };

struct DriveConfig {
    char letter = 'C';
    std::filesystem::path root;
    uint64_t capacity = 16u << 20;
    bool readOnly = false;
    Media media = Media::Ram;
    std::string volume;
};

// How the machine names files: an EPOC machine takes long names, a SIBO
// one 8.3 names only.
enum class NameRule { Long, EightDotThree };

struct DirEntry {
    std::string name;  // the device's bytes (Windows-1251)
    bool directory = false;
    bool readOnly = false;
    uint64_t size = 0;
    int64_t modifiedMicros = 0;  // since 1970, UTC
    bool hasUids = false;
    uint32_t uids[3] = {0, 0, 0};
};

enum class OpenHow { Existing, Create, Replace, Append };

// The device's drives, each a host folder, with the handles the file
// services hold on them. Device paths are "X:\folder\name" in the device's
// code page (Windows-1251); each name is found in its host folder
// ignoring letter case, as the handheld's file systems do, and one that is
// not there yet lands as UTF-8. No path leaves its drive's folder: "." and
// "..", symbolic links and names with characters the handheld forbids are
// refused.
class DeviceFiles {
public:
    DeviceFiles(std::vector<DriveConfig> drives, NameRule rule);

    const std::vector<DriveConfig>& Drives() const { return drives_; }
    const DriveConfig* Drive(char letter) const;
    uint64_t Used(char letter);
    uint64_t Free(char letter);

    FsError Open(const std::string& path, OpenHow how, bool write, bool exclusive, uint32_t& handle);
    FsError Read(uint32_t handle, uint32_t length, Bytes& out);
    FsError Write(uint32_t handle, const uint8_t* data, size_t length);
    // whence: 0 start, 1 current, 2 end
    FsError Seek(uint32_t handle, int64_t offset, int whence, uint64_t& position);
    FsError SetSize(uint32_t handle, uint64_t size);
    FsError Close(uint32_t handle);
    bool IsFileHandle(uint32_t handle) const { return files_.count(handle) != 0; }

    // A folder's entries matching the last part of `pattern` ("X:\dir\" for
    // all of them, "X:\dir\*.sis" for some); folders only when asked.
    FsError OpenDir(const std::string& pattern, bool withFolders, uint32_t& handle);
    FsError ReadDir(uint32_t handle, DirEntry& entry);
    bool IsDirHandle(uint32_t handle) const { return dirs_.count(handle) != 0; }

    FsError Stat(const std::string& path, DirEntry& entry);
    FsError Remove(const std::string& path);
    FsError RemoveDir(const std::string& path);
    FsError MakeDir(const std::string& path, bool withParents);
    FsError Rename(const std::string& from, const std::string& to);
    FsError SetModified(const std::string& path, int64_t micros);
    FsError SetReadOnly(const std::string& path, bool readOnly);
    // A new empty file in the drive's temporary folder, opened for writing.
    FsError Temp(char letter, uint32_t& handle, std::string& path);

    // The host file or folder a device path names (the one there, found
    // ignoring letter case, or where a new one lands); empty when the path
    // is refused.
    std::filesystem::path HostPathOf(const std::string& path);

    // Bytes written through Write since the start.
    uint64_t BytesWritten() const { return bytesWritten_; }
    // Called after each write with the new total.
    void OnWrite(std::function<void(uint64_t)> observer) { onWrite_ = std::move(observer); }

private:
    struct Resolved {
        FsError error = FsError::None;
        DriveConfig* drive = nullptr;
        std::filesystem::path host;  // the entry itself (which may not exist yet)
        bool exists = false;
        bool directory = false;
        std::string leaf;  // the device name of the last part
    };
    struct OpenFile {
        int fd = -1;
        char drive = 0;
        std::filesystem::path host;
        bool write = false;
        bool exclusive = false;
        bool append = false;
    };
    struct OpenDirectory {
        std::vector<DirEntry> entries;
        size_t next = 0;
    };

    Resolved Resolve(const std::string& path, bool wantFolder);
    bool ValidName(const std::string& name, bool pattern) const;
    std::optional<std::string> DeviceName(const std::string& hostName) const;
    DirEntry EntryOf(const std::filesystem::path& host, const std::string& deviceName) const;
    bool OpenedHere(const std::filesystem::path& host, bool forWrite) const;
    // A handle open for writing on a drive that takes changes, and its file's size.
    FsError ForChange(uint32_t handle, OpenFile*& file, const DriveConfig*& drive, uint64_t& size);
    // An entry that is there (a trailing backslash aside), on a drive that
    // takes changes when `toChange`.
    FsError Existing(const std::string& path, bool toChange, Resolved& r);

    std::vector<DriveConfig> drives_;
    NameRule rule_;
    std::map<char, uint64_t> used_;
    std::map<uint32_t, OpenFile> files_;
    std::map<uint32_t, OpenDirectory> dirs_;
    uint32_t nextHandle_ = 1;
    uint64_t bytesWritten_ = 0;
    std::function<void(uint64_t)> onWrite_;
};

// True when `name` matches `pattern` (with * and ?) ignoring letter case.
bool WildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace simdevice
