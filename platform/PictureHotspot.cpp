#include "platform/PictureHotspot.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/HintPopup.h"

namespace platform {

namespace {

// The skin's dark frame and the white of its glyphs, alternating: a dotted
// line that shows on the orange header, the yellow band and the grey one.
const QColor kRingDark(48, 40, 36);
const QColor kRingLight(Qt::white);

// Focus that the keyboard moved, not a click or the program.
bool FromKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// The window losing and regaining the activation takes the focus away and
// gives it back without the user choosing anything.
bool FromActivation(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

bool IsClickKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

}  // namespace

PictureHotspot::PictureHotspot(QWidget* parent) : QWidget(parent)
{
    InstallHotspotAccessibility(staticMetaObject.className());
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
    // Only the keyboard moves the focus to a button: a click leaves it where it was.
    setFocusPolicy(onClick_ ? Qt::TabFocus : Qt::NoFocus);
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
    QPainter painter(this);
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
    if (!ShowsFocusRing())
        return;
    const QRect ring = rect().adjusted(0, 0, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kRingLight, 1));
    painter.drawRect(ring);
    painter.setPen(QPen(kRingDark, 1, Qt::DotLine));
    painter.drawRect(ring);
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
    // A move, not the entering: a window that appears under a resting
    // pointer brings an enter alone, which no user chose.
    Approached();
}

void PictureHotspot::SetOnApproach(std::function<void()> handler)
{
    onApproach_ = std::move(handler);
}

void PictureHotspot::Approached()
{
    if (onApproach_)
        onApproach_();
}

void PictureHotspot::enterEvent(QEnterEvent* event)
{
    lastGlobalPos_ = event->globalPosition().toPoint();
    hintUnderHotspot_ = false;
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

void PictureHotspot::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (FromActivation(event->reason()))
        return;  // the ring stays as it was before the window lost the focus
    focusRing_ = FromKeyboard(event->reason());
    update();
    // The keyboard's arrival shows the hint as the mouse's does.
    if (focusRing_ && !hint_.isEmpty()) {
        hintUnderHotspot_ = true;
        hintPause_.start();
    }
    if (focusRing_)
        Approached();
}

void PictureHotspot::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (hintUnderHotspot_) {
        hintPause_.stop();
        CancelHint();
    }
    if (!FromActivation(event->reason()))
        focusRing_ = false;
    update();
}

void PictureHotspot::SetOnMenu(std::function<void(QPoint global, bool keyboard)> handler)
{
    onMenu_ = std::move(handler);
}

void PictureHotspot::contextMenuEvent(QContextMenuEvent* event)
{
    if (!onMenu_) {
        event->ignore();
        return;
    }
    event->accept();
    CancelHint();
    hintPause_.stop();
    const bool keyboard = event->reason() != QContextMenuEvent::Mouse;
    onMenu_(keyboard ? mapToGlobal(QPoint(0, height())) : event->globalPos(), keyboard);
}

void PictureHotspot::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 asks for the menu as the menu key does; Qt sends the menu
    // key's own as a context menu event.
    if (onMenu_ && event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        CancelHint();
        hintPause_.stop();
        onMenu_(mapToGlobal(QPoint(0, height())), true);
        return;
    }
    if (!IsClickKey(event) || !onClick_) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!focusRing_) {
        focusRing_ = true;
        update();
    }
    if (event->isAutoRepeat())
        return;
    // As a press of the mouse does, the key ends any hint.
    CancelHint();
    hintPause_.stop();
    Click();
}

void PictureHotspot::ShowHint()
{
    if (hint_.isEmpty() || !isVisible())
        return;
    if (!hintPopup_)
        hintPopup_ = std::make_unique<HintPopup>();
    if (hintUnderHotspot_)
        hintPopup_->ShowUnder(hint_, QRect(mapToGlobal(QPoint(0, 0)), size()));
    else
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
