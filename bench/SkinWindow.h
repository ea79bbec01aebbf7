#pragma once

// The first frame's floor: a bare frameless window of the shell's size
// drawing the skin picture (SKIN_PICTURE), and nothing else.

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace bench {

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

}  // namespace bench
