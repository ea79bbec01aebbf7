#include "DeviceFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/Cp1251.h"

namespace simdevice {

namespace fs = std::filesystem;

namespace {

char Upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The device's path split at its backslashes, after "X:\"; a path ending in
// a backslash names a folder and ends with an empty part.
bool SplitPath(const std::string& path, char& letter, std::vector<std::string>& parts)
{
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\' || !std::isalpha(static_cast<unsigned char>(path[0])))
        return false;
    letter = Upper(path[0]);
    parts.clear();
    std::string part;
    for (size_t i = 3; i < path.size(); ++i) {
        if (path[i] == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    parts.push_back(part);
    return true;
}

bool LstatOf(const fs::path& p, struct stat& st)
{
    return lstat(p.c_str(), &st) == 0;
}

int64_t MicrosOf(const struct stat& st)
{
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
}

uint64_t FolderBytes(const fs::path& folder)
{
    uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st;
        if (LstatOf(it->path(), st) && S_ISREG(st.st_mode))
            total += static_cast<uint64_t>(st.st_size);
    }
    return total;
}

// A UID header: three UIDs, then their checksum.
bool ReadUids(const fs::path& host, uint32_t uids[3])
{
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    uint8_t head[16];
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    if (n != static_cast<ssize_t>(sizeof head))
        return false;
    const Bytes bytes(head, head + sizeof head);
    Reader in(bytes);
    for (int i = 0; i < 3; ++i)
        uids[i] = in.U32();
    return installer_files::Uids(uids[0], uids[1], uids[2]) == bytes;
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    size_t p = 0;
    size_t n = 0;
    size_t star = std::string::npos;
    size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || base::Cp1251ToLower(pattern[p]) == base::Cp1251ToLower(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

DeviceFiles::DeviceFiles(std::vector<DriveConfig> drives, NameRule rule) : drives_(std::move(drives)), rule_(rule) {}

const DriveConfig* DeviceFiles::Drive(char letter) const
{
    for (const DriveConfig& d : drives_)
        if (d.letter == Upper(letter))
            return &d;
    return nullptr;
}

uint64_t DeviceFiles::Used(char letter)
{
    const DriveConfig* d = Drive(letter);
    if (!d)
        return 0;
    return used_[d->letter] = FolderBytes(d->root);
}

uint64_t DeviceFiles::Free(char letter)
{
    const DriveConfig* d = Drive(letter);
    if (!d)
        return 0;
    const uint64_t used = Used(letter);
    return used >= d->capacity ? 0 : d->capacity - used;
}

bool DeviceFiles::ValidName(const std::string& name, bool pattern) const
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || std::strchr("<>:\"/\\|", c))
            return false;
        if (!pattern && (c == '*' || c == '?'))
            return false;
    }
    if (rule_ == NameRule::EightDotThree) {
        if (pattern && (name == "*" || name == "*.*"))
            return true;
        const size_t dot = name.find('.');
        if (dot != name.rfind('.'))
            return false;
        const size_t base = dot == std::string::npos ? name.size() : dot;
        const size_t ext = dot == std::string::npos ? 0 : name.size() - dot - 1;
        if (base == 0 || base > 8 || ext > 3)
            return false;
    }
    return true;
}

std::optional<std::string> DeviceFiles::DeviceName(const std::string& hostName) const
{
    if (!base::Cp1251CanSpell(hostName))
        return std::nullopt;
    std::string name = base::Utf8ToCp1251(hostName);
    if (!ValidName(name, false))
        return std::nullopt;
    return name;
}

DeviceFiles::Resolved DeviceFiles::Resolve(const std::string& path, bool wantFolder)
{
    Resolved r;
    char letter = 0;
    std::vector<std::string> parts;
    if (!SplitPath(path, letter, parts)) {
        r.error = FsError::BadName;
        return r;
    }
    for (DriveConfig& d : drives_)
        if (d.letter == letter)
            r.drive = &d;
    struct stat st;
    if (!r.drive || !LstatOf(r.drive->root, st) || !S_ISDIR(st.st_mode)) {
        r.error = FsError::NotReady;
        return r;
    }
    fs::path here = r.drive->root;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const std::string& part = parts[i];
        if (last && part.empty()) {
            r.host = here;
            r.exists = true;
            r.directory = true;
            return r;
        }
        if (!ValidName(part, false)) {
            r.error = FsError::BadName;
            return r;
        }
        std::optional<std::string> found;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(here, ec)) {
            const std::optional<std::string> name = DeviceName(e.path().filename().string());
            if (name && base::Cp1251EqualIgnoringCase(*name, part)) {
                found = e.path().filename().string();
                break;
            }
        }
        const fs::path next = here / (found ? *found : base::Cp1251ToUtf8(part));
        if (!found) {
            if (!last) {
                r.error = FsError::PathNotFound;
                return r;
            }
            r.host = next;
            r.leaf = part;
            return r;
        }
        if (!LstatOf(next, st) || S_ISLNK(st.st_mode)) {
            r.error = FsError::AccessDenied;
            return r;
        }
        if (!last) {
            if (!S_ISDIR(st.st_mode)) {
                r.error = FsError::PathNotFound;
                return r;
            }
            here = next;
            continue;
        }
        r.host = next;
        r.leaf = base::Utf8ToCp1251(*found);
        r.exists = true;
        r.directory = S_ISDIR(st.st_mode);
        if (wantFolder && !r.directory)
            r.error = FsError::PathNotFound;
        return r;
    }
    return r;
}

bool DeviceFiles::OpenedHere(const fs::path& host, bool forWrite) const
{
    for (const auto& [handle, f] : files_) {
        if (f.host != host)
            continue;
        if (!forWrite || f.write || f.exclusive)
            return true;
    }
    return false;
}

FsError DeviceFiles::Open(const std::string& path, OpenHow how, bool write, bool exclusive, uint32_t& handle)
{
    Resolved r = Resolve(path, false);
    if (r.error != FsError::None)
        return r.error;
    if (r.leaf.empty())
        return FsError::BadName;
    if (r.directory)
        return FsError::AccessDenied;
    if (how != OpenHow::Existing)
        write = true;
    if (write && r.drive->readOnly)
        return FsError::WriteProtected;
    struct stat st;
    if (r.exists) {
        if (how == OpenHow::Create)
            return FsError::Exists;
        if (LstatOf(r.host, st) && write && !(st.st_mode & S_IWUSR))
            return FsError::AccessDenied;
        for (const auto& [h, f] : files_) {
            if (f.host == r.host && (f.exclusive || exclusive || (write && f.write)))
                return FsError::InUse;
        }
        if (how == OpenHow::Replace && OpenedHere(r.host, false))
            return FsError::InUse;
    } else if (how == OpenHow::Existing) {
        return FsError::NotFound;
    }
    if (write)
        Used(r.drive->letter);
    int flags = O_CLOEXEC | O_NOFOLLOW | (write ? O_RDWR : O_RDONLY);
    if (!r.exists)
        flags |= O_CREAT | O_EXCL;
    const int fd = open(r.host.c_str(), flags, 0644);
    if (fd < 0)
        return errno == ENOSPC ? FsError::DiskFull : FsError::AccessDenied;
    if (how == OpenHow::Replace && r.exists) {
        if (fstat(fd, &st) == 0)
            used_[r.drive->letter] -= std::min<uint64_t>(used_[r.drive->letter], static_cast<uint64_t>(st.st_size));
        if (ftruncate(fd, 0) != 0) {
            close(fd);
            return FsError::AccessDenied;
        }
    }
    OpenFile f;
    f.fd = fd;
    f.drive = r.drive->letter;
    f.host = r.host;
    f.write = write;
    f.exclusive = exclusive;
    f.append = how == OpenHow::Append;
    if (f.append)
        lseek(fd, 0, SEEK_END);
    handle = nextHandle_++;
    files_[handle] = f;
    return FsError::None;
}

FsError DeviceFiles::Read(uint32_t handle, uint32_t length, Bytes& out)
{
    auto it = files_.find(handle);
    if (it == files_.end())
        return FsError::BadHandle;
    out.resize(length);
    size_t got = 0;
    while (got < length) {
        const ssize_t n = read(it->second.fd, out.data() + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return FsError::None;
}

FsError DeviceFiles::ForChange(uint32_t handle, OpenFile*& file, const DriveConfig*& drive, uint64_t& size)
{
    auto it = files_.find(handle);
    if (it == files_.end())
        return FsError::BadHandle;
    file = &it->second;
    if (!file->write)
        return FsError::AccessDenied;
    drive = Drive(file->drive);
    if (drive->readOnly)
        return FsError::WriteProtected;
    struct stat st;
    if (fstat(file->fd, &st) != 0)
        return FsError::AccessDenied;
    size = static_cast<uint64_t>(st.st_size);
    return FsError::None;
}

FsError DeviceFiles::Write(uint32_t handle, const uint8_t* data, size_t length)
{
    OpenFile* file = nullptr;
    const DriveConfig* d = nullptr;
    uint64_t size = 0;
    if (const FsError e = ForChange(handle, file, d, size); e != FsError::None)
        return e;
    OpenFile& f = *file;
    const off_t at = f.append ? static_cast<off_t>(size) : lseek(f.fd, 0, SEEK_CUR);
    const uint64_t end = static_cast<uint64_t>(at) + length;
    const uint64_t growth = end > size ? end - size : 0;
    if (used_[f.drive] + growth > d->capacity)
        return FsError::DiskFull;
    if (f.append)
        lseek(f.fd, 0, SEEK_END);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(f.fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FsError::DiskFull;
        done += static_cast<size_t>(n);
    }
    used_[f.drive] += growth;
    bytesWritten_ += length;
    if (onWrite_)
        onWrite_(bytesWritten_);
    return FsError::None;
}

FsError DeviceFiles::Seek(uint32_t handle, int64_t offset, int whence, uint64_t& position)
{
    auto it = files_.find(handle);
    if (it == files_.end())
        return FsError::BadHandle;
    const int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    const off_t at = lseek(it->second.fd, static_cast<off_t>(offset), how);
    if (at < 0)
        return FsError::Argument;
    position = static_cast<uint64_t>(at);
    return FsError::None;
}

FsError DeviceFiles::SetSize(uint32_t handle, uint64_t size)
{
    OpenFile* file = nullptr;
    const DriveConfig* d = nullptr;
    uint64_t old = 0;
    if (const FsError e = ForChange(handle, file, d, old); e != FsError::None)
        return e;
    OpenFile& f = *file;
    if (size > old && used_[f.drive] + (size - old) > d->capacity)
        return FsError::DiskFull;
    if (ftruncate(f.fd, static_cast<off_t>(size)) != 0)
        return FsError::AccessDenied;
    uint64_t& used = used_[f.drive];
    used = used - std::min(used, old) + size;
    return FsError::None;
}

FsError DeviceFiles::Close(uint32_t handle)
{
    if (auto it = files_.find(handle); it != files_.end()) {
        close(it->second.fd);
        files_.erase(it);
        return FsError::None;
    }
    return dirs_.erase(handle) ? FsError::None : FsError::BadHandle;
}

DirEntry DeviceFiles::EntryOf(const fs::path& host, const std::string& deviceName) const
{
    DirEntry e;
    e.name = deviceName;
    struct stat st;
    if (!LstatOf(host, st))
        return e;
    e.directory = S_ISDIR(st.st_mode);
    e.readOnly = !(st.st_mode & S_IWUSR);
    e.size = e.directory ? 0 : static_cast<uint64_t>(st.st_size);
    e.modifiedMicros = MicrosOf(st);
    if (!e.directory && e.size >= 16)
        e.hasUids = ReadUids(host, e.uids);
    return e;
}

FsError DeviceFiles::OpenDir(const std::string& pattern, bool withFolders, uint32_t& handle)
{
    const size_t cut = pattern.rfind('\\');
    if (cut == std::string::npos)
        return FsError::BadName;
    const std::string folder = pattern.substr(0, cut + 1);
    std::string mask = pattern.substr(cut + 1);
    if (mask.empty() || mask == "*.*")
        mask = "*";
    if (!ValidName(mask, true))
        return FsError::BadName;
    Resolved r = Resolve(folder, true);
    if (r.error != FsError::None)
        return r.error;
    OpenDirectory dir;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(r.host, ec)) {
        struct stat st;
        if (!LstatOf(e.path(), st) || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
            continue;
        if (S_ISDIR(st.st_mode) && !withFolders)
            continue;
        const std::optional<std::string> name = DeviceName(e.path().filename().string());
        if (name && WildcardMatch(mask, *name))
            dir.entries.push_back(EntryOf(e.path(), *name));
    }
    std::sort(dir.entries.begin(), dir.entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    handle = nextHandle_++;
    dirs_[handle] = std::move(dir);
    return FsError::None;
}

FsError DeviceFiles::ReadDir(uint32_t handle, DirEntry& entry)
{
    auto it = dirs_.find(handle);
    if (it == dirs_.end())
        return FsError::BadHandle;
    if (it->second.next >= it->second.entries.size())
        return FsError::Eof;
    entry = it->second.entries[it->second.next++];
    return FsError::None;
}

FsError DeviceFiles::Existing(const std::string& path, bool toChange, Resolved& r)
{
    std::string p = path;
    if (p.size() > 3 && p.back() == '\\')
        p.pop_back();
    r = Resolve(p, false);
    if (r.error != FsError::None)
        return r.error;
    if (r.leaf.empty())
        return FsError::BadName;
    if (!r.exists)
        return FsError::NotFound;
    if (toChange && r.drive->readOnly)
        return FsError::WriteProtected;
    return FsError::None;
}

fs::path DeviceFiles::HostPathOf(const std::string& path)
{
    const Resolved r = Resolve(path, false);
    return r.error == FsError::None ? r.host : fs::path();
}

FsError DeviceFiles::Stat(const std::string& path, DirEntry& entry)
{
    Resolved r;
    const FsError e = Existing(path, false, r);
    if (e == FsError::None)
        entry = EntryOf(r.host, r.leaf);
    return e;
}

FsError DeviceFiles::Remove(const std::string& path)
{
    Resolved r;
    if (const FsError e = Existing(path, true, r); e != FsError::None)
        return e;
    if (r.directory)
        return FsError::AccessDenied;
    struct stat st;
    if (LstatOf(r.host, st) && !(st.st_mode & S_IWUSR))
        return FsError::AccessDenied;
    if (OpenedHere(r.host, false))
        return FsError::InUse;
    if (unlink(r.host.c_str()) != 0)
        return FsError::AccessDenied;
    Used(r.drive->letter);
    return FsError::None;
}

FsError DeviceFiles::RemoveDir(const std::string& path)
{
    Resolved r;
    if (const FsError e = Existing(path, true, r); e != FsError::None)
        return e == FsError::BadName ? FsError::AccessDenied : e;  // a drive's root stays
    if (!r.directory)
        return FsError::PathNotFound;
    std::error_code ec;
    if (!fs::is_empty(r.host, ec))
        return FsError::InUse;
    return rmdir(r.host.c_str()) == 0 ? FsError::None : FsError::AccessDenied;
}

FsError DeviceFiles::MakeDir(const std::string& path, bool withParents)
{
    char letter = 0;
    std::vector<std::string> parts;
    if (!SplitPath(path, letter, parts))
        return FsError::BadName;
    if (!parts.empty() && parts.back().empty())
        parts.pop_back();
    if (parts.empty())
        return FsError::Exists;
    const DriveConfig* d = Drive(letter);
    struct stat st;
    if (!d || !LstatOf(d->root, st))
        return FsError::NotReady;
    for (const std::string& part : parts)
        if (!ValidName(part, false))
            return FsError::BadName;
    std::string sofar = std::string(1, letter) + ":\\";
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        sofar += parts[i];
        Resolved r = Resolve(sofar, false);
        if (r.error != FsError::None)
            return r.error;
        if (r.exists) {
            if (!r.directory)
                return FsError::AccessDenied;
            if (last)
                return FsError::Exists;
        } else {
            if (!last && !withParents)
                return FsError::PathNotFound;
            if (d->readOnly)
                return FsError::WriteProtected;
            if (mkdir(r.host.c_str(), 0755) != 0)
                return FsError::AccessDenied;
        }
        sofar += '\\';
    }
    return FsError::None;
}

FsError DeviceFiles::Rename(const std::string& from, const std::string& to)
{
    Resolved a;
    if (const FsError e = Existing(from, true, a); e != FsError::None)
        return e;
    Resolved b = Resolve(to, false);
    if (b.error != FsError::None)
        return b.error;
    if (b.leaf.empty())
        return FsError::BadName;
    if (a.drive != b.drive)
        return FsError::Argument;
    if (b.exists && b.host != a.host)
        return FsError::Exists;
    if (OpenedHere(a.host, false))
        return FsError::InUse;
    const fs::path target = b.exists ? b.host.parent_path() / base::Cp1251ToUtf8(b.leaf) : b.host;
    return ::rename(a.host.c_str(), target.c_str()) == 0 ? FsError::None : FsError::AccessDenied;
}

FsError DeviceFiles::SetModified(const std::string& path, int64_t micros)
{
    Resolved r;
    if (const FsError e = Existing(path, true, r); e != FsError::None)
        return e;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(micros / 1000000);
    times[1].tv_nsec = static_cast<long>(micros % 1000000) * 1000;
    return utimensat(AT_FDCWD, r.host.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? FsError::None : FsError::AccessDenied;
}

FsError DeviceFiles::SetReadOnly(const std::string& path, bool readOnly)
{
    Resolved r;
    if (const FsError e = Existing(path, true, r); e != FsError::None)
        return e;
    struct stat st;
    if (!LstatOf(r.host, st))
        return FsError::NotFound;
    const mode_t writable = S_IWUSR | S_IWGRP | S_IWOTH;
    const mode_t mode = readOnly ? (st.st_mode & ~writable) : (st.st_mode | S_IWUSR);
    return chmod(r.host.c_str(), mode & 07777) == 0 ? FsError::None : FsError::AccessDenied;
}

FsError DeviceFiles::Temp(char letter, uint32_t& handle, std::string& path)
{
    const std::string folder = std::string(1, Upper(letter)) + ":\\System\\Temp\\";
    FsError e = MakeDir(folder, true);
    if (e != FsError::None && e != FsError::Exists)
        return e;
    for (unsigned n = 1; n < 10000; ++n) {
        path = folder + "TMP" + std::to_string(n) + ".$$$";
        e = Open(path, OpenHow::Create, true, true, handle);
        if (e != FsError::Exists)
            return e;
    }
    return FsError::DiskFull;
}

}  // namespace simdevice
