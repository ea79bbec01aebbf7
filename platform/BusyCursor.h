#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

namespace platform {

// The busy pointer over every window of the program, until as many ShowIdle
// as ShowBusy have come (Qt's override cursors stack).
void ShowBusy();
void ShowIdle();

// The busy pointer over every window of the program while it lives, shown at
// once (a copy out of an image may keep the event loop from running).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A wait shorter than this shows no busy pointer.
inline constexpr int kBusyPointerAfterMs = 100;

// The busy pointer for work that does not hold the window (the user's
// actions on their own thread): shown once the work has gone on for
// kBusyPointerAfterMs, or at once when asked, and gone when it ends. A modal
// window the work opens (a box to read, the screenshot) shows without it.
class BusyPointer : public QObject {
    Q_OBJECT
public:
    explicit BusyPointer(QObject* parent = nullptr);
    ~BusyPointer() override;

    // The work begins or ends.
    void Working(bool working);
    // The pointer shows from now on (or from the work's beginning) until the
    // work ends.
    void AtOnce();
    // Runs `modal` without the pointer.
    void Without(const std::function<void()>& modal);

    bool Shown() const { return shown_; }

private:
    void Update();

    QTimer delay_;
    bool working_ = false;
    bool due_ = false;
    bool soon_ = false;
    int modal_ = 0;
    bool shown_ = false;
};

}  // namespace platform
