#pragma once

#include <functional>
#include <memory>

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "platform/HotspotAccessible.h"

namespace platform {

class HintPopup;

// A picture element: draws its picture unscaled from its top-left corner (or
// nothing at all without one), reports a left click and shows its hint after
// the mouse has rested on it for a moment. Without a click handler it is a
// plain picture. With one it takes the focus from the keyboard (Tab, never a
// click): Enter and Space click it, a focus ring shows once the keyboard
// brought or used the focus, and the hint shows under it after the same pause.
class PictureHotspot : public QWidget, public AccessibleHotspot {
    Q_OBJECT
public:
    static constexpr int kHintPauseMs = 500;
    static constexpr int kHintHidePauseMs = 2500;

    explicit PictureHotspot(QWidget* parent = nullptr);
    ~PictureHotspot() override;

    // Takes the picture's size in logical pixels when it has one (a null
    // pixmap draws nothing and keeps the size).
    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture_; }

    // An empty hint shows no hint window.
    void SetHint(const QString& hint);
    const QString& Hint() const override { return hint_; }

    // Called on a click (press and release of the left button inside).
    void SetOnClick(std::function<void()> handler);
    bool IsClickable() const override { return static_cast<bool>(onClick_); }
    // What a click does; also the press action offered to assistive tools.
    void Click() override;

    // Called for the hotspot's menu, at the place it shows: the right
    // button pressed over it (where the pointer is), or the keyboard's menu
    // key or Shift+F10 while it has the focus (under it, `keyboard` set).
    // Without one the hotspot has no menu.
    void SetOnMenu(std::function<void(QPoint global, bool keyboard)> handler);

    // Called each time the pointer moves over the hotspot or the keyboard
    // brings the focus to it: a moment the user chose, at which a click may
    // follow. A window shown under a resting pointer, the focus given by the
    // program or coming back with the window's activation do not call it.
    void SetOnApproach(std::function<void()> handler);

    // Whether the focus ring is drawn now.
    bool ShowsFocusRing() const { return hasFocus() && focusRing_; }

    // The hint window while it shows; nullptr otherwise.
    const QWidget* ShownHint() const;
    // The pause before the hint shows and the one before it hides again,
    // so that tests can check and fire them instead of waiting.
    QTimer& HintPause() { return hintPause_; }
    QTimer& HintHidePause() { return hintHidePause_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Approached();
    void ShowHint();
    void CancelHint();

    QPixmap picture_;
    QString hint_;
    std::function<void()> onClick_;
    std::function<void()> onApproach_;
    std::function<void(QPoint, bool)> onMenu_;
    bool pressed_ = false;
    bool focusRing_ = false;
    // The keyboard's hint shows under the hotspot, the mouse's under the pointer.
    bool hintUnderHotspot_ = false;
    QPoint lastGlobalPos_;
    QTimer hintPause_;
    QTimer hintHidePause_;
    std::unique_ptr<HintPopup> hintPopup_;
};

}  // namespace platform
