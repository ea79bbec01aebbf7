#pragma once

#include <exception>
#include <functional>

#include <QObject>
#include <QThreadPool>

#include "browsing/BackgroundWork.h"

namespace platform {

// Background work on a pool of its own: each work runs on one of its
// threads, its completion (`done`, or `failed` with what the work threw) is
// queued to this object's thread and run there through RunShowingErrors.
// The object waits for running work when it goes, and the completions still
// queued go with it, so nothing runs for a window that is gone.
class ThreadPoolWork : public QObject, public browsing::BackgroundWork {
    Q_OBJECT
public:
    explicit ThreadPoolWork(QObject* parent = nullptr);
    ~ThreadPoolWork() override;

    // Waits until every work given has run (not its completion).
    void WaitForWork();
    // Whether a work given has not yet run to its end.
    bool Busy() const;

private:
    void Start(std::function<void()> work, std::function<void()> done, Failed failed) override;

    QThreadPool pool_;
};

// Says on standard error (the category "discshell.work") that work no user
// waits for failed, and why: `work` names it.
void LogFailure(const char* work, std::exception_ptr error);

}  // namespace platform
