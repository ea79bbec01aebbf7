#include "platform/ThreadPoolWork.h"

#include <utility>

#include <QLoggingCategory>
#include <QMetaObject>

#include "platform/Application.h"

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcWork, "discshell.work", QtWarningMsg)

}  // namespace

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

void ThreadPoolWork::Start(std::function<void()> work, std::function<void()> done, Failed failed)
{
    if (!failed)
        failed = [](std::exception_ptr error) { LogFailure("background work", error); };
    pool_.start([this, work = std::move(work), done = std::move(done), failed = std::move(failed)]() mutable {
        // A failure goes back to the caller; it must not end the program.
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done), failed = std::move(failed), error] {
                RunShowingErrors([&] { error ? failed(error) : done(); });
            },
            Qt::QueuedConnection);
    });
}

void ThreadPoolWork::WaitForWork()
{
    pool_.waitForDone();
}

bool ThreadPoolWork::Busy() const
{
    return pool_.activeThreadCount() > 0;
}

void LogFailure(const char* work, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        qCWarning(lcWork, "%s failed: %s", work, failure.what());
    } catch (...) {
        qCWarning(lcWork, "%s failed: Unknown error", work);
    }
}

}  // namespace platform
