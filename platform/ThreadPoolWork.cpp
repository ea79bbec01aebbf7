#include "platform/ThreadPoolWork.h"

#include <utility>

#include <QMetaObject>

namespace platform {

ThreadPoolWork::ThreadPoolWork(QObject* parent) : QObject(parent)
{
    // One reader is enough for what a user chooses; a second lets a new
    // choice start while an old one still reads.
    pool_.setMaxThreadCount(2);
}

ThreadPoolWork::~ThreadPoolWork()
{
    pool_.clear();
    pool_.waitForDone();
}

void ThreadPoolWork::Run(std::function<void()> work, std::function<void()> done)
{
    pool_.start([this, work = std::move(work), done = std::move(done)]() mutable {
        // Work that fails has nothing to finish with; it must not end the program.
        try {
            work();
        } catch (...) {
            return;
        }
        QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
    });
}

void ThreadPoolWork::WaitForWork()
{
    pool_.waitForDone();
}

}  // namespace platform
