/*
 * Shows a hint as a tooltip-style label: the two public calls each work out a wanted corner and a
 * reference point, and ShowOnScreen picks the screen by that point and shifts the label to fit.
 */
#include "platform/HintPopup.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/ShellFont.h"

namespace platform {

namespace {
// Below the cursor, as tooltips usually sit.
constexpr int kCursorHeight = 20;
}  // namespace

HintPopup::HintPopup() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(2);
    setFont(ShellFont());
}

void HintPopup::ShowAt(const QString& text, const QPoint& globalPos)
{
    ShowOnScreen(text, globalPos + QPoint(0, kCursorHeight), globalPos);
}

void HintPopup::ShowUnder(const QString& text, const QRect& globalArea)
{
    ShowOnScreen(text, globalArea.bottomLeft() + QPoint(0, 3), globalArea.center());
}

void HintPopup::ShowOnScreen(const QString& text, QPoint place, const QPoint& screenPoint)
{
    setText(text);
    // The limits below use width() and height(), so the label must take the new text's size first.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::screenAt(screenPoint)) {
        const QRect area = screen->geometry();
        // right() is the last pixel inside, hence the + 1: on a screen spanning 0 to 1919, a
        // 200-pixel label starts at 1720 at most.
        place.setX(qBound(area.left(), place.x(), area.right() + 1 - width()));
        place.setY(qBound(area.top(), place.y(), area.bottom() + 1 - height()));
    }
    move(place);
    show();
}

}  // namespace platform
