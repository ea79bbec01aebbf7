// Background work for the window: the work away from the window's thread,
// its completion back on it, and nothing completed for an object that is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include <QCoreApplication>
#include <QThread>

#include "platform/ThreadPoolWork.h"
#include "support/WaitUntil.h"

namespace {

TEST(ThreadPoolWorkTest, WorkRunsAwayAndItsCompletionBackOnTheOwnersThread)
{
    platform::ThreadPoolWork work;
    const std::thread::id window = std::this_thread::get_id();
    std::thread::id workedOn;
    std::thread::id doneOn;
    bool done = false;
    work.Run([&] { workedOn = std::this_thread::get_id(); },
             [&] {
                 doneOn = std::this_thread::get_id();
                 done = true;
             });
    // The completion waits for the owner's event loop.
    work.WaitForWork();
    EXPECT_FALSE(done);
    ASSERT_TRUE(test_support::WaitUntil([&] { return done; }));
    EXPECT_NE(workedOn, window);
    EXPECT_EQ(doneOn, window);
}

TEST(ThreadPoolWorkTest, GoingWaitsForTheWorkAndDropsItsCompletion)
{
    std::atomic<bool> started = false;
    std::atomic<bool> worked = false;
    bool done = false;
    {
        platform::ThreadPoolWork work;
        work.Run(
            [&] {
                started = true;
                QThread::msleep(100);
                worked = true;
            },
            [&] { done = true; });
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_TRUE(worked) << "the work was left running";
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(done) << "a completion ran for an object that is gone";
}

TEST(ThreadPoolWorkTest, WorkThatThrowsHasNoCompletionAndEndsNothing)
{
    platform::ThreadPoolWork work;
    bool done = false;
    bool after = false;
    work.Run([] { throw std::runtime_error("no memory"); }, [&] { done = true; });
    work.Run([] {}, [&] { after = true; });
    ASSERT_TRUE(test_support::WaitUntil([&] { return after; }));
    EXPECT_FALSE(done);
}

}  // namespace
