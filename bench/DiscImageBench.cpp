// Times a disc read from an ISO image beside the same disc in a folder: a
// generated disc of 10,000 files, about 650 MB (installers, screenshots,
// lists), made under /tmp and removed afterwards. For each: opening the disc
// with what the first frame and the tree need (the screenshot index, the
// first category's list), another category's list, and one screenshot.
//
//   discshell_image_bench [FOLDER]   (the disc and its image are made in
//                                     FOLDER, default a fresh folder under /tmp)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "catalogue/CategoryTree.h"
#include "disc/DiscRoot.h"
#include "catalogue/Lookups.h"
#include "catalogue/TextFile.h"
#include "pictures/Picture.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"

namespace fs = std::filesystem;

namespace {

constexpr int kInstallers = 9700;
constexpr int kScreenshots = 250;
constexpr std::size_t kInstallerBytes = 64 * 1024;
constexpr int kRuns = 5;

using bench::Clock;
using bench::MillisecondsSince;
using bench::WriteFile;

// Bytes that do not compress, as installers' do not.
std::string Noise(std::size_t size, uint64_t seed)
{
    std::string bytes(size, '\0');
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
    }
    return bytes;
}

// A 320 x 240 bitmap, 24 bits a pixel.
std::string Bitmap(int seed)
{
    const int width = 320, height = 240, row = width * 3;
    const uint32_t pixels = static_cast<uint32_t>(row * height), size = 54 + pixels;
    std::string bmp(54, '\0');
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, pixels);
    return bmp + Noise(pixels, static_cast<uint64_t>(seed) + 100000);
}

std::vector<std::string> EpocCategoryLists()
{
    std::vector<std::string> lists;
    std::function<void(const catalogue::CategoryNode&)> visit = [&](const catalogue::CategoryNode& node) {
        if (node.children.empty())
            lists.push_back(catalogue::CategoryListPath(1, node.text));
        for (const catalogue::CategoryNode& child : node.children)
            visit(child);
    };
    for (const catalogue::CategoryNode& root : catalogue::CategoryTree())
        if (catalogue::PlatformOfNodeText(root.text) == 1)
            visit(root);
    return lists;
}

fs::path Host(const fs::path& root, const std::string& discPath)
{
    fs::path host = root;
    std::string part;
    for (char c : discPath + "\\") {
        if (c == '\\') {
            if (!part.empty())
                host /= part;
            part.clear();
        } else {
            part += c;
        }
    }
    return host;
}

void MakeDisc(const fs::path& root, const std::vector<std::string>& lists)
{
    std::string index;
    for (int i = 0; i < kScreenshots; ++i) {
        const std::string name = "shot" + std::to_string(i) + ".bmp";
        WriteFile(root / "images" / name, Bitmap(i));
        index += "Program " + std::to_string(i) + "\r\n" + name + "\r\n";
    }
    WriteFile(root / "coll" / "data.txt", index);
    std::vector<std::string> listText(lists.size());
    for (int i = 0; i < kInstallers; ++i) {
        const std::string file = "prog" + std::to_string(i) + ".sis";
        WriteFile(root / "Coll" / "Sub" / std::to_string(i % 97) / file, Noise(kInstallerBytes, i));
        listText[i % lists.size()] +=
            "Program " + std::to_string(i) + "\r\nSub\\" + std::to_string(i % 97) + "\\" + file + "\r\n";
    }
    for (std::size_t i = 0; i < lists.size(); ++i)
        WriteFile(Host(root, lists[i]), listText[i]);
}

struct Time {
    double first = 0, median = 0;
};

// The first run (nothing kept yet) and the median of all.
template <typename F>
Time Runs(F&& step)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        step();
        times.push_back(MillisecondsSince(start));
    }
    const double first = times.front();
    std::sort(times.begin(), times.end());
    return {first, times[times.size() / 2]};
}

struct Timings {
    Time open, list, screenshot;
};

Timings Measure(const fs::path& root, const std::vector<std::string>& lists)
{
    Timings t;
    std::optional<disc::DiscRoot> disc;
    t.open = Runs([&] {
        std::string error;
        disc = test_support::OpenDisc(root, root, error);
        if (!disc) {
            std::fprintf(stderr, "cannot open %s: %s\n", root.c_str(), error.c_str());
            std::exit(1);
        }
        catalogue::LoadLines(*disc, catalogue::kScreenshotIndexPath);
        catalogue::ProgramNamesIn(catalogue::CategoryListLines(*disc, lists.front()));
    });
    t.list = Runs([&] {
        for (const std::string& name :
             catalogue::ProgramNamesIn(catalogue::CategoryListLines(*disc, lists[lists.size() / 2])))
            catalogue::InstallTarget(*disc, 1, lists[lists.size() / 2], name);
    });
    // The last screenshot: on the image the furthest from the start.
    const std::string shot = "\\images\\shot" + std::to_string(kScreenshots - 1) + ".bmp";
    t.screenshot = Runs([&] { pictures::LoadPicture(shot, disc->File(shot))->Pixels(); });
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::WorkFolder work(argc, argv, "image-bench");
    const fs::path folder = work.Entry("disc");
    const fs::path iso = work.Entry("disc.iso");
    const std::vector<std::string> lists = EpocCategoryLists();
    MakeDisc(folder, lists);
    disc_images::MakeIso(folder, iso);
    std::printf("disc: %d files, image %.0f MB, %zu category lists\n",
                kInstallers + kScreenshots + 1 + static_cast<int>(lists.size()), fs::file_size(iso) / 1e6,
                lists.size());

    const Timings onFolder = Measure(folder, lists);
    const Timings onImage = Measure(iso, lists);
    std::printf("%-40s %8s %8s %7s   %8s %8s %7s\n", "ms (5 runs)", "folder", "image", "ratio", "folder", "image",
                "ratio");
    std::printf("%-40s %26s   %26s\n", "", "---------- first ----------", "---------- median ---------");
    auto row = [](const char* what, const Time& a, const Time& b) {
        std::printf("%-40s %8.2f %8.2f %7.1f   %8.2f %8.2f %7.1f\n", what, a.first, b.first, b.first / a.first,
                    a.median, b.median, b.median / a.median);
    };
    row("open + index + first category's list", onFolder.open, onImage.open);
    row("a category's list with its installers", onFolder.list, onImage.list);
    row("one screenshot (decoded)", onFolder.screenshot, onImage.screenshot);
    return 0;
}
