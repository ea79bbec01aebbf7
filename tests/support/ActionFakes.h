#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "browsing/Actions.h"

// The window's thread and a slow read, for the tests of the user's actions
// on their own thread: the test's thread plays the window's.
namespace test_support {

// The window's thread: what the actions post waits here until the test runs it.
class FakeWindowThread : public browsing::WindowThread {
public:
    void Post(std::function<void()> call) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            posted_.push_back(std::move(call));
        }
        arrived_.notify_all();
    }

    // Runs what was posted, as the window's event loop does, until
    // `condition` holds; false if it still does not after `timeout` (only a
    // bound on a wait for something that should come).
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (condition())
                return true;
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!arrived_.wait_until(
                        lock, std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(10)),
                        [this] { return !posted_.empty(); })) {
                    if (std::chrono::steady_clock::now() >= end)
                        return condition();
                    continue;
                }
                call = std::move(posted_.front());
                posted_.pop_front();
            }
            call();
        }
    }

    // Waits, running nothing, until `count` calls are posted.
    bool WaitPosted(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, timeout, [this, count] { return posted_.size() >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> posted_;
};

// Polls `condition` from the test's thread, running nothing of the window's.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A read of the disc that holds its action until the test lets it go.
class Gate {
public:
    // On the actions' thread: says it is waiting, then waits.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    int Waiting()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int waiting_ = 0;
};

}  // namespace test_support
