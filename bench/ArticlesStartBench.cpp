// Times the first Articles click on the sample disc, the pointer driven as a
// user's through XTEST: from the click to the article index painted in the
// panel, and the longest time the event loop went without turning (a 16 ms
// timer's longest gap) meanwhile, beside its floor: the same loop's longest
// gap while the window rests before the pointer moves. Three kinds of run,
// each in a fresh process, several of each, the medians printed:
//   click        the pointer comes to Articles and clicks at once;
//   hover+click  it rests on Articles for 300 ms first (the engine starts
//                when the pointer comes), then clicks; the longest stall
//                while it rests is printed apart from the one after the click;
//   hover only   it rests there 300 ms and leaves: what that costs, in
//                memory (resident and proportional size of the program and
//                its helper processes) and CPU time, measured before the
//                pointer comes and once the engine has started and settled.
// Run it under a display (Xvfb) with nothing else busy.
// --cold first drops the engine's files from the system's file cache, as
// after a reboot (what the program has mapped already stays).
//
//   discshell_articles_bench [--cold] [--runs N] [DISC]   (default: the sample disc, 5 runs)
#include <functional>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "ProgramProcess.h"
#include "browsing/ShellOpener.h"
#include "disc/DiscRoot.h"
#include "platform/Application.h"
#include "platform/EngineEnvironment.h"
#include "platform/FileWarming.h"
#include "platform/PictureHotspot.h"
#include "platform/QtTranslations.h"
#include "platform/WebBrowserControl.h"
#include "windows/Unit1.h"
#include "support/DiscRoots.h"

// Last: Xlib's macros (Bool, Status, None) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int kHoverMs = 300;
// How long the hover-only run lets the started engine settle before it
// measures what it costs.
constexpr int kSettleMs = 3000;

class NoShell : public browsing::ShellOpener {
public:
    void Open(const std::string&, browsing::OpenTarget, browsing::TargetPlace) override {}
    void OpenOr(const std::string&, browsing::OpenTarget, browsing::TargetPlace, std::function<void()>) override {}
};

// Dark pixels of the panel, as the end-to-end tests count page text.
int DarkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            dark += (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000 < 100;
        }
    return dark;
}

void DropFromFileCache(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// This process and every process below it.
std::vector<pid_t> ProcessTree()
{
    std::vector<pid_t> tree{getpid()};
    const std::vector<pid_t> below = e2e::DescendantsOf(getpid());
    tree.insert(tree.end(), below.begin(), below.end());
    return tree;
}

struct Usage {
    long rssKb = 0;
    long pssKb = 0;
    double cpuMs = 0;
    size_t processes = 0;
};

long FieldKb(const std::string& file, const std::string& field)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + field.size());
    return 0;
}

// Memory and CPU time of the program with its helper processes.
Usage TreeUsage()
{
    Usage usage;
    const double tickMs = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const pid_t pid : ProcessTree()) {
        const std::string dir = "/proc/" + std::to_string(pid);
        usage.rssKb += FieldKb(dir + "/status", "VmRSS:");
        usage.pssKb += FieldKb(dir + "/smaps_rollup", "Pss:");
        std::ifstream stat(dir + "/stat");
        std::string fields;
        std::getline(stat, fields);
        // utime and stime: the 12th and 13th fields after the name.
        std::istringstream rest(fields.substr(fields.rfind(')') + 2));
        std::string skipped;
        for (int i = 0; i < 11; ++i)
            rest >> skipped;
        double user = 0, system = 0;
        rest >> user >> system;
        usage.cpuMs += (user + system) * tickMs;
        ++usage.processes;
    }
    return usage;
}

// The pointer, moved and pressed through XTEST as a user's would be: the
// events come from the X server like any others.
class Pointer {
public:
    Pointer() : display_(XOpenDisplay(nullptr))
    {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            std::fprintf(stderr, "no X display with the XTEST extension\n");
            std::exit(2);
        }
    }
    ~Pointer() { XCloseDisplay(display_); }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    void MoveTo(QPoint at)
    {
        XTestFakeMotionEvent(display_, -1, at.x(), at.y(), CurrentTime);
        XFlush(display_);
    }
    void Click()
    {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    }

private:
    Display* display_;
};

enum class RunKind { Click, HoverClick, HoverOnly };

// One run in this process: prints its figures as `name=value` lines.
int Run(int& argc, char** argv, RunKind kind, bool cold, const std::string& root)
{
    // The program's own set-up for the engine.
    platform::PrepareWebEngine();
    if (!qEnvironmentVariableIsSet("DISCSHELL_WEBENGINE_MODULE"))
        qputenv("DISCSHELL_WEBENGINE_MODULE", WEBENGINE_MODULE_PATH);
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::InstallQtTranslations(app);
    const disc::DiscRoot disc = test_support::FolderDisc(root, root);
    NoShell shell;
    TForm1 form(disc, shell, "https://www.example.com/");
    form.show();
    Pointer pointer;
    const auto onScreen = [](const QWidget* element) { return element->mapToGlobal(element->rect().center()); };

    QElapsedTimer clock;
    qint64 clickedAt = -1;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(16);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // What the X server shows, not what the widgets would paint now.
        const QRect panel = form.WebBrowser1->geometry();
        const QImage shown =
            form.screen()->grabWindow(form.winId(), panel.x(), panel.y(), panel.width(), panel.height()).toImage();
        if (!form.WebBrowser1->View() || DarkPixels(shown) < 300)
            return;
        std::printf("click_to_page_ms=%lld\nstall_ms=%lld\n", clock.elapsed() - clickedAt, longestGap);
        app.quit();
    });
    const auto click = [&] {
        if (kind == RunKind::HoverClick)
            std::printf("hover_stall_ms=%lld\n", longestGap);
        longestGap = 0;
        clickedAt = clock.elapsed();
        poll.start();
        pointer.Click();
    };
    // The first frame, the pointer away from the buttons, then a moment of
    // rest whose own longest gap is the floor.
    QTimer::singleShot(200, [&] {
        pointer.MoveTo(onScreen(form.Image2));
        clock.start();
        ticks.start();
    });
    QTimer::singleShot(1000, [&] {
        std::printf("floor_ms=%lld\n", longestGap);
        longestGap = 0;
        if (cold)
            for (const std::string& file : platform::WebEngineFiles())
                DropFromFileCache(file);
        clock.restart();
        lastTick = 0;
        const Usage before = TreeUsage();
        pointer.MoveTo(onScreen(form.Image4));
        if (kind == RunKind::Click) {
            click();
        } else if (kind == RunKind::HoverClick) {
            QTimer::singleShot(kHoverMs, click);
        } else {
            QTimer::singleShot(kHoverMs, [&, before] {
                pointer.MoveTo(onScreen(form.Image2));
                QTimer* settled = new QTimer(&app);
                settled->setInterval(20);
                QObject::connect(settled, &QTimer::timeout, [&, before, settled] {
                    if (!form.WebBrowser1->EngineStarted())
                        return;
                    settled->stop();
                    std::printf("hover_stall_ms=%lld\n", longestGap);
                    QTimer::singleShot(kSettleMs, [&, before] {
                        const Usage after = TreeUsage();
                        std::printf(
                            "rss_before_kb=%ld\nrss_after_kb=%ld\npss_before_kb=%ld\npss_after_kb=%ld\n"
                            "processes_before=%zu\nprocesses_after=%zu\ncpu_ms=%.0f\n",
                            before.rssKb, after.rssKb, before.pssKb, after.pssKb, before.processes, after.processes,
                            after.cpuMs - before.cpuMs);
                        app.quit();
                    });
                });
                settled->start();
            });
        }
    });
    QTimer::singleShot(60000, [&] {
        std::printf("failed=the run did not end within a minute\n");
        app.exit(1);
    });
    return app.exec();
}

const char* RunName(RunKind kind)
{
    return kind == RunKind::Click ? "click" : kind == RunKind::HoverClick ? "hover+click" : "hover-only";
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs each kind `runs` times, each in a fresh process (the engine starts
// once per process), the kinds taking turns; prints each run and the medians.
int Drive(const std::string& self, int runs, bool cold, const std::string& root)
{
    const RunKind kinds[] = {RunKind::Click, RunKind::HoverClick, RunKind::HoverOnly};
    std::map<std::string, std::map<std::string, std::vector<double>>> figures;
    for (int i = 0; i < runs; ++i)
        for (const RunKind kind : kinds) {
            std::string command = "'" + self + "' --run " + RunName(kind) + (cold ? " --cold" : "") + " '" + root + "'";
            FILE* out = popen(command.c_str(), "r");
            if (!out)
                return 1;
            std::string line;
            std::printf("%-12s", RunName(kind));
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, out)) {
                line = buffer;
                line.erase(line.find_last_not_of("\n") + 1);
                const size_t equals = line.find('=');
                if (equals == std::string::npos)
                    continue;
                std::printf(" %s", line.c_str());
                figures[RunName(kind)][line.substr(0, equals)].push_back(std::atof(line.c_str() + equals + 1));
            }
            std::printf("\n");
            if (pclose(out) != 0)
                std::printf("  (the run failed)\n");
        }
    const auto median = [&](const char* kind, const char* name) { return Median(figures[kind][name]); };
    std::printf("\nmedians of %d runs:\n", runs);
    for (const RunKind kind : {RunKind::Click, RunKind::HoverClick})
        std::printf(
            "%-12s click to the page painted %.0f ms, longest event loop stall after the click %.0f ms (floor: "
            "%.0f ms at rest, one frame 16 ms)\n",
            RunName(kind), median(RunName(kind), "click_to_page_ms"), median(RunName(kind), "stall_ms"),
            median(RunName(kind), "floor_ms"));
    std::printf("hover+click  longest stall while the pointer rests on the button: %.0f ms\n",
                median("hover+click", "hover_stall_ms"));
    std::printf(
        "hover-only   longest stall %.0f ms (floor: %.0f ms); program and helpers: RSS %.0f -> %.0f kB, "
        "PSS %.0f -> %.0f kB, processes %.0f -> %.0f, CPU %.0f ms\n",
        median("hover-only", "hover_stall_ms"), median("hover-only", "floor_ms"), median("hover-only", "rss_before_kb"),
        median("hover-only", "rss_after_kb"), median("hover-only", "pss_before_kb"),
        median("hover-only", "pss_after_kb"), median("hover-only", "processes_before"),
        median("hover-only", "processes_after"), median("hover-only", "cpu_ms"));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool cold = false;
    int runs = 5;
    const char* run = nullptr;
    std::string root = SAMPLE_DISC_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold") == 0)
            cold = true;
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--run") == 0 && i + 1 < argc)
            run = argv[++i];
        else
            root = argv[i];
    }
    if (!run)
        return Drive(std::filesystem::read_symlink("/proc/self/exe").string(), runs, cold, root);
    for (const RunKind kind : {RunKind::Click, RunKind::HoverClick, RunKind::HoverOnly})
        if (std::strcmp(run, RunName(kind)) == 0) {
            int qtArgc = 1;
            return Run(qtArgc, argv, kind, cold, root);
        }
    std::fprintf(stderr, "unknown run: %s\n", run);
    return 2;
}
