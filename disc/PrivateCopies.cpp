#include "disc/PrivateCopies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "base/CacheFolder.h"

namespace disc {

namespace fs = std::filesystem;

namespace {

// The prefixes of the copies folders: an image's, a folder disc's.
constexpr std::string_view kPrefixes[] = {"image-", "disc-"};

// The process id in a copies folder's name ("<prefix><pid>-<six of mkdtemp>"); 0 for any other name.
long PidInName(const std::string& name)
{
    for (const std::string_view prefix : kPrefixes) {
        const std::size_t dash = name.find('-', prefix.size());
        if (!name.starts_with(prefix) || dash == std::string::npos || dash == prefix.size() ||
            dash - prefix.size() > 9 || name.size() != dash + 7)
            continue;
        const std::string digits = name.substr(prefix.size(), dash - prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        return std::stol(digits);
    }
    return 0;
}

}  // namespace

PrivateCopies::~PrivateCopies()
{
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

std::optional<fs::path> PrivateCopies::Of(const std::string& inside,
                                          const std::function<bool(const fs::path& target)>& copy) const
{
    if (inside.empty())
        return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    // Already copied, itself or with a folder above it.
    for (std::string above = inside;;) {
        if (const auto known = copies_.find(above); known != copies_.end())
            return above == inside ? known->second : known->second / inside.substr(above.size() + 1);
        const std::size_t slash = above.rfind('/');
        if (slash == std::string::npos)
            break;
        above.resize(slash);
    }
    if (!MakeFolder())
        return std::nullopt;
    fs::path target = folder_ / inside;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || !copy(target)) {
        fs::remove_all(target, ec);
        return std::nullopt;
    }
    copies_.emplace(inside, target);
    return target;
}

// A private folder of this run, made on the first copy.
bool PrivateCopies::MakeFolder() const
{
    if (!folder_.empty())
        return true;
    const fs::path parent = Folder();
    std::error_code ec;
    fs::create_directories(parent, ec);
    fs::permissions(parent, fs::perms::owner_all, ec);
    std::string pattern = (parent / (prefix_ + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return false;
    folder_ = pattern;
    return true;
}

fs::path PrivateCopies::Folder()
{
    return base::CacheFolder();
}

void PrivateCopies::RemoveStale(const fs::path& folder, const std::function<bool(long pid)>& running)
{
    const auto alive = [&running](long pid) {
        std::error_code ec;
        return running ? running(pid) : fs::exists("/proc/" + std::to_string(pid), ec) || ec;
    };
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = PidInName(it->path().filename().string());
        std::error_code kindError;
        if (pid <= 0 || !it->is_directory(kindError) || it->is_symlink(kindError))
            continue;
        if (pid == ::getpid() || alive(pid))
            continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

bool CanWriteIn(const fs::path& dir)
{
    struct statvfs mounted {};
    if (::statvfs(dir.c_str(), &mounted) != 0 || (mounted.f_flag & ST_RDONLY) != 0)
        return false;
    return ::access(dir.c_str(), W_OK) == 0;
}

int CreatePrivateFile(const fs::path& target)
{
    return ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteAll(int fd, const uint8_t* data, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace disc
