// Times the catalogue export (--catalogue: open, walk, check reading every
// installer once with its SHA-256, and the JSON written) on a generated disc
// of 20,000 real small installers in 127 lists, beside its floor measured in
// the same run: reading every installer's bytes once, at paths known ahead.
// Also the floor with SHA-256 of every installer, and the export's parts, to
// say where its time goes.
//
//   discshell_catalogue_bench [FOLDER]   (the disc is made in FOLDER, default
//                                         a fresh folder under /tmp, and removed)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchLists.h"
#include "bench/BenchSupport.h"
#include "base/Base64.h"
#include "catalogue/DiscPaths.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "base/ParallelFor.h"
#include "base/Sha256.h"
#include "checking/CatalogueExport.h"
#include "checking/CheckReports.h"
#include "checking/DiscCheck.h"
#include "pictures/PngImage.h"
#include "support/DiscRoots.h"
#include "support/InstallerFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPrograms = 20000;
constexpr int kRuns = 5;

using bench::Clock;
using bench::MedianMs;
using bench::MillisecondsSince;
using installer_files::Bytes;

std::string ProgramName(int i)
{
    static const char* const kWords[] = {"Space", "Chess", "\xC8\xE3\xF0\xE0", "Calc", "\xCA\xE0\xF0\xF2\xE0", "Word"};
    return std::string(kWords[i % 6]) + " " + kWords[(i / 6) % 6] + " " + std::to_string(i);
}

// A 24 x 24 colour icon with its mask, as most EPOC programs carry.
installer_files::IconPlan Icon(int i)
{
    installer_files::IconPlan icon;
    icon.picture = installer_files::BitmapPlan{24, 24, 8, true, installer_files::kPlain, {}};
    icon.mask = installer_files::BitmapPlan{24, 24, 1, false, installer_files::kPlain, {}};
    for (int p = 0; p < 24 * 24; ++p) {
        icon.picture.values.push_back(static_cast<uint32_t>(p + i) & 0xFF);
        icon.mask.values.push_back(p % 24 < 2 ? 1 : 0);
    }
    return icon;
}

// An installer named as its list names it, of its own UID: an EPOC32 one
// with a program and an icon for the EPOC lists, an EPOC16 one for SIBO's.
Bytes InstallerFor(int i, int32_t platform, const std::string& name)
{
    installer_files::InstallerPlan plan;
    plan.uid = 0x10100000u + static_cast<uint32_t>(i);
    plan.languages = {0x01, 0x10};
    plan.names = {name, name};
    plan.major = 1;
    plan.minor = static_cast<uint16_t>(i % 100);
    plan.files = {{0, 0, "prog.app", "!:\\System\\Apps\\P\\P.app", {Bytes(600 + i % 400, static_cast<uint8_t>(i))}}};
    if (platform == 1) {
        installer_files::AifPlan aif;
        aif.uid = plan.uid;
        aif.captions = {{0x01, name}};
        aif.icons = {Icon(i)};
        plan.files.push_back({0, 0, "p.aif", "!:\\System\\Apps\\P\\P.aif", {installer_files::AifFile(aif)}});
    } else {
        plan.installerVersion = 0x10;
    }
    return installer_files::InstallerBytes(plan);
}

// Returns every installer's host path, in list order.
std::vector<fs::path> MakeDisc(const fs::path& root, uint64_t& bytes)
{
    const std::vector<bench::ListSlot> slots = bench::ListSlots();
    std::vector<std::string> lists(slots.size());
    std::vector<fs::path> installers;
    for (int i = 0; i < kPrograms; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i) % slots.size();
        const std::string name = ProgramName(i);
        const std::string target = "p" + std::to_string(i) + ".sis";
        lists[slot] += name + "\r\n" + target + "\r\n";
        const Bytes sis = InstallerFor(i, slots[slot].platform, name);
        bytes += sis.size();
        installers.push_back(bench::Host(root, bench::InstallerFolder(slots[slot].platform) + target));
        bench::WriteFile(installers.back(), std::string(sis.begin(), sis.end()));
    }
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
        bench::WriteFile(bench::Host(root, slots[slot].path), lists[slot]);
    bench::WriteFile(bench::Host(root, catalogue::kScreenshotIndexPath), "");
    return installers;
}

std::vector<uint8_t> ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv)
{
    bench::WorkFolder folder(argc, argv, "catalogue-bench");
    const fs::path root = folder.Entry("disc");
    Clock::time_point start = Clock::now();
    uint64_t discBytes = 0;
    const std::vector<fs::path> installers = MakeDisc(root, discBytes);
    std::printf("generated %d installers (%.1f MB) in %zu lists in %.0f ms\n", kPrograms, discBytes / 1048576.0,
                bench::kLists, MillisecondsSince(start));

    // Floors: every installer's bytes read once; and hashed too.
    uint64_t read = 0;
    const double readFloorMs = MedianMs(kRuns, [&] {
        for (const fs::path& file : installers)
            read += ReadWhole(file).size();
    });
    std::string hashes;
    const double hashFloorMs = MedianMs(kRuns, [&] {
        for (const fs::path& file : installers) {
            const std::vector<uint8_t> bytes = ReadWhole(file);
            hashes = base::Sha256Hex(bytes.data(), bytes.size());
        }
    });
    std::printf("floors (median of %d): reading every installer once %.0f ms; and its SHA-256 %.0f ms (%.1fx)\n", kRuns,
                readFloorMs, hashFloorMs, hashFloorMs / readFloorMs);

    // The export as --catalogue runs it.
    std::size_t written = 0;
    int status = 0;
    const double exportMs = MedianMs(kRuns, [&] {
        std::ostringstream out, err;
        status = checking::RunCatalogueExport(root, out, err);
        written = out.str().size();
    });
    std::printf(
        "--catalogue: %.0f ms (median of %d, exit status %d, %.1f MB of JSON): %.2fx reading every "
        "installer, %.2fx reading and hashing\n",
        exportMs, kRuns, status, written / 1048576.0, exportMs / readFloorMs, exportMs / hashFloorMs);

    // Its parts, each the median of its own runs.
    const disc::DiscRoot disc = test_support::FolderDisc(root, root);
    const double walkMs = MedianMs(kRuns, [&] { catalogue::WalkDisc(disc); });
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    const double checkMs = MedianMs(kRuns, [&] { checking::CheckDisc(disc, walk, true, installers::Hashing::Sha256); });
    const double checkUnhashedMs =
        MedianMs(kRuns, [&] { checking::CheckDisc(disc, walk, true, installers::Hashing::Skip); });
    const checking::CheckReport report = checking::CheckDisc(disc, walk, true, installers::Hashing::Sha256);
    const double writeMs = MedianMs(kRuns, [&] {
        std::ostringstream out;
        WriteCatalogue(root, disc, walk, report, out);
    });
    // The icons alone, as the export encodes them.
    std::size_t iconBytes = 0;
    const double iconsMs = MedianMs(kRuns, [&] {
        std::vector<std::size_t> sizes(report.installers.size());
        base::ParallelFor(sizes.size(), [&](std::size_t i) {
            const std::vector<uint8_t> png = pictures::EncodePng(report.installers[i].details.icon);
            sizes[i] = base::Base64(png.data(), png.size()).size();
        });
        for (std::size_t size : sizes)
            iconBytes += size;
    });
    std::printf(
        "parts: walk %.0f ms; check reading every installer %.0f ms (%.0f ms without SHA-256); "
        "JSON with every icon as PNG %.0f ms, of which the icons alone %.0f ms (%.1f MB of base64)\n",
        walkMs, checkMs, checkUnhashedMs, writeMs, iconsMs, iconBytes / double(kRuns) / 1048576.0);
    std::printf("findings: %zu problems, %zu notes, %zu installers read\n", report.Problems(), report.Notes(),
                report.installers.size());
    return 0;
}
