#pragma once

// The benchmarks' shelf: 40 generated ISO images of 2,000 programs each
// (bench/GeneratedDisc.h, neighbours sharing half their programs; built with
// xorriso as the tests build theirs), made once in a folder and kept there
// for the next run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/GeneratedDisc.h"
#include "support/DiscImages.h"

namespace bench {

namespace fs = std::filesystem;

inline constexpr int kImages = 40;
inline constexpr int kProgramsEach = 2000;
// What the folder's images were made by; other images are made again.
inline const std::string kMade = "40 images of 2000 programs, neighbours sharing 1000, plan 1\n";

inline fs::path DefaultShelfFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const fs::path base = cache && cache[0] == '/' ? fs::path(cache) : fs::path(home ? home : "/tmp") / ".cache";
    return base / "discshell-bench" / "shelf-40x2000";
}

inline std::vector<fs::path> MakeShelf(const fs::path& shelf)
{
    std::vector<fs::path> images;
    for (int i = 0; i < kImages; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "disc-%02d.iso", i);
        images.push_back(shelf / name);
    }
    std::ifstream marker(shelf.parent_path() / (shelf.filename().string() + ".made"));
    const std::string made((std::istreambuf_iterator<char>(marker)), {});
    if (made == kMade)
        return images;
    fs::remove_all(shelf);
    fs::create_directories(shelf);
    const bench::Clock::time_point start = bench::Clock::now();
    for (int i = 0; i < kImages; ++i) {
        const fs::path folder = shelf.parent_path() / "making";
        fs::remove_all(folder);
        bench::MakeDisc(folder, {.programs = kProgramsEach, .first = i * kProgramsEach / 2});
        disc_images::MakeIso(folder, images[i], true, "DISC" + std::to_string(i));
        fs::remove_all(folder);
        std::printf("\rmade %d of %d images", i + 1, kImages);
        std::fflush(stdout);
    }
    std::ofstream(shelf.parent_path() / (shelf.filename().string() + ".made")) << kMade;
    std::printf(" in %.0f s\n", bench::MillisecondsSince(start) / 1000);
    return images;
}

}  // namespace bench
