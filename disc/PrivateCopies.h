#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace disc {

// The most one copy (a file, or a folder with all below it) may write.
inline constexpr uint64_t kMaxPrivateCopyBytes = uint64_t{4} * 1024 * 1024 * 1024;

// The copies a disc's view makes for programs outside the shell, in a
// folder of this run under the user's cache (PrivateCopiesFolder), made on
// the first copy, readable by the user alone, and removed with the view:
// an image's files and folders (ImageCopies), a read-only folder disc's
// files that a program may want to write beside (DiscFolder.cpp). Each is
// made once, under the path below the disc's top that names it.
class PrivateCopies {
public:
    // `prefix`: what the folder's name starts with ("image-", "disc-"),
    // before the process id and mkdtemp's characters.
    explicit PrivateCopies(std::string prefix) : prefix_(std::move(prefix)) {}
    ~PrivateCopies();
    PrivateCopies(const PrivateCopies&) = delete;
    PrivateCopies& operator=(const PrivateCopies&) = delete;

    // Makes the copy at `inside` (a '/'-separated path below the disc's top
    // whose names are never empty, "." or "..") once: `copy` writes it at
    // the place given, whose folder is made, and says whether it could; a
    // copy that failed leaves nothing and is tried again next time. A copy
    // of a folder above `inside` already holds it. Safe from several threads.
    std::optional<std::filesystem::path> Of(const std::string& inside,
                                            const std::function<bool(const std::filesystem::path& target)>& copy) const;

    // $XDG_CACHE_HOME/discshell (or ~/.cache/discshell).
    static std::filesystem::path Folder();
    // Removes the copies folders in `folder` left by processes that ended
    // without removing them: only folders named by a prefix of ours, the
    // process id and six characters, whose process `running` says is gone.
    static void RemoveStale(const std::filesystem::path& folder, const std::function<bool(long pid)>& running);

private:
    bool MakeFolder() const;

    const std::string prefix_;
    mutable std::mutex mutex_;
    mutable std::filesystem::path folder_;
    mutable std::unordered_map<std::string, std::filesystem::path> copies_;
};

// Whether a program run by this user can write in the folder `dir`: its
// file system is not mounted read-only (statvfs's ST_RDONLY: a CD, a
// read-only mount) and the user may write there (access's W_OK, which for
// root passes over the permission bits but not over a read-only mount).
bool CanWriteIn(const std::filesystem::path& dir);

// A new file at `target` to write into (never one already there, never
// through a link), readable by the user alone; -1 when it cannot be made.
int CreatePrivateFile(const std::filesystem::path& target);
// The whole of `data` written to `fd`; false when it could not be.
bool WriteAll(int fd, const uint8_t* data, std::size_t size);

}  // namespace disc
