// The window on the benchmarks' shelf (bench/BenchShelf.h: 40 images of
// 2,000 programs each, made once and kept): one search keystroke over the
// whole shelf, in the search's logic and in the window (the field's text
// changed to the list filled and painted), against a frame (16 ms) and
// beside its floor, one scan of every name of the shelf for the typed text;
// and the window's memory with the shelf open beside the window on one
// disc, each in a process of its own.
//
//   tests/with-xvfb.sh build/bench/discshell_shelf_window_bench [FOLDER]
//       (FOLDER as discshell_shelf_bench takes it; the library is made
//       beside the images the first time and kept)
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Before Qt's headers, whose "slots" the generated disc's lists would meet.
#include "bench/BenchShelf.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>

#include "base/Cp1251.h"
#include "browsing/MainFormLogic.h"
#include "browsing/ProgramFinderLogic.h"
#include "catalogue/ShelfSearch.h"
#include "disc/DiscRoot.h"
#include "platform/ListControl.h"
#include "shelf/Library.h"
#include "shelf/ReadShelf.h"
#include "shelf/ShelfSearchIndex.h"
#include "support/Fakes.h"
#include "support/WaitUntil.h"
#include "windows/CommandLine.h"
#include "windows/ProgramFinder.h"
#include "windows/ShelfWindow.h"
#include "windows/Unit1.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 9;
constexpr double kFrameMs = 16.0;

// What is typed, from the most results to none.
const std::vector<std::pair<std::string, std::string>> kTyped = {
    {"c", "one letter, nearly every program"},
    {"chess", "a word, a quarter of them"},
    {"chess space 12", "a few"},
    {base::Cp1251ToUtf8("\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 Word Calc 3"), "an installer's Russian name"},
    {"0x100004d2", "a UID"},
    {"nothing like it", "none"},
};

// The program list as the window's logic drives it, keeping the rows alone.
class ListOnlyView : public FakeMainView {
public:
    void SetListItems(const std::vector<std::string>& names) override { items = names; }
};

void Require(bool done, const char* otherwise)
{
    if (!done) {
        std::fprintf(stderr, "%s\n", otherwise);
        std::exit(1);
    }
}

shelf::Shelf ReadFromLibrary(const fs::path& shelfFolder, const fs::path& libraryFile)
{
    shelf::Library library(libraryFile);
    std::string error;
    std::optional<shelf::Shelf> read = shelf::ReadShelf(shelfFolder, &library, {}, error);
    if (!read) {
        std::fprintf(stderr, "cannot read the shelf: %s\n", error.c_str());
        std::exit(1);
    }
    return std::move(*read);
}

// The floor of a keystroke: one scan for the typed text through every name
// the shelf's discs are searched by (list and installer names), folded once
// beforehand as the search folds them.
double FloorMs(const shelf::Shelf& shelf, const std::string& typed, std::size_t& textBytes)
{
    std::string text;
    for (const shelf::ShelfDisc& disc : shelf.discs) {
        for (const shelf::ShelfProgram& program : disc.programs) {
            text += catalogue::SearchFold(base::Utf8ToCp1251(program.name)) + '\n';
            for (const auto& [locale, name] : program.names)
                text += catalogue::SearchFold(base::Utf8ToCp1251(name)) + '\n';
        }
    }
    textBytes = text.size();
    const std::string wanted = catalogue::SearchFold(base::Utf8ToCp1251(typed));
    // Kept where the compiler cannot drop the scan.
    static volatile std::size_t found [[maybe_unused]] = 0;
    return bench::MedianMs(kRuns, [&] {
        std::size_t count = 0;
        for (std::size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
            ++count;
        found = count;
    });
}

void KeystrokeInTheLogic(const shelf::Shelf& shelf)
{
    const auto search = std::make_shared<const catalogue::ShelfSearch>(shelf::ShelfSearchOf(shelf));
    const fs::path first = shelf.discs.front().path;
    const disc::DiscOpening opened = disc::DiscRoot::Open(first, first);
    ListOnlyView view;
    FakeShell shell;
    browsing::MainFormLogic form(view, *opened.disc, shell, "https://www.example.com/");
    browsing::ProgramFinderLogic finder(view, form);
    finder.SetShelf({search, 0, {}});
    std::printf(
        "\none keystroke in the search's logic (the matches of every other disc, their texts, sorted as "
        "the list sorts them; median of %d), against a frame of %.0f ms:\n",
        kRuns, kFrameMs);
    for (const auto& [typed, what] : kTyped) {
        const double ms = bench::MedianMs(kRuns, [&] { finder.Search(typed); });
        std::size_t bytes = 0;
        const double floor = FloorMs(shelf, typed, bytes);
        std::printf("  %-32s %6zu results %7.2f ms (%.2f frames; floor, one scan of %.1f MB of names: %.2f ms)\n",
                    ("\"" + typed + "\", " + what).c_str(), finder.ResultCount(), ms, ms / kFrameMs, bytes / 1048576.0,
                    floor);
    }
}

void KeystrokeInTheWindow(const fs::path& shelfFolder, const fs::path& libraryFile)
{
    FakeShell shell;
    const DiscChoice first = GivenShelf(shelfFolder);
    ShelfWindow window(first, libraryFile, shelfFolder, shell, "https://www.example.com/");
    if (!test_support::WaitUntil([&] { return window.ShelfRead(); }, std::chrono::minutes(30))) {
        std::fprintf(stderr, "the shelf was not read\n");
        std::exit(1);
    }
    TForm1& form = window.Form();
    form.Finder->Open();
    // The window's own disc's index, which the first search builds.
    form.Finder->Field()->setText(QStringLiteral("x"));
    Require(test_support::WaitUntil([&] { return form.Finder->IndexReady(); }, std::chrono::minutes(5)),
            "the disc's own index was not built");
    std::printf("\none keystroke in the window (the field's text set, the list filled and painted; median of %d):\n",
                kRuns);
    for (const auto& [typed, what] : kTyped) {
        const QString text = QString::fromStdString(typed);
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            form.Finder->Field()->clear();
            QCoreApplication::processEvents();
            const bench::Clock::time_point start = bench::Clock::now();
            form.Finder->Field()->setText(text);
            form.ListBox1->repaint();
            times.push_back(bench::MillisecondsSince(start));
        }
        std::sort(times.begin(), times.end());
        const double ms = times[times.size() / 2];
        std::printf("  %-32s %6d rows  %7.2f ms (%.2f frames)\n", ("\"" + typed + "\", " + what).c_str(),
                    form.ListBox1->count(), ms, ms / kFrameMs);
    }
}

// The process's resident memory, in MB, after what it freed is given back.
double ResidentMb()
{
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// In a process of its own: the window on the shelf's first disc alone, or
// on the shelf, its search used once so that each has its own disc's index.
int MemoryOf(const std::string& how, const fs::path& shelfFolder, const fs::path& libraryFile)
{
    FakeShell shell;
    const DiscChoice first = GivenShelf(shelfFolder);
    std::unique_ptr<disc::DiscRoot> disc;
    std::unique_ptr<TForm1> alone;
    std::unique_ptr<ShelfWindow> onShelf;
    if (how == "disc") {
        disc = std::make_unique<disc::DiscRoot>(first.root, shelfFolder, first.files);
        alone = std::make_unique<TForm1>(*disc, shell, "https://www.example.com/");
        alone->show();
    } else {
        onShelf = std::make_unique<ShelfWindow>(first, libraryFile, shelfFolder, shell, "https://www.example.com/");
        Require(test_support::WaitUntil([&] { return onShelf->ShelfRead(); }, std::chrono::minutes(30)),
                "the shelf was not read");
    }
    TForm1& form = alone ? *alone : onShelf->Form();
    form.Finder->Open();
    form.Finder->Field()->setText(QStringLiteral("chess"));
    Require(test_support::WaitUntil([&] { return form.Finder->IndexReady(); }, std::chrono::minutes(5)),
            "the disc's own index was not built");
    form.Finder->Close();
    QCoreApplication::processEvents();
    std::printf("%.1f\n", ResidentMb());
    return 0;
}

double ChildMemory(const char* self, const std::string& how, const fs::path& base)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(self),
                {QStringLiteral("--memory"), QString::fromStdString(how), QString::fromStdString(base.string())});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Autorun"));
    const bool memory = argc > 3 && std::strcmp(argv[1], "--memory") == 0;
    const fs::path base = memory ? fs::path(argv[3]) : argc > 1 ? fs::path(argv[1]) : bench::DefaultShelfFolder();
    const fs::path shelfFolder = base / "shelf";
    const fs::path libraryFile = base / "window-bench-library.sqlite";
    if (memory)
        return MemoryOf(argv[2], shelfFolder, libraryFile);

    bench::MakeShelf(shelfFolder);
    const bench::Clock::time_point start = bench::Clock::now();
    const shelf::Shelf shelf = ReadFromLibrary(shelfFolder, libraryFile);
    std::size_t programs = 0;
    for (const shelf::ShelfDisc& disc : shelf.discs)
        programs += disc.programs.size();
    std::printf("shelf: %zu discs, %zu programs, from the library in %.0f ms (%zu read, %zu kept)\n",
                shelf.discs.size(), programs, bench::MillisecondsSince(start), shelf.read, shelf.kept);
    const bench::Clock::time_point built = bench::Clock::now();
    const catalogue::ShelfSearch search = shelf::ShelfSearchOf(shelf);
    std::printf("the shelf's search made from it in %.0f ms\n", bench::MillisecondsSince(built));

    KeystrokeInTheLogic(shelf);
    KeystrokeInTheWindow(shelfFolder, libraryFile);

    const double alone = ChildMemory(argv[0], "disc", base);
    const double onShelf = ChildMemory(argv[0], "shelf", base);
    std::printf(
        "\nthe window's resident memory, its search used once: on one disc %.1f MB (the floor); "
        "on the shelf %.1f MB (%.2fx, %.1f MB more)\n",
        alone, onShelf, onShelf / alone, onShelf - alone);
    return 0;
}
