#include "platform/SkinForm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/DragOutline.h"
#include "platform/RegionData.h"

namespace platform {

SkinDragMode SkinDragModeFor(const QString& platformName)
{
    return platformName.startsWith(QLatin1String("wayland")) ? SkinDragMode::WindowSystem : SkinDragMode::Outline;
}

SkinForm::SkinForm(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

SkinForm::~SkinForm() = default;

void SkinForm::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void SkinForm::SetRegionData(const QByteArray& data)
{
    const RegionShape shape = ParseRegionData(std::string_view(data.constData(), data.size()));
    QRegion region;
    for (const RegionRect& r : shape.rects)
        region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    region_ = region;
    window()->setMask(region_);
    // Wayland takes a window's mask for its input alone, and the skin's key
    // colour would show where the region leaves out; there the window is
    // kept transparent, and the desktop shows through as on X11.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        window()->setAttribute(Qt::WA_TranslucentBackground);
}

const QWidget* SkinForm::ShownOutline() const
{
    return outline_ && outline_->isVisible() ? outline_.get() : nullptr;
}

void SkinForm::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // Only the region is drawn: on Wayland what it leaves out stays clear.
    if (!region_.isEmpty())
        painter.setClipRegion(region_.translated(-mapTo(window(), QPoint(0, 0))));
    painter.drawPixmap(0, 0, picture_);
}

void SkinForm::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (dragging_ || event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton)
        return;
    // A window system that refuses to start the move leaves the outline drag.
    if (SkinDragModeFor(QGuiApplication::platformName()) == SkinDragMode::WindowSystem) {
        if (QWindow* handle = window()->windowHandle(); handle && handle->startSystemMove())
            return;
    }
    dragging_ = true;
    outlineDrawn_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    windowAtPress_ = window()->pos();
    grabMouse();
    grabKeyboard();
    // Losing the active window means losing the capture.
    window()->installEventFilter(this);
}

void SkinForm::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!dragging_)
        return;
    const QPoint offset = event->globalPosition().toPoint() - pressGlobal_;
    if (qAbs(offset.x()) <= kDragTolerance && qAbs(offset.y()) <= kDragTolerance)
        return;
    outlinePlace_ = windowAtPress_ + offset;
    if (!outline_)
        outline_ = std::make_unique<DragOutline>();
    outline_->ShowAt(QRect(outlinePlace_, window()->size()));
    outlineDrawn_ = true;
}

void SkinForm::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    const bool move = outlineDrawn_;
    EndDrag();
    // QWidget::move neither activates nor raises the window.
    if (move)
        window()->move(outlinePlace_);
}

void SkinForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click starts no drag.
    event->accept();
}

void SkinForm::keyPressEvent(QKeyEvent* event)
{
    if (dragging_ && event->key() == Qt::Key_Escape) {
        CancelDrag();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SkinForm::hideEvent(QHideEvent*)
{
    CancelDrag();
}

bool SkinForm::eventFilter(QObject* watched, QEvent* event)
{
    if (dragging_ && watched == window() && event->type() == QEvent::WindowDeactivate)
        CancelDrag();
    return QWidget::eventFilter(watched, event);
}

void SkinForm::CancelDrag()
{
    if (dragging_)
        EndDrag();
}

void SkinForm::EndDrag()
{
    dragging_ = false;
    outlineDrawn_ = false;
    window()->removeEventFilter(this);
    releaseKeyboard();
    releaseMouse();
    if (outline_)
        outline_->hide();
}

}  // namespace platform
