#pragma once

#include <functional>

#include <QObject>
#include <QThreadPool>

#include "browsing/BackgroundWork.h"

namespace platform {

// Background work on a pool of its own: each work runs on one of its
// threads, its completion is queued to this object's thread. The object
// waits for running work when it goes, and the completions still queued go
// with it, so nothing runs for a window that is gone.
class ThreadPoolWork : public QObject, public browsing::BackgroundWork {
    Q_OBJECT
public:
    explicit ThreadPoolWork(QObject* parent = nullptr);
    ~ThreadPoolWork() override;

    void Run(std::function<void()> work, std::function<void()> done) override;

    // Waits until every work given has run (not its completion); for tests.
    void WaitForWork();

private:
    QThreadPool pool_;
};

}  // namespace platform
