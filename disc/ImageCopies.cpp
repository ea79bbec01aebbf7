#include "disc/ImageCopies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace disc {

namespace fs = std::filesystem;

namespace {

using Kind = DiscFiles::Kind;

}  // namespace

std::optional<fs::path> ImageCopies::Of(const std::string& inside) const
{
    const ImageNode* node = index_.Find(inside);
    if (!node || inside.empty() || (node->kind != Kind::RegularFile && node->kind != Kind::Directory))
        return std::nullopt;
    // The names come from the index: never empty, ".", ".." nor holding
    // a '/', so the copy stays below the private folder.
    return copies_.Of(inside, [&](const fs::path& target) {
        uint64_t budget = kMaxPrivateCopyBytes;
        return Copy(inside, *node, target, 0, budget);
    });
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
    const int fd = CreatePrivateFile(target);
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

}  // namespace disc
