#include "disc/ImageCopies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/CacheFolder.h"
#include "disc/ImageLimits.h"

namespace disc {

namespace fs = std::filesystem;

namespace {

using Kind = DiscFiles::Kind;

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

}  // namespace

ImageCopies::~ImageCopies()
{
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

std::optional<fs::path> ImageCopies::Of(const std::string& inside) const
{
    const ImageNode* node = index_.Find(inside);
    if (!node || inside.empty() || (node->kind != Kind::RegularFile && node->kind != Kind::Directory))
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
    // The names come from the index: never empty, ".", ".." nor holding
    // a '/', so the copy stays below the private folder.
    fs::path target = folder_ / inside;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    uint64_t budget = kMaxImageCopyBytes;
    if (ec || !Copy(inside, *node, target, 0, budget)) {
        fs::remove_all(target, ec);
        return std::nullopt;
    }
    copies_.emplace(inside, target);
    return target;
}

// A private folder of this run, made on the first copy.
bool ImageCopies::MakeFolder() const
{
    if (!folder_.empty())
        return true;
    const fs::path parent = Folder();
    std::error_code ec;
    fs::create_directories(parent, ec);
    fs::permissions(parent, fs::perms::owner_all, ec);
    std::string pattern = (parent / ("image-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return false;
    folder_ = pattern;
    return true;
}

bool ImageCopies::Copy(const std::string& inside, const ImageNode& node, const fs::path& target, int depth,
                       uint64_t& budget) const
{
    if (node.kind == Kind::RegularFile)
        return CopyFile(node, target, budget);
    if (node.kind != Kind::Directory)
        return true;  // links and devices stay behind, as nothing reads them
    if (depth > 64 || ::mkdir(target.c_str(), 0700) != 0)
        return false;
    for (const std::string& child : node.children) {
        const std::string path = inside.empty() ? child : inside + "/" + child;
        const ImageNode* of = index_.Find(path);
        if (of && !Copy(path, *of, target / child, depth + 1, budget))
            return false;
    }
    return true;
}

bool ImageCopies::CopyFile(const ImageNode& node, const fs::path& target, uint64_t& budget) const
{
    if (node.sizeKnown && node.size > budget)
        return false;
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    if (node.offset >= 0) {
        std::vector<uint8_t> block;
        for (uint64_t at = 0; ok && at < node.size; at += kImageReadBlock) {
            ok = reader_.ReadRun(node, at, std::min<uint64_t>(kImageReadBlock, node.size - at), block) &&
                 WriteAll(fd, block.data(), block.size());
        }
        budget -= std::min(budget, node.size);
    } else {
        // No more than the entry claims, nor than the copy may take.
        const uint64_t limit = node.sizeKnown ? std::min(budget, node.size) : budget;
        uint64_t written = 0;
        ok = reader_.Stream(node, limit, written, [fd](const uint8_t* data, std::size_t size) {
            return WriteAll(fd, data, size);
        }) == ImageReader::Streamed::Whole;
        budget -= std::min(budget, written);
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

fs::path ImageCopies::Folder()
{
    return base::CacheFolder();
}

void ImageCopies::RemoveStale(const fs::path& folder, const std::function<bool(long pid)>& running)
{
    const auto alive = [&running](long pid) {
        std::error_code ec;
        return running ? running(pid) : fs::exists("/proc/" + std::to_string(pid), ec) || ec;
    };
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // image-<pid>-<six characters of mkdtemp>
        const std::string name = it->path().filename().string();
        static constexpr std::string_view kPrefix = "image-";
        const std::size_t dash = name.find('-', kPrefix.size());
        if (!name.starts_with(kPrefix) || dash == std::string::npos || dash == kPrefix.size() ||
            dash - kPrefix.size() > 9 || name.size() != dash + 7)
            continue;
        const std::string digits = name.substr(kPrefix.size(), dash - kPrefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code kindError;
        if (!it->is_directory(kindError) || it->is_symlink(kindError))
            continue;
        const long pid = std::stol(digits);
        if (pid <= 0 || pid == ::getpid() || alive(pid))
            continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

}  // namespace disc
