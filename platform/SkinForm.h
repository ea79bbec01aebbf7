#pragma once

#include <memory>

#include <QPixmap>
#include <QRegion>
#include <QWidget>

namespace platform {

class DragOutline;

// How dragging the skin moves the window. Where the windowing system lets a
// program place its own window (X11), the skin draws the outline and moves
// the window on release; where it does not (Wayland), the drag is handed to
// the windowing system, which moves the window itself.
enum class SkinDragMode { Outline, WindowSystem };
SkinDragMode SkinDragModeFor(const QString& platformName);

// The skin of a borderless window: paints its picture unscaled, gives the
// window its stored shape and lets the user move the window by dragging the
// skin. The drag shows an outline once the mouse has left the tolerance
// square around the press point, and moves the window to the outline's place
// on release; the window itself never moves live. Where the windowing system
// places windows itself (SkinDragModeFor), a press hands the move to it.
class SkinForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDragTolerance = 5;

    explicit SkinForm(QWidget* parent);
    ~SkinForm() override;

    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture_; }

    // Parses stored region data (ParseRegionData) and applies it as the shape
    // of the window the skin is on. Throws on damaged data, leaving the
    // shape as it was.
    void SetRegionData(const QByteArray& data);
    const QRegion& Region() const { return region_; }

    bool IsDragging() const { return dragging_; }
    // The outline window while it shows; nullptr otherwise.
    const QWidget* ShownOutline() const;
    // Ends a drag without moving the window, as when the mouse capture is
    // lost.
    void CancelDrag();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EndDrag();

    QPixmap picture_;
    QRegion region_;
    bool dragging_ = false;
    bool outlineDrawn_ = false;
    QPoint pressGlobal_;
    QPoint windowAtPress_;
    QPoint outlinePlace_;
    std::unique_ptr<DragOutline> outline_;
};

}  // namespace platform
