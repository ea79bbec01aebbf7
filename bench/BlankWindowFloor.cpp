// The floor of the shell's first frame: a bare frameless Qt window of the
// same size drawing the same skin picture, and nothing else. It says
// "first frame shown" on standard error when its first frame has gone to the
// display, as the shell does with QT_LOGGING_RULES=discshell.startup.info=true;
// bench/first_frame.py times both.
#include <cstdio>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/FirstFrame.h"

namespace {

class SkinWindow : public QWidget {
public:
    SkinWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), skin_(QStringLiteral(SKIN_PICTURE))
    {
        setFixedSize(800, 600);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, skin_);
    }

private:
    QPixmap skin_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SkinWindow window;
    platform::WhenFirstFrameShown(&window, [] {
        std::fputs("first frame shown\n", stderr);
        std::fflush(stderr);
    });
    window.show();
    return app.exec();
}
