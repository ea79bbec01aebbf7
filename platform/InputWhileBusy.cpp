#include "platform/InputWhileBusy.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include <QEvent>
#include <QInputEvent>
#include <QPointer>

namespace platform {

namespace {

// The window system's input time (milliseconds, 32 bits on X11, wrapping):
// the input that started the last timed handler, and how long that handler
// held the window. Only differences of that clock are compared, never its
// value with another clock.
struct Busy {
    bool watching = false;
    int delivering = 0;      // inputs being delivered, one inside another
    uint32_t delivered = 0;  // the one delivered innermost
    bool held = false;
    uint32_t from = 0;    // the input that started the last timed handler
    uint32_t length = 0;  // how long it held the window, in milliseconds
    int depth = 0;        // handlers running, one inside another
};

Busy& State()
{
    static Busy busy;
    return busy;
}

struct Dropping {
    QPointer<QWidget> widget;
    std::function<bool()> dropping;
};

std::vector<Dropping>& DroppingWidgets()
{
    static std::vector<Dropping> widgets;
    return widgets;
}

// Whether the input goes to a widget whose content is about to be replaced.
bool LandsOnWhatGoes(QObject* receiver)
{
    std::vector<Dropping>& widgets = DroppingWidgets();
    std::erase_if(widgets, [](const Dropping& each) { return each.widget.isNull(); });
    auto* target = qobject_cast<QWidget*>(receiver);
    if (!target)
        return false;
    for (const Dropping& each : widgets)
        if ((each.widget == target || each.widget->isAncestorOf(target)) && each.dropping())
            return true;
    return false;
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

}  // namespace

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    State().watching = true;
}

ShellApplication::~ShellApplication()
{
    State().watching = false;
}

bool ShellApplication::notify(QObject* receiver, QEvent* event)
{
    if (!IsUserInput(event->type()))
        return QApplication::notify(receiver, event);
    Busy& busy = State();
    const auto at = static_cast<uint32_t>(static_cast<QInputEvent*>(event)->timestamp());
    // Given after the input that started the handler, and before it let go.
    const uint32_t since = at - busy.from;
    if (busy.held && since > 0 && since <= busy.length)
        return true;
    if (LandsOnWhatGoes(receiver))
        return true;
    const uint32_t outer = busy.delivered;
    ++busy.delivering;
    busy.delivered = at;
    const bool result = QApplication::notify(receiver, event);
    --busy.delivering;
    busy.delivered = outer;
    return result;
}

void DropInputWhile(QWidget* widget, std::function<bool()> dropping)
{
    DroppingWidgets().push_back(Dropping{widget, std::move(dropping)});
}

void RunTimed(const std::function<void()>& handler)
{
    Busy& busy = State();
    if (!busy.watching || busy.depth > 0 || busy.delivering == 0) {
        ++busy.depth;
        struct Leave {
            Busy& busy;
            ~Leave() { --busy.depth; }
        } const leave{busy};
        handler();
        return;
    }
    struct Note {
        Busy& busy;
        uint32_t from;
        std::chrono::steady_clock::time_point start;
        ~Note()
        {
            --busy.depth;
            const auto held =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            busy.held = true;
            busy.from = from;
            busy.length = static_cast<uint32_t>(std::min<int64_t>(held.count(), INT32_MAX));
        }
    };
    ++busy.depth;
    const Note note{busy, busy.delivered, std::chrono::steady_clock::now()};
    handler();
}

}  // namespace platform
