// Feeds arbitrary bytes to the disc image reader as a whole disc: its
// directory is indexed, every folder listed, every file read within a
// limit and parts of it alone, and the disc's own paths resolved and read
// as the shell would.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "disc/DiscImage.h"
#include "disc/DiscRoot.h"
#include "catalogue/Lookups.h"
#include "base/ShellError.h"
#include "catalogue/TextFile.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMaxRead = 1024 * 1024;
constexpr int kMaxDepth = 32;

fs::path* image = nullptr;

void RemoveImage()
{
    std::error_code ignored;
    fs::remove_all(image->parent_path(), ignored);
}

void MakeImageFile()
{
    char pattern[] = "/tmp/fuzz-image-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        std::abort();
    image = new fs::path(fs::path(pattern) / "disc.iso");
    // Opening an image tidies the private copies folder of the user's cache;
    // the fuzzer's own folder stands in for it.
    ::setenv("XDG_CACHE_HOME", pattern, 1);
    std::atexit(RemoveImage);
}

void WriteImage(const uint8_t* data, size_t size)
{
    const int fd = ::open(image->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)))
        std::abort();
    ::close(fd);
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Parts of a file read alone never give more than asked, and, where the
// file read whole as long as its size says, give its bytes there.
void CheckRanges(const disc::DiscFiles& files, const fs::path& path, const std::vector<uint8_t>* whole)
{
    const std::optional<uint64_t> size = files.SizeOf(path);
    const bool known = whole && size && *size == whole->size();
    const uint64_t middle = size ? *size / 2 : 0;
    for (const auto& [offset, length] : {std::pair<uint64_t, uint64_t>{0, 64}, {middle, 100}, {middle + 1, 0}}) {
        std::vector<uint8_t> part;
        const disc::RangeOutcome outcome = files.ReadRange(path, offset, length, part);
        Check(part.size() <= length);
        Check(outcome != disc::RangeOutcome::CannotOpen || part.empty());
        Check(outcome != disc::RangeOutcome::Read || part.size() == length);
        if (known && outcome != disc::RangeOutcome::CannotOpen) {
            Check((outcome == disc::RangeOutcome::Ended) == (offset + length > *size));
            Check(offset >= *size ? part.empty()
                                  : std::equal(part.begin(), part.end(), whole->begin() + static_cast<long>(offset)));
        }
    }
}

// Every folder below `dir`: each name is one component, each file reads
// within the limit and never beyond it.
void Walk(const disc::DiscFiles& files, const fs::path& dir, int depth, int& budget)
{
    std::vector<disc::DiscFiles::Entry> entries;
    if (depth > kMaxDepth || !files.List(dir, entries))
        return;
    for (const disc::DiscFiles::Entry& entry : entries) {
        if (--budget < 0)
            return;
        Check(!entry.name.empty() && entry.name != "." && entry.name != ".." &&
              entry.name.find('/') == std::string::npos);
        const fs::path path = dir / entry.name;
        Check(files.KindOf(path) == entry.kind);
        if (entry.kind == disc::DiscFiles::Kind::Directory) {
            Walk(files, path, depth + 1, budget);
        } else {
            std::vector<uint8_t> bytes;
            const disc::ReadOutcome outcome = files.Read(path, kMaxRead, bytes);
            Check(outcome != disc::ReadOutcome::Read || bytes.size() <= kMaxRead);
            Check(entry.kind == disc::DiscFiles::Kind::RegularFile || outcome == disc::ReadOutcome::CannotOpen);
            CheckRanges(files, path, outcome == disc::ReadOutcome::Read ? &bytes : nullptr);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (image == nullptr)
        MakeImageFile();
    WriteImage(data, size);
    if (!disc::LooksLikeDiscImage(*image))
        return 0;
    std::string error;
    const std::shared_ptr<const disc::DiscFiles> files = disc::OpenDiscImage(*image, error);
    if (!files) {
        Check(!error.empty());
        return 0;
    }
    Check(files->KindOf(*image) == disc::DiscFiles::Kind::Directory);
    // A disc read one folder down is a folder of the image's top, and holds Coll.
    const std::string discFolder = files->DiscFolder();
    Check(discFolder.find('/') == std::string::npos);
    if (!discFolder.empty()) {
        const disc::DiscRoot top(*image, *image, files);
        Check(files->KindOf(top.HostPath("\\Coll")) == disc::DiscFiles::Kind::Directory);
    }
    int budget = 2000;
    Walk(*files, *image, 0, budget);

    const disc::DiscRoot disc(*image, *image, files);
    for (const std::string& path :
         {catalogue::kScreenshotIndexPath, catalogue::kOldSoftIndexPath, std::string("\\EpocList\\Games.txt")}) {
        try {
            catalogue::LoadLines(disc, path);
        } catch (const base::CannotOpenFile&) {
            // Missing, or over the text file's limits.
        }
    }
    return 0;
}
