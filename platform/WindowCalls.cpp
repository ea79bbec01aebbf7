#include "platform/WindowCalls.h"

#include <utility>

#include <QMetaObject>

#include "platform/Application.h"

namespace platform {

void WindowCalls::Post(std::function<void()> call)
{
    // Every posted event of a thread is delivered in the order posted, so
    // the calls keep their order with the other objects' events too.
    QMetaObject::invokeMethod(
        this, [call = std::move(call)] { RunShowingErrors(call); }, Qt::QueuedConnection);
}

}  // namespace platform
