// Times the first Articles click on the sample disc: from the click to the
// article index painted in the panel, and the longest time the event loop
// went without turning (a 16 ms timer's longest gap) meanwhile, beside its
// floor: the same loop's longest gap while the window rests before the
// click. Run it under a display (Xvfb) with nothing else busy; it prints
// all three in ms.
// --cold first drops the engine's files from the system's file cache, as
// after a reboot (what the program has mapped already stays).
//
//   discshell_articles_bench [--cold] [DISC]   (default: the sample disc)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "browsing/ShellOpener.h"
#include "catalogue/DiscRoot.h"
#include "platform/Application.h"
#include "platform/EngineEnvironment.h"
#include "platform/FileWarming.h"
#include "platform/QtTranslations.h"
#include "platform/WebBrowserControl.h"
#include "windows/Unit1.h"

namespace {

class NoShell : public ShellOpener {
public:
    void Open(const std::string&, OpenTarget, TargetPlace) override {}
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

}  // namespace

int main(int argc, char** argv)
{
    // The program's own set-up for the engine.
    platform::PrepareWebEngine();
    if (!qEnvironmentVariableIsSet("DISCSHELL_WEBENGINE_MODULE"))
        qputenv("DISCSHELL_WEBENGINE_MODULE", WEBENGINE_MODULE_PATH);
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::InstallQtTranslations(app);
    const bool cold = argc > 1 && std::strcmp(argv[1], "--cold") == 0;
    const std::string root = argc > 1 + cold ? argv[1 + cold] : SAMPLE_DISC_DIR;
    const DiscRoot disc(root, root);
    NoShell shell;
    TForm1 form(disc, shell, "https://www.example.com/");
    form.show();

    QElapsedTimer clock;
    qint64 clickedAt = -1;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 restingGap = -1;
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
        const qint64 painted = clock.elapsed();
        std::printf("first Articles click to the page painted: %lld ms\n", painted - clickedAt);
        std::printf("longest event loop stall meanwhile: %lld ms (floor: %lld ms at rest, one frame 16 ms)\n",
                    longestGap, restingGap);
        app.quit();
    });
    // The first frame, then a moment of rest before the click, whose own
    // longest gap is the floor.
    QTimer::singleShot(200, [&] {
        clock.start();
        ticks.start();
    });
    QTimer::singleShot(1000, [&] {
        restingGap = longestGap;
        longestGap = 0;
        if (cold)
            for (const std::string& file : platform::WebEngineFiles())
                DropFromFileCache(file);
        clock.restart();
        lastTick = 0;
        clickedAt = 0;
        poll.start();
        platform::RunShowingErrors([&] { form.Logic().Image4Click(); });
    });
    QTimer::singleShot(60000, [&] {
        std::printf("the page was not painted within a minute\n");
        app.exit(1);
    });
    return app.exec();
}
