/*
 * Watches a window through an event filter for its first paint event, then runs the callback from
 * a zero timer and deletes the watcher.
 */
#include "platform/FirstFrame.h"

#include <utility>

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

class FirstPaintWatcher : public QObject {
public:
    // The window owns the watcher, so a window destroyed before its first paint takes the callback
    // with it, uncalled.
    FirstPaintWatcher(QWidget* window, std::function<void()> shown) : QObject(window), shown_(std::move(shown))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Removed at once, so a second paint cannot queue another call.
            watched->removeEventFilter(this);
            // The backing store is flushed when the paint returns.
            QTimer::singleShot(0, this, [this] {
                shown_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> shown_;
};

}  // namespace

void WhenFirstFrameShown(QWidget* window, std::function<void()> shown)
{
    new FirstPaintWatcher(window, std::move(shown));
}

}  // namespace platform
