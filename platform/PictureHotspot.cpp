#include "platform/PictureHotspot.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/HintPopup.h"
#include "platform/HotspotAccessible.h"

namespace platform {

PictureHotspot::PictureHotspot(QWidget* parent) : QWidget(parent)
{
    InstallHotspotAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    hintPause_.setSingleShot(true);
    hintPause_.setInterval(kHintPauseMs);
    hintHidePause_.setSingleShot(true);
    hintHidePause_.setInterval(kHintHidePauseMs);
    connect(&hintPause_, &QTimer::timeout, this, &PictureHotspot::ShowHint);
    connect(&hintHidePause_, &QTimer::timeout, this, &PictureHotspot::CancelHint);
}

PictureHotspot::~PictureHotspot() = default;

void PictureHotspot::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    if (!picture_.isNull())
        resize(picture_.deviceIndependentSize().toSize());
    update();
}

void PictureHotspot::SetHint(const QString& hint)
{
    hint_ = hint;
    if (hint_.isEmpty())
        CancelHint();
}

void PictureHotspot::SetOnClick(std::function<void()> handler)
{
    onClick_ = std::move(handler);
}

void PictureHotspot::Click()
{
    if (onClick_)
        onClick_();
}

const QWidget* PictureHotspot::ShownHint() const
{
    return hintPopup_ && hintPopup_->isVisible() ? hintPopup_.get() : nullptr;
}

void PictureHotspot::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void PictureHotspot::mousePressEvent(QMouseEvent* event)
{
    CancelHint();
    hintPause_.stop();
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void PictureHotspot::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (rect().contains(event->position().toPoint()))
        Click();
}

void PictureHotspot::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is no new click: the release that
    // follows it must not click again.
    pressed_ = false;
    event->accept();
}

void PictureHotspot::mouseMoveEvent(QMouseEvent* event)
{
    lastGlobalPos_ = event->globalPosition().toPoint();
    event->accept();
}

void PictureHotspot::enterEvent(QEnterEvent* event)
{
    lastGlobalPos_ = event->globalPosition().toPoint();
    // The pause counts from entering; resting is not required.
    if (!hint_.isEmpty())
        hintPause_.start();
}

void PictureHotspot::leaveEvent(QEvent*)
{
    hintPause_.stop();
    CancelHint();
}

void PictureHotspot::hideEvent(QHideEvent*)
{
    hintPause_.stop();
    CancelHint();
}

void PictureHotspot::ShowHint()
{
    if (hint_.isEmpty() || !isVisible())
        return;
    if (!hintPopup_)
        hintPopup_ = std::make_unique<HintPopup>();
    hintPopup_->ShowAt(hint_, lastGlobalPos_.isNull() ? QCursor::pos() : lastGlobalPos_);
    hintHidePause_.start();
}

void PictureHotspot::CancelHint()
{
    hintHidePause_.stop();
    if (hintPopup_)
        hintPopup_->hide();
}

}  // namespace platform
