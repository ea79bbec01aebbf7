// The floor of the shell's first frame: a bare frameless Qt window of the
// same size drawing the same skin picture, and nothing else. It says
// "first frame shown" on standard error when its first frame has gone to the
// display, as the shell does with QT_LOGGING_RULES=discshell.startup.info=true;
// bench/first_frame.py times both.
#include <cstdio>

#include <QApplication>
#include <QWidget>

#include "bench/SkinWindow.h"
#include "platform/FirstFrame.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::SkinWindow window;
    platform::WhenFirstFrameShown(&window, [] {
        std::fputs("first frame shown\n", stderr);
        std::fflush(stderr);
    });
    window.show();
    return app.exec();
}
