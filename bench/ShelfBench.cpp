// Times a shelf of 40 generated ISO images of 2,000 programs each (bench/
// GeneratedDisc.h, neighbours sharing half their programs; built with
// xorriso as the tests build theirs) read cold, into a new library, and read
// again, from the library; and the shelf's catalogue written from the
// library. Beside them the floor: every image's bytes read once. Each with
// the images in the system's cache, and with them dropped from it first
// (posix_fadvise on each image alone, so that nothing else of the machine's
// cache is touched).
//
//   discshell_shelf_bench [FOLDER]
//       (the images are made once in FOLDER, by default
//       $XDG_CACHE_HOME/discshell-bench/shelf-40x2000, and kept there for
//       the next run; the library is made beside them and removed)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchShelf.h"
#include "shelf/Library.h"
#include "shelf/ReadShelf.h"
#include "shelf/ShelfCatalogue.h"
#include "support/DiscImages.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
using bench::DefaultShelfFolder;
using bench::kImages;
using bench::kProgramsEach;
using bench::MakeShelf;

// The images' pages dropped from the system's cache.
void Evict(const std::vector<fs::path>& images)
{
    for (const fs::path& image : images) {
        const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

uint64_t ReadOnce(const std::vector<fs::path>& images)
{
    std::vector<char> block(1 << 20);
    uint64_t bytes = 0;
    for (const fs::path& image : images) {
        const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t got; fd >= 0 && (got = ::read(fd, block.data(), block.size())) > 0;)
            bytes += static_cast<uint64_t>(got);
        if (fd >= 0)
            ::close(fd);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path base = argc > 1 ? fs::path(argv[1]) : DefaultShelfFolder();
    const fs::path shelfFolder = base / "shelf";
    const fs::path libraryFile = base / "bench-library.sqlite";
    const std::vector<fs::path> images = MakeShelf(shelfFolder);
    uint64_t imageBytes = 0;
    for (const fs::path& image : images)
        imageBytes += fs::file_size(image);
    std::printf("shelf: %d ISO images of %d programs each (%.1f MB in all) in %s\n", kImages, kProgramsEach,
                imageBytes / 1048576.0, shelfFolder.c_str());

    for (const bool evicted : {false, true}) {
        const char* how = evicted ? "images dropped from the system's cache first" : "images in the system's cache";
        std::printf("\n%s (median of %d):\n", how, kRuns);
        ReadOnce(images);  // warm, for the first
        uint64_t read = 0;
        const double floorMs = bench::MedianMs(kRuns, [&] {
            if (evicted)
                Evict(images);
            read = ReadOnce(images);
        });
        std::printf("  floor, every image's bytes read once: %7.0f ms (%.0f MB/s)\n", floorMs,
                    read / 1048576.0 / (floorMs / 1000));

        std::size_t discs = 0;
        std::size_t readDiscs = 0;
        const double coldMs = bench::MedianMs(kRuns, [&] {
            std::error_code ignored;
            fs::remove(libraryFile, ignored);
            fs::remove(libraryFile.string() + "-journal", ignored);
            if (evicted)
                Evict(images);
            shelf::Library library(libraryFile);
            std::string error;
            const std::optional<shelf::Shelf> shelf = shelf::ReadShelf(shelfFolder, &library, {}, error);
            discs = shelf ? shelf->discs.size() : 0;
            readDiscs = shelf ? shelf->read : 0;
        });
        std::printf("  cold, a new library:                  %7.0f ms (%.2fx the floor; %zu discs read of %zu)\n",
                    coldMs, coldMs / floorMs, readDiscs, discs);

        std::size_t kept = 0;
        const double againMs = bench::MedianMs(kRuns, [&] {
            if (evicted)
                Evict(images);
            shelf::Library library(libraryFile);
            std::string error;
            const std::optional<shelf::Shelf> shelf = shelf::ReadShelf(shelfFolder, &library, {}, error);
            kept = shelf ? shelf->kept : 0;
        });
        std::printf("  again, from the library:              %7.0f ms (%.3fx the floor; %zu discs kept)\n", againMs,
                    againMs / floorMs, kept);

        uint64_t written = 0;
        const double catalogueMs = bench::MedianMs(kRuns, [&] {
            bench::CountingBuffer counted;
            std::ostream out(&counted);
            std::ostream err(&counted);
            shelf::RunShelfCatalogue(shelfFolder, libraryFile, out, err);
            written = counted.count;
        });
        std::printf("  --catalogue --shelf, from the library: %6.0f ms (%.3fx the floor; %.1f MB of JSON)\n",
                    catalogueMs, catalogueMs / floorMs, written / 1048576.0);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\nlibrary: %.1f MB; peak memory of this process %.0f MB\n", fs::file_size(libraryFile) / 1048576.0,
                usage.ru_maxrss / 1024.0);
    std::error_code ignored;
    fs::remove(libraryFile, ignored);
    fs::remove(libraryFile.string() + "-journal", ignored);
    return 0;
}
