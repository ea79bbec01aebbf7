// The shell's actions on a disc in a CD-ROM drive (the fault shim's drive
// model, cd52) and in the page cache, each beside its floor in the same run
// and with the event loop's longest gap while the window waits for it:
//
//   first frame; the first category click after an idle (its list read
//   ahead, and cold); a category click with the drive spinning; a program's
//   card; a screenshot; the first search's index ready; --check and
//   --catalogue of the sample disc and of the generated 20,000-program disc.
//
// The floor is the bytes the action cannot avoid read straight, in disc
// order, from the drive in the same state (at rest after an idle, or
// spinning): on the drive model what the model charges for them, in the page
// cache the same reads from memory. The first frame's is a bare frameless
// window drawing the skin (as discshell_first_frame_floor). The window runs
// the user's actions on their own thread, as the program does, and is
// clicked through its widgets. Run under a
// display; the program runs itself twice under the shim, once a medium:
//
//   tests/with-xvfb.sh build/bench/discshell_drive_bench [GENERATED_DISC]
//
// GENERATED_DISC is made (discshell_walk_bench --make) when missing, by
// default in $XDG_CACHE_HOME/discshell-bench/generated-20000. On the drive,
// the generated disc's drive sleeps kGeneratedScale of each charge (it runs
// 20 times faster) and its figures are given in the drive's own time (what
// was slept for, scaled back).
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Before Qt, whose `slots` macro the generated disc's lists would meet.
#include "bench/GeneratedDisc.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "base/ByteReader.h"
#include "base/Cp1251.h"
#include "bench/BenchSupport.h"
#include "bench/SkinWindow.h"
#include "browsing/ReadAhead.h"
#include "browsing/ShellOpener.h"
#include "catalogue/DiscPaths.h"
#include "catalogue/DiscWalk.h"
#include "disc/DiscRoot.h"
#include "installers/Installer.h"
#include "installers/ProgramDetails.h"
#include "platform/FirstFrame.h"
#include "platform/ListControl.h"
#include "platform/PictureHotspot.h"
#include "platform/TreeControl.h"
#include "support/DiscRoots.h"
#include "support/faultshim/ShimCounters.h"
#include "windows/ProgramCardView.h"
#include "windows/ProgramFinder.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

namespace fs = std::filesystem;

namespace {

// The generated disc's drive sleeps this much of each charge (20 times faster).
constexpr double kGeneratedScale = 0.05;
constexpr long long kIdleMs = 31000;  // past the drive's idle time: it spins up again

class NoShell : public browsing::ShellOpener {
public:
    void Open(const std::string&, browsing::OpenTarget, browsing::TargetPlace) override {}
    void OpenOr(const std::string&, browsing::OpenTarget, browsing::TargetPlace, std::function<void()>) override {}
};

struct Row {
    std::string action;
    double ms = 0;
    double floorMs = 0;
    double gapMs = -1;  // none for a command
};

std::vector<Row> rows;

void Print(const std::string& medium)
{
    std::printf("\n%s\n", medium.c_str());
    std::printf("%-48s %10s %10s %7s %10s\n", "action", "time ms", "floor ms", "ratio", "gap ms");
    for (const Row& row : rows) {
        const std::string ratio = row.floorMs > 0 ? std::to_string(row.ms / row.floorMs).substr(0, 5) : "-";
        const std::string gap = row.gapMs < 0 ? "-" : std::to_string(static_cast<long>(row.gapMs + 0.5));
        std::printf("%-48s %10.0f %10.1f %7s %10s\n", row.action.c_str(), row.ms, row.floorMs, ratio.c_str(),
                    gap.c_str());
    }
    std::fflush(stdout);
}

void Reset()
{
    faultshim::ShimFunction<faultshim::ResetFn>("discshell_faultshim_reset")();
}

void Idle(long long ms)
{
    faultshim::ShimFunction<faultshim::IdleFn>("discshell_faultshim_idle")(ms);
}

long long Place(const fs::path& path)
{
    return faultshim::ShimFunction<faultshim::PlaceFn>("discshell_faultshim_place")(path.c_str());
}

// A part of a file the floor reads.
struct Part {
    fs::path file;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// Reads the parts straight, in their order on the disc; milliseconds.
double ReadStraight(std::vector<Part> parts)
{
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return std::make_pair(Place(a.file), a.offset) < std::make_pair(Place(b.file), b.offset);
    });
    const bench::Clock::time_point start = bench::Clock::now();
    std::vector<char> buffer(1 << 20);
    for (const Part& part : parts) {
        const int fd = open(part.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        uint64_t done = 0;
        while (done < part.length) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), part.length - done));
            const ssize_t got = pread(fd, buffer.data(), want, static_cast<off_t>(part.offset + done));
            if (got <= 0)
                break;
            done += static_cast<uint64_t>(got);
        }
        close(fd);
    }
    return bench::MillisecondsSince(start);
}

Part Whole(const fs::path& file)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    return Part{file, 0, error ? 0 : static_cast<uint64_t>(size)};
}

// The event loop's longest gap while waiting for `done` after `start` ran
// in the loop's next turn, and the time from then to `done`.
struct Waited {
    double ms = 0;
    double gapMs = 0;
};

Waited RunInLoop(const std::function<void()>& start, const std::function<bool()>& done)
{
    Waited waited;
    bench::Clock::time_point began;
    bench::Clock::time_point last;
    bool finished = false;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const bench::Clock::time_point now = bench::Clock::now();
        waited.gapMs = std::max(waited.gapMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (!finished && done()) {
            finished = true;
            waited.ms = std::chrono::duration<double, std::milli>(now - began).count();
            loop.quit();
        }
    });
    QTimer::singleShot(0, [&] {
        began = last = bench::Clock::now();
        tick.start();
        start();
    });
    loop.exec();
    return waited;
}

std::vector<std::string> Names(const catalogue::WalkList& list)
{
    std::vector<std::string> names;
    for (const catalogue::WalkProgram& program : list.programs)
        names.push_back(program.name);
    return names;
}

bool ListShows(TForm1& form, const catalogue::WalkList& list)
{
    std::vector<std::string> shown = form.ListBox1->ItemBytes();
    std::vector<std::string> wanted = Names(list);
    std::sort(shown.begin(), shown.end());
    std::sort(wanted.begin(), wanted.end());
    return shown == wanted;
}

// The drive spinning, its head moved off: one small file far from the others read.
void SpinUp(const fs::path& file)
{
    ReadStraight({Whole(file)});
}

// A command of the shell in a process of its own, under the same shim;
// milliseconds in the drive's own time.
double RunShell(const std::vector<std::string>& args, const std::string& counters, const std::string& glob,
                double scale)
{
    fs::remove(counters);
    const bench::Clock::time_point start = bench::Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISCSHELL_FAULTS_COUNTERS", counters.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double wall = bench::MillisecondsSince(start);
    const faultshim::Counters charged = faultshim::CountersInFile(counters, glob);
    // The slept time scaled back to the drive's own.
    return wall + static_cast<double>(charged.charged_ns) / 1e6 * (1 - scale);
}

// The same for reads in this process.
double Scaled(double wall, const std::string& glob, double scale)
{
    faultshim::Counters charged;
    faultshim::CountersOf(glob, charged);
    return wall + static_cast<double>(charged.charged_ns) / 1e6 * (1 - scale);
}

// Every file --check and --catalogue must read: the lists, the indexes,
// each installer whole and each screenshot (both decode them).
std::vector<Part> CheckParts(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk)
{
    std::vector<Part> parts;
    std::vector<std::string> seen;
    for (const std::string& path : browsing::ReadAheadPaths())
        parts.push_back(Whole(disc.File(path).Host()));
    for (const catalogue::WalkList& list : walk.lists) {
        for (const catalogue::WalkProgram& program : list.programs) {
            if (program.installer)
                seen.push_back(disc.File(*program.installer).Host().string());
            for (const std::string& screenshot : program.screenshots)
                seen.push_back(disc.File(screenshot).Host().string());
        }
    }
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    for (const std::string& file : seen)
        parts.push_back(Whole(file));
    return parts;
}

void Commands(const std::string& what, const fs::path& root, const std::string& glob, double scale,
              const std::string& shell)
{
    const disc::DiscRoot disc = test_support::FolderDisc(root, root);
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    const std::vector<Part> parts = CheckParts(disc, walk);
    const std::string counters = "/tmp/discshell-drive-bench-" + std::to_string(getpid()) + ".txt";
    for (const char* command : {"--check", "--catalogue"}) {
        Reset();
        const double floor = Scaled(ReadStraight(parts), glob, scale);
        const double ms = RunShell({shell, command, root.string()}, counters, glob, scale);
        rows.push_back({std::string(command) + " " + what, ms, floor, -1});
    }
    fs::remove(counters);
}

int Medium(int argc, char** argv, const std::string& medium, const fs::path& generated)
{
    QApplication app(argc, argv);
    const fs::path sample = SAMPLE_DISC_DIR;
    const std::string sampleGlob = sample.string() + "/*";
    const std::string generatedGlob = generated.string() + "/*";
    disc::DiscRoot disc = test_support::FolderDisc(sample, sample);

    // What the actions choose: two EPOC categories, the first one's program
    // with an installer and a screenshot.
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    const catalogue::WalkList* first = nullptr;
    const catalogue::WalkList* second = nullptr;
    const catalogue::WalkProgram* program = nullptr;
    for (const catalogue::WalkList& list : walk.lists) {
        if (list.platform != 1 || !list.underOwnRoot || list.oldSoft || list.programs.empty())
            continue;
        const auto chosen = std::find_if(list.programs.begin(), list.programs.end(),
                                         [](const auto& p) { return p.installer && !p.screenshots.empty(); });
        if (!first && chosen != list.programs.end()) {
            first = &list;
            program = &*chosen;
        } else if (first && !second) {
            second = &list;
        }
    }
    if (!first || !second) {
        std::fprintf(stderr, "the sample disc lacks two EPOC categories with a program and screenshot\n");
        return 1;
    }
    const fs::path farFile = disc.File(catalogue::kOldSoftIndexPath).Host();
    const fs::path installer = disc.File(*program->installer).Host();
    // The click's floor: the screenshot the click decodes, then for the card
    // the installer's records and its information file.
    std::vector<Part> cardParts{Whole(disc.File(program->screenshots.back()).Host())};
    {
        std::vector<uint8_t> bytes;
        disc.File(*program->installer).Read(installers::kMaxProgramFileBytes, bytes);
        const installers::Installer read = installers::ReadInstaller(base::ByteReader(bytes));
        cardParts.push_back({installer, 0, read.recordEnd});
        if (read.aif) {
            const installers::FileData& aif = read.files[*read.aif].data.front();
            cardParts.push_back({installer, aif.offset, aif.length});
        }
    }
    // The index's floor: every list and each installer's names.
    std::vector<Part> indexParts;
    for (const catalogue::WalkList& list : walk.lists)
        indexParts.push_back(Whole(disc.File(list.path).Host()));
    {
        std::vector<std::string> seen;
        for (const catalogue::WalkList& list : walk.lists)
            for (const catalogue::WalkProgram& p : list.programs)
                if (p.installer)
                    seen.push_back(disc.File(*p.installer).Host().string());
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (const std::string& path : seen) {
            std::vector<uint8_t> head;
            disc.FileAt(path).ReadRange(0, installers::kProgramHeadBytes, head);
            uint64_t end = head.size();
            try {
                end = installers::InstallerNamesEnd(base::ByteReader(head));
            } catch (const base::ReadError&) {
                // Not an installer: its first bytes tell so.
                end = std::min<uint64_t>(head.size(), 16);
            }
            indexParts.push_back({path, 0, end});
        }
    }

    // First frame, beside the bare window: the start's reads (the screenshot
    // index) run on the actions' thread, so the first frame needs no byte of
    // the disc.
    Reset();
    double floorFrame = 0;
    {
        bench::SkinWindow bare;
        bool shown = false;
        const Waited waited = RunInLoop(
            [&] {
                platform::WhenFirstFrameShown(&bare, [&] { shown = true; });
                bare.show();
            },
            [&] { return shown; });
        floorFrame += waited.ms;
    }
    Reset();
    NoShell shell;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> form2;
    bool shown = false;
    Waited waited = RunInLoop(
        [&] {
            form = std::make_unique<TForm1>(disc, shell, "https://www.example.com/", nullptr,
                                            TForm1::Build::FirstFrameFirst, TForm1::Actions::OwnThread);
            form2 = std::make_unique<TForm2>(form.get());
            form->SetScreenshotWindow(form2.get());
            platform::WhenFirstFrameShown(form.get(), [&] { shown = true; });
            form->show();
        },
        [&] { return shown; });
    rows.push_back({"first frame", waited.ms, floorFrame, waited.gapMs});
    // The window's read-ahead done (this one's reads then cost nothing more).
    browsing::ReadAhead(disc).Wait();
    // Programs, then the EPOC root, clicked as a user does: through the window.
    RunInLoop([&] { QTest::mouseClick(form->Image5, Qt::LeftButton); },
              [&] { return form->TreeView1->isVisible() && !form->StillReading(); });
    RunInLoop([&] { form->SelectNode({0}); }, [&] { return !form->StillReading(); });

    const auto click = [&](const catalogue::WalkList& list) {
        return RunInLoop([&] { form->SelectNode(list.node); }, [&] { return ListShows(*form, list); });
    };
    // After an idle, the list read ahead.
    Idle(kIdleMs);
    waited = click(*first);
    Reset();
    rows.push_back({"category click after an idle (read ahead)", waited.ms,
                    ReadStraight({Whole(disc.File(first->path).Host())}), waited.gapMs});
    // After an idle, nothing read.
    RunInLoop([&] { form->SelectNode({0}); }, [&] { return !form->StillReading(); });
    Reset();
    waited = click(*second);
    Reset();
    rows.push_back({"category click after an idle (cold)", waited.ms,
                    ReadStraight({Whole(disc.File(second->path).Host())}), waited.gapMs});
    // The drive spinning, the list not read.
    Reset();
    SpinUp(farFile);
    waited = click(*first);
    Reset();
    SpinUp(farFile);
    rows.push_back({"category click, drive spinning (cold)", waited.ms,
                    ReadStraight({Whole(disc.File(first->path).Host())}), waited.gapMs});

    // The card: the program's row clicked.
    const auto rows0 = form->ListBox1->ItemBytes();
    const std::size_t row =
        static_cast<std::size_t>(std::find(rows0.begin(), rows0.end(), program->name) - rows0.begin());
    Reset();
    SpinUp(farFile);
    const QString cardName = QString::fromStdString(base::Cp1251ToUtf8(program->name));
    waited = RunInLoop(
        [&] {
            const QModelIndex index = form->ListBox1->model()->index(static_cast<int>(row), 0);
            QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {},
                              form->ListBox1->visualRect(index).center());
        },
        [&] { return form->Card->isVisible() && !form->Card->NameLabel()->text().isEmpty(); });
    Reset();
    SpinUp(farFile);
    rows.push_back(
        {"a program's card (the click, its screenshot and card)", waited.ms, ReadStraight(cardParts), waited.gapMs});

    // The screenshot, shown in its own window (modal: closed once shown):
    // its picture was read by the program's click, so it reads nothing.
    Reset();
    SpinUp(farFile);
    waited = RunInLoop([&] { QTest::mouseClick(form->Image3, Qt::LeftButton); },
                       [&] {
                           if (!form2->isVisible())
                               return false;
                           QTimer::singleShot(0, form2.get(), [&] { form2->close(); });
                           return true;
                       });
    rows.push_back({"a screenshot (its picture read by the click)", waited.ms, 0, waited.gapMs});

    // The first search: the index ready.
    Reset();
    waited = RunInLoop([&] { form->Finder->Open(); }, [&] { return form->Finder->IndexReady(); });
    Reset();
    rows.push_back({"first search's index ready", waited.ms, ReadStraight(indexParts), waited.gapMs});
    form->Finder->Close();
    form2.reset();
    form.reset();

    Commands("(sample disc)", sample, sampleGlob, 1, SHELL_EXE);
    Commands("(generated disc, 20,000 programs)", generated, generatedGlob, medium == "drive" ? kGeneratedScale : 1,
             SHELL_EXE);
    Print(medium == "drive" ? "drive model: cd52 (the generated disc's in drive time)" : "page cache");
    return 0;
}

bool ShimLoaded()
{
    return dlsym(RTLD_DEFAULT, "discshell_faultshim_counters") != nullptr;
}

fs::path GeneratedDisc(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) != "--medium")
        return fs::absolute(argv[1]);
    const char* cache = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    const fs::path base = cache && *cache ? fs::path(cache) : fs::path(home ? home : "/tmp") / ".cache";
    return base / "discshell-bench" / "generated-20000";
}

}  // namespace

int main(int argc, char** argv)
{
    // A child: argv is [self, GENERATED, --medium, NAME].
    if (ShimLoaded()) {
        if (argc < 4)
            return 2;
        return Medium(argc, argv, argv[3], argv[1]);
    }
    const fs::path generated = GeneratedDisc(argc, argv);
    if (!fs::exists(generated / "coll" / "data.txt")) {
        std::printf("making the generated disc in %s\n", generated.c_str());
        fs::create_directories(generated);
        bench::MakeDisc(generated);
    }
    const std::string sample = SAMPLE_DISC_DIR;
    const struct {
        const char* name;
        std::string faults;
    } media[] = {
        {"drive", "drive=cd52:" + sample + "/*;drive=cd52,scale=" + std::to_string(kGeneratedScale) + ":" +
                      generated.string() + "/*"},
        {"cache", "count:" + sample + "/*;count:" + generated.string() + "/*"},
    };
    for (const auto& medium : media) {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("LD_PRELOAD", FAULTSHIM_LIBRARY, 1);
            setenv("DISCSHELL_FAULTS", medium.faults.c_str(), 1);
            const std::string disc = generated.string();
            execl("/proc/self/exe", argv[0], disc.c_str(), "--medium", medium.name, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the %s run failed\n", medium.name);
            return 1;
        }
    }
    return 0;
}
