// The real program driven through thousands of user actions on the
// generated disc of 20,000 programs (bench/GeneratedDisc.h, with the sample
// disc's articles), as the end-to-end tests drive it: real clicks and keys
// on its own X server (tests/e2e/X11Driver), a recording xdg-open stand-in.
// Each action is a category, a program, its screenshot opened and closed,
// Install, an article or About, or a search typed (and its result chosen or
// the field closed), chosen at random; after each the program must answer a
// ping through its event loop. Prints resident memory at the first frame,
// after the warm-up and at the end, the open descriptors, and the time per
// action; fails on a program that ends or stops answering, memory grown by
// 5% or more after the warm-up, descriptors not back at their level, or a
// sanitizer's report.
//
//   tests/with-xvfb.sh build/bench/discshell_soak [--actions N] [--warmup N] [--seed N]
//                                                  [--no-pages] [--no-memory-limit]
//
// The warm-up is 10% of the actions, at least 100, and starts with every
// kind of action once. Under the sanitizers (make check's run) --no-pages
// leaves out articles and About, since the web engine's own leaks at exit
// would be reported (the end-to-end tests turn leak checking off for it), so
// that run checks our code's leaks alone; and --no-memory-limit judges no
// growth, since AddressSanitizer holds freed memory back on purpose.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ProgramProcess.h"
#include "ScreenAreas.h"
#include "X11Driver.h"
#include "bench/BenchSupport.h"
#include "bench/GeneratedDisc.h"
#include "support/DesktopStandIns.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bench::Clock;
using bench::MillisecondsSince;
using e2e::Rect;
using e2e::Shot;
using namespace e2e;

namespace {

constexpr double kMaxGrowth = 0.05;

// What each open descriptor of the process stands for, by its number.
std::map<int, std::string> DescriptorTargets(pid_t pid)
{
    std::map<int, std::string> targets;
    std::error_code error;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        targets[std::atoi(it->path().filename().c_str())] = fs::read_symlink(it->path(), ignored).string();
    }
    return targets;
}

int Threads(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return 0;
}

int OpenDescriptors(pid_t pid)
{
    int count = 0;
    std::error_code error;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return count;
}

struct Options {
    int actions = 5000;
    int warmup = -1;
    unsigned seed = 1;
    bool pages = true;
    bool memoryLimit = true;
};

Options ReadOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--actions" && i + 1 < argc)
            options.actions = std::atoi(argv[++i]);
        else if (arg == "--warmup" && i + 1 < argc)
            options.warmup = std::atoi(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            options.seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (arg == "--no-pages")
            options.pages = false;
        else if (arg == "--no-memory-limit")
            options.memoryLimit = false;
        else
            throw std::runtime_error(
                "usage: discshell_soak [--actions N] [--warmup N] [--seed N] [--no-pages] [--no-memory-limit]");
    }
    if (options.warmup < 0)
        options.warmup = std::max(100, options.actions / 10);
    return options;
}

enum class Section { Start, Programs, Page };

class Soak {
public:
    Soak(const fs::path& work, const fs::path& root, unsigned seed) : work_(work), random_(seed)
    {
        fs::create_directories(work_ / "bin");
        fs::create_directories(work_ / "cwd");
        // The stand-ins: xdg-open records its argument, one line a call;
        // xdg-mime names a program for every file.
        test_support::WriteScript(work_ / "bin", "xdg-open",
                                  "printf '%s\\n' \"$1\" >> '" + (work_ / "xdg-open.calls").string() + "'");
        test_support::WriteXdgMime(work_ / "bin", "soak-stand-in.desktop");
        program_ =
            std::make_unique<e2e::ProgramProcess>(AUTORUN_EXE, std::vector<std::string>{root.string()}, work_ / "cwd",
                                                  work_ / "bin", work_ / "autorun.log", work_ / "autorun.err");
    }

    void FindMainWindow()
    {
        if (!e2e::WaitUntil(
                [&] {
                    for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid()))
                        if (window.geometry.width == 800 && window.geometry.height == 600) {
                            main_ = window.geometry;
                            mainId_ = window.id;
                            return true;
                        }
                    return false;
                },
                60s))
            throw std::runtime_error("the main window never appeared");
        if (!pinger_.Ping(mainId_, 10s))
            throw std::runtime_error("the main window does not answer a ping");
        for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid()))
            startWindows_.push_back(window.id);
    }

    // One random action; its name for the figures.
    std::string Act()
    {
        // Every kind of action once first, so that the warm-up has met
        // them all (the web engine starts some threads at its second page).
        static const int kOpening[] = {0, 30, 55, 67, 77, 90, 95, 0, 30, 90, 95};
        std::uniform_int_distribution<int> pick(0, 99);
        const int roll = step_ < std::size(kOpening) ? kOpening[step_] : pick(random_);
        ++step_;
        if (roll < 30)
            return Category();
        if (roll < 55)
            return ChooseProgram();
        if (roll < 67)
            return ScreenshotOpenedAndClosed();
        if (roll < 77)
            return Install();
        if (roll < 90)
            return Search();
        return pages_ ? Page(roll < 95 ? kArticles : kAbout) : Category();
    }

    void Responsive(const std::string& after)
    {
        if (!program_->Running())
            throw std::runtime_error("the program ended after " + after + ": " + program_->LogTail());
        if (!pinger_.Ping(mainId_, 10s))
            throw std::runtime_error("the program stopped answering after " + after);
    }

    // The exit code after Exit (a sanitizer's report at exit gives another).
    int Exit()
    {
        ClickIn(kExit);
        const std::optional<int> code = program_->WaitForExit(60s);
        if (!code)
            throw std::runtime_error("the program did not end after Exit");
        return *code;
    }

    long OwnRssKb() const { return program_->OwnRssKb(); }
    long TreeRssKb() const { return program_->TreeRssKb(); }
    int Descriptors() const { return OpenDescriptors(program_->Pid()); }
    int ThreadCount() const { return Threads(program_->Pid()); }
    std::map<int, std::string> DescriptorTargets() const { return ::DescriptorTargets(program_->Pid()); }
    int Installs() const
    {
        std::ifstream in(work_ / "xdg-open.calls");
        return static_cast<int>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    }
    std::string Errors() const
    {
        std::ifstream in(work_ / "autorun.err");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void SetPages(bool pages) { pages_ = pages; }
    int Unexpected() const { return unexpected_; }

    // The whole screen as a PPM picture beside the run's figures, for
    // looking into what went wrong.
    void SaveScreen(const std::string& why)
    {
        const std::string path = "soak-" + std::to_string(++saved_) + ".ppm";
        const Shot screen = x_.Capture(Rect{0, 0, 1280, 1024});
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << screen.area.width << ' ' << screen.area.height << "\n255\n";
        for (uint32_t pixel : screen.pixels)
            out << char(pixel >> 16 & 0xFF) << char(pixel >> 8 & 0xFF) << char(pixel & 0xFF);
        std::fprintf(stderr, "%s: the screen is in %s\n", why.c_str(), fs::absolute(path).c_str());
    }

private:
    Rect InMain(const Rect& r) const { return Rect{main_.x + r.x, main_.y + r.y, r.width, r.height}; }
    Shot CaptureIn(const Rect& r) { return x_.Capture(InMain(r)); }
    void ClickIn(const Rect& r) { x_.Click(main_.x + r.x + r.width / 2, main_.y + r.y + r.height / 2); }
    void Rest() { x_.MoveTo(main_.x + kRestX, main_.y + kRestY); }

    int Random(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    void ToPrograms()
    {
        if (section_ == Section::Programs)
            return;
        ClickIn(kPrograms);
        Rest();
        section_ = Section::Programs;
        chosen_.reset();
        Responsive("Programs");
        e2e::WaitUntil([&] { return !TextBands(CaptureIn(kTree)).empty(); }, 10s);
    }

    // A window of the program's that was not there at the start: the
    // screenshot window (as small as its picture) or a box.
    std::optional<e2e::TopWindow> OtherWindow()
    {
        for (const e2e::TopWindow& window : x_.WindowsOf(program_->Pid()))
            if (std::find(startWindows_.begin(), startWindows_.end(), window.id) == startWindows_.end())
                return window;
        return std::nullopt;
    }

    void ClickBandOf(const Rect& area, const std::pair<int, int>& band)
    {
        x_.Click(main_.x + area.x + 40, main_.y + area.y + (band.first + band.second) / 2);
        Rest();
    }

    std::string Category()
    {
        ToPrograms();
        const std::vector<std::pair<int, int>> bands = TextBands(CaptureIn(kTree));
        if (bands.empty())
            return "category";
        ClickBandOf(kTree, bands[static_cast<std::size_t>(Random(static_cast<int>(bands.size())))]);
        chosen_.reset();
        Responsive("a category");
        return "category";
    }

    std::string ChooseProgram()
    {
        ToPrograms();
        std::vector<std::pair<int, int>> bands = TextBands(CaptureIn(kList));
        if (bands.empty())
            return Category();
        // A list whose rows run past its end shows a partial last row.
        if (bands.size() > 1)
            bands.pop_back();
        const int row = Random(static_cast<int>(bands.size()));
        ClickBandOf(kList, bands[static_cast<std::size_t>(row)]);
        chosen_ = row;
        Responsive("a program");
        return "program";
    }

    std::string ScreenshotOpenedAndClosed()
    {
        if (!chosen_ || section_ != Section::Programs)
            return ChooseProgram();
        ClickIn(kScreenshot);
        // Away from the button, whose hint (a small window of its own)
        // would show after a moment; the screenshot window is as big as its
        // 320 x 240 picture.
        Rest();
        std::optional<e2e::TopWindow> shot;
        const auto screenshotWindow = [&] {
            shot = OtherWindow();
            return shot && shot->geometry.width >= 320 && shot->geometry.height >= 240;
        };
        if (!e2e::WaitUntil(screenshotWindow, 10s)) {
            ++unexpected_;
            if (unexpected_ <= 3)
                SaveScreen("no screenshot window came");
            return "screenshot";
        }
        x_.GiveFocus(shot->id);
        x_.PressKey(XK_Escape);
        if (!e2e::WaitUntil([&] { return !OtherWindow().has_value(); }, 10s))
            throw std::runtime_error("the screenshot window did not close on Escape");
        Responsive("a screenshot");
        return "screenshot";
    }

    std::string Install()
    {
        if (!chosen_ || section_ != Section::Programs)
            return ChooseProgram();
        const int before = Installs();
        ClickIn(kInstall);
        Rest();
        if (!e2e::WaitUntil([&] { return Installs() > before; }, 10s)) {
            ++unexpected_;
            if (unexpected_ <= 3)
                SaveScreen("Install opened nothing");
        }
        Responsive("Install");
        return "install";
    }

    std::string Search()
    {
        ToPrograms();
        static const char* const kTyped[] = {"space", "chess", "calc", "word", "budget", "12", "7", "99"};
        const std::string text = kTyped[Random(8)];
        const std::size_t letters = static_cast<std::size_t>(1 + Random(static_cast<int>(text.size())));
        x_.PressKey(XK_Control_L, XK_f);
        for (std::size_t i = 0; i < letters; ++i)
            x_.PressKey(static_cast<unsigned long>(text[i]));
        Responsive("typing a search");
        chosen_.reset();
        // Half the time a result is chosen, else Escape gives the list back.
        std::vector<std::pair<int, int>> results;
        if (Random(2) == 0 && e2e::WaitUntil([&] { return !(results = TextBands(CaptureIn(kList))).empty(); }, 10s)) {
            if (results.size() > 1)
                results.pop_back();
            ClickBandOf(kList, results[static_cast<std::size_t>(Random(static_cast<int>(results.size())))]);
            Responsive("choosing a search result");
            chosen_ = 0;
            return "search and choose";
        }
        x_.PressKey(XK_Escape);
        Responsive("closing the search");
        return "search";
    }

    std::string Page(const Rect& button)
    {
        const Shot before = CaptureIn(kBrowserArea);
        ClickIn(button);
        Rest();
        const bool sameSection = section_ == Section::Page;
        section_ = Section::Page;
        chosen_.reset();
        // Shown once the area changed (unless the same page was asked for
        // again), holds text, and stays still for a moment.
        Shot now;
        const bool shown = e2e::WaitUntil(
            [&] {
                const Shot previous = now;
                now = CaptureIn(kBrowserArea);
                return (sameSection || !(now == before)) && DarkPixels(now) > 300 && now == previous;
            },
            120s);
        if (!shown) {
            ++unexpected_;
            if (unexpected_ <= 3)
                SaveScreen("a page did not show");
        }
        Responsive("a page");
        return &button == &kArticles ? "articles" : "about";
    }

    fs::path work_;
    std::mt19937 random_;
    e2e::X11Driver x_;
    e2e::Pinger pinger_;
    std::unique_ptr<e2e::ProgramProcess> program_;
    Rect main_;
    Window mainId_ = 0;
    Section section_ = Section::Start;
    std::vector<Window> startWindows_;
    std::optional<int> chosen_;
    bool pages_ = true;
    int unexpected_ = 0;
    int saved_ = 0;
    std::size_t step_ = 0;
};

// The program's descriptors once it has rested: the web engine's worker
// threads, each with a wake-up descriptor of its own, come with page loads
// and are let go when idle. Waits (at most a minute) until the count is at
// `level` or below, or has not changed for `still`; returns the count and
// the seconds rested.
std::pair<int, int> RestedDescriptors(const Soak& soak, int level, std::chrono::seconds still)
{
    int count = soak.Descriptors();
    int seconds = 0;
    auto unchangedSince = Clock::now();
    while (count > level && Clock::now() - unchangedSince < still && seconds < 60) {
        std::this_thread::sleep_for(1s);
        ++seconds;
        const int now = soak.Descriptors();
        if (now != count)
            unchangedSince = Clock::now();
        count = now;
    }
    return {count, seconds};
}

double Percentile(std::vector<double> times, double fraction)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(times.size())))];
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const Options options = ReadOptions(argc, argv);
        char pattern[] = "/tmp/discshell-soak-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a folder under /tmp");
        const fs::path work = pattern;
        struct Cleanup {
            fs::path path;
            ~Cleanup()
            {
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
        } cleanup{work};

        const fs::path root = work / "disc";
        Clock::time_point start = Clock::now();
        bench::MakeDisc(root);
        // Every screenshot a real one, 320 x 240 (links to one copy).
        const fs::path picture = work / "screenshot.bmp";
        fs::copy_file(SAMPLE_DISC_DIR "/images/cardtower.bmp", picture);
        for (const fs::directory_entry& entry : fs::directory_iterator(root / "images")) {
            fs::remove(entry.path());
            fs::create_hard_link(picture, entry.path());
        }
        fs::copy(SAMPLE_DISC_DIR "/articles", root / "articles", fs::copy_options::recursive);
        std::printf("generated the disc of %d programs in %.0f ms\n", bench::kPrograms, MillisecondsSince(start));

        Soak soak(work, root, options.seed);
        soak.SetPages(options.pages);
        soak.FindMainWindow();
        std::this_thread::sleep_for(1s);
        const long startOwn = soak.OwnRssKb();
        const long startTree = soak.TreeRssKb();
        const int startFds = soak.Descriptors();

        std::map<std::string, std::vector<double>> byKind;
        std::vector<double> all;
        long warmOwn = 0, warmTree = 0;
        int warmFds = 0;
        int warmRested = 0;
        std::map<int, std::string> warmTargets;
        for (int action = 0; action < options.actions; ++action) {
            const Clock::time_point began = Clock::now();
            const std::string kind = soak.Act();
            const double ms = MillisecondsSince(began);
            byKind[kind].push_back(ms);
            if (action >= options.warmup)
                all.push_back(ms);
            if (action + 1 == options.warmup) {
                std::tie(warmFds, warmRested) = RestedDescriptors(soak, 0, 5s);
                warmOwn = soak.OwnRssKb();
                warmTree = soak.TreeRssKb();
                warmTargets = soak.DescriptorTargets();
            }
            if ((action + 1) % std::max(100, options.actions / 10) == 0)
                std::printf("  %d actions, program %ld kB, with helpers %ld kB, %d descriptors, %d threads\n",
                            action + 1, soak.OwnRssKb(), soak.TreeRssKb(), soak.Descriptors(), soak.ThreadCount());
            std::fflush(stdout);
        }
        const auto [endFds, endRested] = RestedDescriptors(soak, warmFds, 60s);
        const long endOwn = soak.OwnRssKb();
        const long endTree = soak.TreeRssKb();
        const std::map<int, std::string> endTargets = soak.DescriptorTargets();
        const int installs = soak.Installs();
        const int exitCode = soak.Exit();

        std::printf("\n%d actions (seed %u), warm-up %d; %d installers opened\n", options.actions, options.seed,
                    options.warmup, installs);
        std::printf("%-18s %6s %9s %9s %9s\n", "action", "count", "median", "p95", "max");
        for (const auto& [kind, times] : byKind)
            std::printf("%-18s %6zu %7.0f ms %7.0f ms %7.0f ms\n", kind.c_str(), times.size(), Percentile(times, 0.5),
                        Percentile(times, 0.95), Percentile(times, 1.0));
        std::printf("after the warm-up: median %.0f ms, p95 %.0f ms, max %.0f ms an action\n", Percentile(all, 0.5),
                    Percentile(all, 0.95), Percentile(all, 1.0));
        const double growth = warmOwn > 0 ? static_cast<double>(endOwn - warmOwn) / static_cast<double>(warmOwn) : 0;
        const double treeGrowth =
            warmTree > 0 ? static_cast<double>(endTree - warmTree) / static_cast<double>(warmTree) : 0;
        std::printf(
            "resident memory, program: %ld kB at the first frame, %ld kB after the warm-up, %ld kB at the end "
            "(%+.1f%% after the warm-up; limit %+.0f%%)\n",
            startOwn, warmOwn, endOwn, 100 * growth, 100 * kMaxGrowth);
        std::printf("resident memory, with its helper processes: %ld kB, %ld kB, %ld kB (%+.1f%%)\n", startTree,
                    warmTree, endTree, 100 * treeGrowth);
        std::printf(
            "open descriptors: %d at the first frame, %d after the warm-up (rested %d s), %d at the end "
            "(rested %d s)\n",
            startFds, warmFds, warmRested, endFds, endRested);

        int failures = 0;
        if (exitCode != 0) {
            std::printf("FAIL: the program ended with %d after Exit\n", exitCode);
            ++failures;
        }
        if (options.memoryLimit && growth >= kMaxGrowth) {
            std::printf("FAIL: the program grew by %.1f%% after the warm-up\n", 100 * growth);
            ++failures;
        }
        if (endFds > warmFds) {
            std::printf("FAIL: %d descriptors more at the end than after the warm-up:\n", endFds - warmFds);
            for (const auto& [fd, target] : endTargets)
                if (!warmTargets.count(fd) || warmTargets.at(fd) != target)
                    std::printf("  %d -> %s\n", fd, target.c_str());
            ++failures;
        }
        if (soak.Unexpected() > 0) {
            std::printf("FAIL: %d actions did not show what they should\n", soak.Unexpected());
            ++failures;
        }
        const std::string errors = soak.Errors();
        for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
            if (errors.find(report) != std::string::npos) {
                std::printf("FAIL: a sanitizer's report:\n%s\n", errors.c_str());
                ++failures;
                break;
            }
        if (failures)
            std::printf("the program's standard error:\n%s\n",
                        errors.substr(errors.size() > 4000 ? errors.size() - 4000 : 0).c_str());
        std::printf(failures ? "soak run FAILED\n" : "soak run passed\n");
        return failures ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soak run FAILED: %s\n", error.what());
        return 1;
    }
}
