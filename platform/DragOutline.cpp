/*
 * Shows a moving frame as a borderless top-level window: ShowAt sizes, masks and places it, and
 * paintEvent fills the whole area, of which the mask leaves only the border.
 */
#include "platform/DragOutline.h"

#include <QPainter>

namespace platform {

DragOutline::DragOutline()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void DragOutline::ShowAt(const QRect& frame)
{
    // The mask depends on the size alone, so a plain move keeps it. A 100x80 frame has its inner
    // 94x74 cut out.
    if (size() != frame.size()) {
        resize(frame.size());
        const QRect outer(QPoint(0, 0), frame.size());
        setMask(QRegion(outer).subtracted(QRegion(outer.adjusted(kRings, kRings, -kRings, -kRings))));
    }
    move(frame.topLeft());
    if (!isVisible())
        show();
    raise();
}

void DragOutline::paintEvent(QPaintEvent*)
{
    // Alternate dark and light pixels, as a dotted line drawn inverted looks
    // on most backgrounds.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
}

}  // namespace platform
