#pragma once

#include <QWidget>

namespace platform {

// The outline shown while a window is dragged: three nested dotted
// rectangles, each one pixel inside the last. X11 offers no portable way to
// draw inverted on the screen itself, so the outline is a borderless top-level
// window shaped to just those three pixel rings, which takes neither input nor
// the focus and stays above the other windows.
class DragOutline : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRings = 3;

    DragOutline();

    // Shows the outline of a window with this frame; a new place replaces the
    // previous outline.
    void ShowAt(const QRect& frame);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
