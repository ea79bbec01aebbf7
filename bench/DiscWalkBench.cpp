// Times the catalogue-wide walk on a generated disc of 20,000 programs in 127
// lists with 20,000 screenshot pairs, each program with an installer of its
// own naming it in English and Russian: building the search index (by the
// list names alone, and with every installer's names and UID), one
// keystroke's search, and the disc check without decoding pictures; each
// beside its floor, the least the same work needs, measured in the same run:
// reading every list once (what the list names need), that and every
// installer read once (what the installers' names need), and that with one
// stat of every screenshot (what the check needs), at paths known ahead.
//
//   discshell_walk_bench [FOLDER]   (the disc is made in FOLDER, default a
//                                    fresh folder under /tmp, and removed)
//   discshell_walk_bench --make DISC (only makes the disc at DISC and keeps
//                                    it, to run the shell on: Autorun --check)
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/CategoryTree.h"
#include "base/Cp1251.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "catalogue/Lookups.h"
#include "catalogue/ProgramSearch.h"
#include "bench/BenchLists.h"
#include "bench/BenchSupport.h"
#include "bench/GeneratedDisc.h"
#include "browsing/ProgramFinderLogic.h"
#include "checking/CheckReports.h"
#include "checking/DiscCheck.h"
#include "support/DiscRoots.h"

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::Host;
using bench::InstallerFolder;
using bench::ListSlot;
using bench::ListSlots;
using bench::MakeDisc;
using bench::MedianMs;
using bench::MillisecondsSince;

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

enum class FloorWork {
    Lists,       // every list and the screenshot index read
    Installers,  // and every installer read whole
    Check,       // and every installer read whole, every screenshot looked up
};

// The floor: every list and the screenshot index read once and split into
// lines; then every installer read once (what the names and the check need),
// and for the check every screenshot looked up once. Returns the number of
// lines (and bytes read), so that nothing is optimised away.
std::size_t Floor(const fs::path& root, const std::vector<ListSlot>& slots, FloorWork work)
{
    std::size_t lines = 0;
    const auto eachSecondLine = [&](const std::string& text, const fs::path& folder, bool read) {
        std::size_t at = 0;
        for (bool second = false; at < text.size(); second = !second) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos)
                end = text.size();
            ++lines;
            if (second && work != FloorWork::Lists && !folder.empty()) {
                const fs::path file = folder / text.substr(at, end - at);
                struct stat info;
                if (read)
                    lines += ReadWhole(file).size();
                else if (stat(file.c_str(), &info) == 0)
                    ++lines;
            }
            at = end + 2;
        }
    };
    for (const ListSlot& slot : slots)
        eachSecondLine(ReadWhole(Host(root, slot.path)), Host(root, InstallerFolder(slot.platform)), true);
    eachSecondLine(ReadWhole(Host(root, catalogue::kScreenshotIndexPath)),
                   work == FloorWork::Check ? Host(root, "\\images\\") : fs::path(), false);
    return lines;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--make") {
        MakeDisc(argv[2]);
        return 0;
    }
    bench::WorkFolder folder(argc, argv, "walk-bench");
    const fs::path root = folder.Entry("disc");
    Clock::time_point start = Clock::now();
    MakeDisc(root);
    std::printf("generated the disc in %.0f ms\n", MillisecondsSince(start));

    const disc::DiscRoot disc = test_support::FolderDisc(root, root);

    constexpr int kRuns = 5;
    const std::vector<ListSlot> slots = ListSlots();
    std::size_t floorLines = 0;
    const double listsFloorMs = MedianMs(kRuns, [&] { floorLines += Floor(root, slots, FloorWork::Lists); });
    const double installersFloorMs = MedianMs(kRuns, [&] { floorLines += Floor(root, slots, FloorWork::Installers); });
    const double checkFloorMs = MedianMs(kRuns, [&] { floorLines += Floor(root, slots, FloorWork::Check); });
    std::printf(
        "floors (median of %d): reading every list %.0f ms; every list and every installer read once %.0f ms; "
        "every list, every installer read and every screenshot found once %.0f ms (%zu lines and bytes)\n",
        kRuns, listsFloorMs, installersFloorMs, checkFloorMs, floorLines);

    std::size_t programs = 0;
    // Each build on a disc opened afresh, as a shell starting on it does.
    const double listNamesMs = MedianMs(kRuns, [&] {
        const catalogue::DiscWalk walk = catalogue::WalkDisc(test_support::FolderDisc(root, root));
        programs += catalogue::ProgramSearch(walk).Size();
    });
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    std::printf(
        "search index by list names alone: %zu programs in %zu lists, built in %.0f ms (median of %d, %zu programs "
        "in all): %.1fx reading the lists, %.1fx finding their files too\n",
        catalogue::ProgramSearch(walk).Size(), walk.lists.size(), listNamesMs, kRuns, programs,
        listNamesMs / listsFloorMs, listNamesMs / checkFloorMs);
    const double indexMs = MedianMs(
        kRuns, [&] { programs += browsing::BuildProgramSearch(test_support::FolderDisc(root, root))->Size(); });
    const std::unique_ptr<catalogue::ProgramSearch> built = browsing::BuildProgramSearch(disc);
    const catalogue::ProgramSearch& search = *built;
    std::printf(
        "search index with every installer's names: %zu programs, built in %.0f ms (median of %d): %.1fx reading "
        "every list and every installer once\n",
        search.Size(), indexMs, kRuns, indexMs / installersFloorMs);

    // Each keystroke of typing a name searches the whole index again, with
    // the field's text (UTF-8).
    std::vector<std::string> typed = {
        "\xEA", "\xEA\xE0", "\xEA\xE0\xF0", "\xEA\xE0\xF0\xF2", "s",         "sp", "spa", "space c",
        "1",    "12",       "123",          "\xC5\xCB",         "0x10000123"};
    for (std::string& text : typed)
        text = base::Cp1251ToUtf8(text);
    constexpr int kRounds = 50;
    const auto keystrokes = [&](const catalogue::ProgramSearch& index, const char* what) {
        std::size_t found = 0;
        const Clock::time_point began = Clock::now();
        for (int round = 0; round < kRounds; ++round) {
            for (const std::string& text : typed)
                found += index.Matches(text).size();
        }
        const double perKeystroke = MillisecondsSince(began) / (kRounds * typed.size());
        std::printf("one keystroke's search, %s: %.2f ms (mean of %zu, %zu hits in all)\n", what, perKeystroke,
                    kRounds * typed.size(), found);
    };
    keystrokes(catalogue::ProgramSearch(walk), "list names alone");
    keystrokes(search, "with the installers' names");

    std::ostringstream report;
    std::ostringstream errors;
    int status = 0;
    const double checkMs =
        MedianMs(kRuns, [&] { status = checking::RunDiscCheck(root, false, false, report, errors); });
    std::printf("check without decoding pictures: %.0f ms (median of %d, exit status %d): %.1fx its floor\n", checkMs,
                kRuns, status, checkMs / checkFloorMs);
    // The lists beyond the tree's own are other platforms' categories.
    const checking::CheckReport findings = checking::CheckDisc(disc, walk, false);
    for (checking::FindingKind kind : checking::kFindingKinds) {
        if (const std::size_t count = findings.OfKind(kind).size())
            std::printf("  %zu %s\n", count, FindingKey(kind));
    }

    start = Clock::now();
    const int decodedStatus = checking::RunDiscCheck(root, false, true, report, errors);
    std::printf("check decoding every picture: %.0f ms (exit status %d)\n", MillisecondsSince(start), decodedStatus);
    return 0;
}
