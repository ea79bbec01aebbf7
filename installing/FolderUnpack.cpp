#include "installing/FolderUnpack.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace installing {

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

constexpr int kDirectoryFlags = O_DIRECTORY | O_NOFOLLOW | O_RDONLY | O_CLOEXEC;

std::string SystemError(int error)
{
    return std::strerror(error);
}

// A planned file's way below the folder, as the folder spells its names, and
// what is at its end now.
struct Way {
    std::vector<std::string> names;
    enum class End { Missing, Same, Different } end = End::Missing;
};

// The folder as it is before anything is written: each way checked, each
// folder listed at most once.
class FolderCheck {
public:
    explicit FolderCheck(int top) : top_(top) {}

    // Empty when the file can go there; else why not (after its host path).
    std::string Check(const std::vector<std::string>& parts, const uint8_t* data, uint64_t size, Way& way)
    {
        Fd owned;
        int at = top_;
        std::string key;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const bool last = i + 1 == parts.size();
            std::string name = parts[i];
            if (at < 0) {
                way.names.push_back(name);
                continue;
            }
            struct stat st {};
            if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    return Shown(way, name) + ": " + SystemError(errno);
                name = SpeltAs(at, key, name);
                if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    way.names.push_back(parts[i]);
                    at = -1;  // all below is new
                    continue;
                }
            }
            way.names.push_back(name);
            key += "/" + name;
            if (S_ISLNK(st.st_mode))
                return Shown(way) + " is a symbolic link, which unpacking does not follow";
            if (!last) {
                if (!S_ISDIR(st.st_mode))
                    return Shown(way) + " is in the way: not a folder";
                owned = Fd(::openat(at, name.c_str(), kDirectoryFlags));
                if (!owned)
                    return Shown(way) + ": " + SystemError(errno);
                at = owned.get();
                continue;
            }
            if (S_ISDIR(st.st_mode))
                return Shown(way) + " is a folder";
            if (!S_ISREG(st.st_mode))
                return Shown(way) + " is not a regular file";
            const std::optional<bool> same = SameBytes(at, name, st, data, size);
            if (!same)
                return Shown(way) + ": " + SystemError(errno);
            way.end = *same ? Way::End::Same : Way::End::Different;
        }
        return "";
    }

private:
    static std::string Shown(const Way& way, const std::string& more = "")
    {
        std::string text;
        for (const std::string& name : way.names)
            text += "/" + name;
        if (!more.empty())
            text += "/" + more;
        return text;
    }

    // The entry of the folder at `at` spelt as `name` but for letter case
    // (the handheld's names ignore it); `name` itself when there is none.
    std::string SpeltAs(int at, const std::string& key, const std::string& name)
    {
        auto listed = listings_.find(key);
        if (listed == listings_.end()) {
            std::vector<std::string> names;
            const int copy = ::openat(at, ".", kDirectoryFlags);
            if (DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr) {
                while (const dirent* entry = ::readdir(dir))
                    names.emplace_back(entry->d_name);
                ::closedir(dir);
            } else if (copy >= 0) {
                ::close(copy);
            }
            std::sort(names.begin(), names.end());
            listed = listings_.emplace(key, std::move(names)).first;
        }
        const std::string folded = FoldedName(name);
        for (const std::string& entry : listed->second)
            if (entry != "." && entry != ".." && FoldedName(entry) == folded)
                return entry;
        return name;
    }

    static std::optional<bool> SameBytes(int at, const std::string& name, const struct stat& st, const uint8_t* data,
                                         uint64_t size)
    {
        if (static_cast<uint64_t>(st.st_size) != size)
            return false;
        const Fd file(::openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!file)
            return std::nullopt;
        std::vector<uint8_t> buffer(64 * 1024);
        uint64_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(file.get(), buffer.data(), std::min<uint64_t>(buffer.size(), size - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            if (got == 0 || std::memcmp(buffer.data(), data + done, static_cast<std::size_t>(got)) != 0)
                return false;
            done += static_cast<uint64_t>(got);
        }
        return true;
    }

    int top_;
    std::map<std::string, std::vector<std::string>> listings_;
};

// The writing: every file first into a temporary file beside its place,
// then each moved into its place, so that a failure on the way (a full
// disc) leaves the folder as it was.
class FolderWrite {
public:
    explicit FolderWrite(int top, fs::path dir) : top_(top), dir_(std::move(dir)) {}

    ~FolderWrite()
    {
        if (!done_)
            Undo();
    }

    // Writes the file's bytes beside its place; empty, or why not.
    std::string Stage(const std::vector<std::string>& names, const uint8_t* data, uint64_t size, bool replace)
    {
        std::string error;
        Fd folder = OpenFolders(names, true, error);
        if (!folder)
            return error;
        const std::string temporary = ".discshell-" + std::to_string(::getpid()) + "-" + std::to_string(staged_.size());
        const Fd file(
            ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file)
            return Host(names, temporary) + ": " + SystemError(errno);
        staged_.push_back({names, temporary, replace, false});
        uint64_t done = 0;
        while (done < size) {
            const ssize_t put = ::write(file.get(), data + done, static_cast<std::size_t>(size - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return Host(names) + ": " + SystemError(errno);
            done += static_cast<uint64_t>(put);
        }
        if (::fsync(file.get()) != 0)
            return Host(names) + ": " + SystemError(errno);
        return "";
    }

    // Moves every staged file into its place; empty, or why not.
    std::string Commit()
    {
        for (Staged& staged : staged_) {
            std::string error;
            const Fd folder = OpenFolders(staged.names, false, error);
            if (!folder)
                return error;
            const char* temporary = staged.temporary.c_str();
            const char* name = staged.names.back().c_str();
            if (staged.replace) {
                if (::renameat(folder.get(), temporary, folder.get(), name) != 0)
                    return Host(staged.names) + ": " + SystemError(errno);
            } else if (::renameat2(folder.get(), temporary, folder.get(), name, RENAME_NOREPLACE) != 0) {
                if (errno != EINVAL)
                    return Host(staged.names) + ": " +
                           (errno == EEXIST ? "made by another program meanwhile" : SystemError(errno));
                // A file system without the flag: a second name, which never replaces.
                if (::linkat(folder.get(), temporary, folder.get(), name, 0) != 0)
                    return Host(staged.names) + ": " + SystemError(errno);
                ::unlinkat(folder.get(), temporary, 0);
            }
            staged.placed = true;
        }
        done_ = true;
        return "";
    }

    // Marks a folder made before the writing began (the folder unpacked
    // into, or one above it), to be removed with the rest on failure.
    void MadeFolder(const fs::path& folder) { madeAbove_.push_back(folder); }

private:
    struct Staged {
        std::vector<std::string> names;
        std::string temporary;
        bool replace = false;
        bool placed = false;
    };

    // The host path of `names`; with `last`, of that name beside the last one.
    std::string Host(const std::vector<std::string>& names, const std::string& last = "") const
    {
        fs::path host = dir_;
        for (std::size_t i = 0; i + (last.empty() ? 0 : 1) < names.size(); ++i)
            host /= names[i];
        if (!last.empty())
            host /= last;
        return host.string();
    }

    // The folder that holds the file, opened one name at a time without
    // following a link; made when `make` and missing.
    Fd OpenFolders(const std::vector<std::string>& names, bool make, std::string& error)
    {
        Fd folder(::openat(top_, ".", kDirectoryFlags));
        for (std::size_t i = 0; i + 1 < names.size() && folder; ++i) {
            const char* name = names[i].c_str();
            if (make && ::mkdirat(folder.get(), name, 0777) == 0) {
                std::vector<std::string> made(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                madeFolders_.push_back(std::move(made));
            } else if (make && errno != EEXIST) {
                error = Host({names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i) + 1}) + ": " +
                        SystemError(errno);
                return Fd();
            }
            folder = Fd(::openat(folder.get(), name, kDirectoryFlags));
            if (!folder) {
                error = Host({names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i) + 1}) + ": " +
                        (errno == ELOOP || errno == ENOTDIR ? "no longer a folder" : SystemError(errno));
                return Fd();
            }
        }
        if (!folder && error.empty())
            error = dir_.string() + ": " + SystemError(errno);
        return folder;
    }

    // What this writing made goes again: the temporary files, the files
    // placed new, the folders made (those left empty).
    void Undo()
    {
        std::error_code ignored;
        for (const Staged& staged : staged_) {
            if (staged.placed && !staged.replace)
                fs::remove(Host(staged.names), ignored);
            else if (!staged.placed)
                fs::remove(Host(staged.names, staged.temporary), ignored);
        }
        for (auto made = madeFolders_.rbegin(); made != madeFolders_.rend(); ++made)
            fs::remove(Host(*made), ignored);
        for (auto made = madeAbove_.rbegin(); made != madeAbove_.rend(); ++made)
            fs::remove(*made, ignored);
    }

    int top_;
    fs::path dir_;
    std::vector<Staged> staged_;
    std::vector<std::vector<std::string>> madeFolders_;
    std::vector<fs::path> madeAbove_;
    bool done_ = false;
};

std::vector<std::string> HostParts(const PlannedFile& file)
{
    std::vector<std::string> parts;
    if (file.destination.drive != 0)
        parts.emplace_back(1, file.destination.drive);
    parts.insert(parts.end(), file.destination.parts.begin(), file.destination.parts.end());
    return parts;
}

const uint8_t* BytesOf(const InstallPlan& plan, const PlannedFile& file)
{
    return file.action == FileAction::InstallRecord ? file.made.data() : plan.Data(file.bytes);
}

uint64_t SizeOf(const PlannedFile& file)
{
    return file.action == FileAction::InstallRecord ? file.made.size() : file.bytes.length;
}

}  // namespace

UnpackResult UnpackIntoFolder(const InstallPlan& plan, const fs::path& dir, const UnpackOptions& options)
{
    UnpackResult result;
    std::error_code error;
    const fs::file_status status = fs::status(dir, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        result.error = dir.string() + " is not a folder";
        return result;
    }
    const bool existed = fs::exists(status);
    Fd top(existed ? ::open(dir.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC) : -1);
    if (existed && !top) {
        result.error = dir.string() + ": " + SystemError(errno);
        return result;
    }

    // The whole plan against the folder as it is, before any writing.
    FolderCheck check(top.get());
    std::vector<Way> ways(plan.files.size());
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const PlannedFile& file = plan.files[i];
        UnpackedFile unpacked{&file, dir, Unpacked::NotWritten};
        const bool written = file.action != FileAction::MadeByProgram &&
                             (file.action != FileAction::InstallRecord || options.installRecords);
        if (written) {
            const std::string why = check.Check(HostParts(file), BytesOf(plan, file), SizeOf(file), ways[i]);
            if (!why.empty()) {
                result.error = dir.string() + why + " (for " + file.destination.Text() + ")";
                result.files.clear();
                return result;
            }
            if (ways[i].end == Way::End::Different && !options.replaceDifferent) {
                fs::path host = dir;
                for (const std::string& name : ways[i].names)
                    host /= name;
                result.error =
                    host.string() + " is there already with other bytes (for " + file.destination.Text() + ")";
                result.files.clear();
                return result;
            }
            unpacked.outcome = ways[i].end == Way::End::Missing ? Unpacked::Written
                               : ways[i].end == Way::End::Same  ? Unpacked::AlreadyThere
                                                                : Unpacked::Replaced;
        }
        for (const std::string& name : written ? ways[i].names : HostParts(file))
            unpacked.host /= name;
        result.files.push_back(unpacked);
    }

    // The folder and those above it that are missing, made now.
    std::vector<fs::path> missing;
    for (fs::path above = dir; !above.empty() && !fs::exists(above, error); above = above.parent_path()) {
        missing.push_back(above);
        if (above == above.parent_path())
            break;
    }
    if (!existed) {
        fs::create_directories(dir, error);
        top = Fd(::open(dir.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC));
        if (!top) {
            result.error = dir.string() + ": " + (error ? error.message() : SystemError(errno));
            result.files.clear();
            return result;
        }
    }
    FolderWrite write(top.get(), dir);
    for (auto made = missing.rbegin(); made != missing.rend(); ++made)
        write.MadeFolder(*made);
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const Unpacked outcome = result.files[i].outcome;
        if (outcome != Unpacked::Written && outcome != Unpacked::Replaced)
            continue;
        const PlannedFile& file = plan.files[i];
        const std::string why =
            write.Stage(ways[i].names, BytesOf(plan, file), SizeOf(file), outcome == Unpacked::Replaced);
        if (!why.empty()) {
            result.error = why;
            result.files.clear();
            return result;
        }
    }
    if (const std::string why = write.Commit(); !why.empty()) {
        result.error = why;
        result.files.clear();
    }
    return result;
}

}  // namespace installing
