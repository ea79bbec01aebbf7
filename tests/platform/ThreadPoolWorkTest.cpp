// Background work for the window: the work away from the window's thread,
// its completion back on it, a failure told to its caller or logged, never
// dropped, and nothing completed for an object that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include "platform/ThreadPoolWork.h"
#include "support/ModalWindows.h"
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

TEST(ThreadPoolWorkTest, AFailedWorkIsToldToItsCallerOnTheOwnersThread)
{
    platform::ThreadPoolWork work;
    const std::thread::id window = std::this_thread::get_id();
    std::thread::id failedOn;
    std::string told;
    bool done = false;
    work.Run([] { throw std::runtime_error("no memory"); }, [&] { done = true; },
             [&](std::exception_ptr error) {
                 failedOn = std::this_thread::get_id();
                 try {
                     std::rethrow_exception(error);
                 } catch (const std::runtime_error& failure) {
                     told = failure.what();
                 }
             });
    ASSERT_TRUE(test_support::WaitUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, "no memory");
    EXPECT_EQ(failedOn, window);
    EXPECT_FALSE(done);
}

// A caller whose user waits shows the failure as a handler's error is shown.
TEST(ThreadPoolWorkTest, AFailureShownIsTheErrorBoxOfAHandler)
{
    platform::ThreadPoolWork work;
    bool failed = false;
    const std::vector<test_support::SeenBox> boxes = test_support::AnswerMessageBoxes([&] {
        work.Run([] { throw std::runtime_error("The disc cannot be read"); }, [] {},
                 [&](std::exception_ptr error) {
                     failed = true;
                     browsing::ShowFailure(error);
                 });
        ASSERT_TRUE(test_support::WaitUntil([&] { return failed; }));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The disc cannot be read."));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
}

std::vector<std::string>& Logged()
{
    static std::vector<std::string> logged;
    return logged;
}

void Log(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    Logged().push_back(std::string(context.category ? context.category : "") + ": " + message.toStdString());
}

// Work no one waits for, given no `failed`, still says that it failed.
TEST(ThreadPoolWorkTest, AFailureNoCallerTakesIsLogged)
{
    const QtMessageHandler before = qInstallMessageHandler(Log);
    Logged().clear();
    {
        platform::ThreadPoolWork work;
        work.Run([] { throw std::runtime_error("no memory"); }, [] {});
        work.Run([] { throw 42; }, [] {});
        EXPECT_TRUE(test_support::WaitUntil([] { return Logged().size() == 2; }));
    }
    qInstallMessageHandler(before);
    // The two run side by side: either may be told first.
    std::sort(Logged().begin(), Logged().end());
    EXPECT_EQ(Logged(), (std::vector<std::string>{"discshell.work: background work failed: Unknown error",
                                                  "discshell.work: background work failed: no memory"}));
}

}  // namespace
