// Feeds arbitrary bytes to the disc image reader as a whole disc: its
// directory is indexed, every folder listed, every file read within a
// limit, and the disc's own paths resolved and read as the shell would.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "disc/DiscImage.h"
#include "disc/DiscRoot.h"
#include "catalogue/Lookups.h"
#include "catalogue/ShellError.h"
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
        } catch (const catalogue::ShellError&) {
            // Missing, or over the text file's limits.
        }
    }
    return 0;
}
