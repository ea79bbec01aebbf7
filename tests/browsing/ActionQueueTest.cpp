// The user's actions on their own thread: run one at a time in the order
// given, their changes reaching the window's thread in order, one taking the
// place of another of its kind, errors shown and waited for, and the window
// closing at once. The test's thread is the window's: it gives the actions
// and runs what they post.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browsing/Actions.h"
#include "support/ActionFakes.h"
#include "support/Fakes.h"

namespace {

using namespace std::chrono_literals;
using browsing::ActionKind;
using browsing::ActionQueue;
using test_support::Eventually;
using test_support::FakeWindowThread;
using test_support::Gate;
using Calls = std::vector<std::string>;

class ActionQueueTest : public testing::Test {
protected:
    // What the window shows, in the order it was told (on its thread).
    Calls shown_;
    Calls boxes_;
    FakeWindowThread window_;
    ActionQueue actions_{window_, ActionQueue::Where::OwnThread, [this](const std::string& message) {
                             boxes_.push_back(message);
                             shown_.push_back("box " + message);
                         }};

    // A change the action makes to the window.
    void Show(const std::string& what)
    {
        actions_.Post([this, what] { shown_.push_back(what); });
    }

    // Runs the window until every action given has ended there.
    bool Settle()
    {
        return window_.RunUntil([this] { return actions_.Done() && !actions_.Pending(); });
    }
};

TEST_F(ActionQueueTest, ActionsRunOneAtATimeInTheOrderGivenAndTheirChangesArriveInOrder)
{
    std::vector<std::thread::id> threads;
    for (const char* name : {"a", "b", "c"})
        actions_.Give(ActionKind::InTurn, [this, name, &threads] {
            threads.push_back(std::this_thread::get_id());
            EXPECT_TRUE(actions_.OnActionThread());
            Show(std::string(name) + "1");
            Show(std::string(name) + "2");
        });
    EXPECT_TRUE(actions_.Pending());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(shown_, (Calls{"a1", "a2", "b1", "b2", "c1", "c2"}));
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_NE(threads[0], std::this_thread::get_id()) << "an action ran on the window's thread";
    EXPECT_FALSE(actions_.OnActionThread());
}

// What an action asks of the window comes after the changes it posted
// before, and what the window's call throws is the action's.
TEST_F(ActionQueueTest, AskAnswersAfterTheChangesPostedBefore)
{
    int value = 0;
    int asked = -1;
    std::string thrown;
    actions_.Give(ActionKind::InTurn, [&] {
        actions_.Post([&] { value = 7; });
        asked = actions_.Ask<int>([&] { return value; });
        try {
            actions_.Ask([] { throw base::ShellError("refused at once"); });
        } catch (const base::ShellError& error) {
            thrown = error.what();
        }
    });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(asked, 7);
    EXPECT_EQ(thrown, "refused at once");
}

// Three actions given while the first holds its thread in a read: which of
// them show what they did after it, by the kinds given.
TEST_F(ActionQueueTest, AnActionTakesThePlaceOfTheOnesOfItsKindNotYetDone)
{
    struct Case {
        const char* what;
        std::vector<ActionKind> kinds;  // the first reads, the others are given meanwhile
        Calls ended;                    // the actions that showed their end
    };
    const ActionKind tree = ActionKind::TreeChange;
    const ActionKind list = ActionKind::ListClick;
    const ActionKind turn = ActionKind::InTurn;
    const Case cases[] = {
        {"a category after a category", {tree, tree}, {"end 1"}},
        {"a third category replaces the running one and the waiting one", {tree, tree, tree}, {"end 2"}},
        {"a program after a program", {list, list}, {"end 1"}},
        {"a program waits for a category", {tree, list}, {"end 0", "end 1"}},
        {"a category waits for a program", {list, tree}, {"end 0", "end 1"}},
        {"a button waits for a category", {tree, turn}, {"end 0", "end 1"}},
        {"buttons replace nothing and are not replaced", {turn, turn, tree, tree}, {"end 0", "end 1", "end 3"}},
        {"a category replaces across a button between", {tree, turn, tree}, {"end 1", "end 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindowThread window;
        ActionQueue actions(window, ActionQueue::Where::OwnThread, [](const std::string&) {});
        Calls shown;
        Gate read;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            actions.Give(c.kinds[i], [&, i] {
                actions.Post([&shown, i] { shown.push_back("begin " + std::to_string(i)); });
                if (i == 0)
                    read.Wait();
                actions.Post([&shown, i] { shown.push_back("end " + std::to_string(i)); });
            });
            if (i == 0) {
                ASSERT_TRUE(window.RunUntil([&] { return read.Waiting() == 1; }));
            }
        }
        read.Open();
        ASSERT_TRUE(window.RunUntil([&] { return actions.Done() && !actions.Pending(); }));
        Calls ended;
        for (const std::string& call : shown)
            if (call.rfind("end ", 0) == 0)
                ended.push_back(call);
        EXPECT_EQ(ended, c.ended);
    }
}

// A replaced action that has not begun still runs up to its first view
// call: what it sets before it shows anything (the platform a root sets)
// stays set for the one that took its place.
TEST_F(ActionQueueTest, AReplacedActionRunsUpToItsFirstViewCall)
{
    Gate read;
    int platform = 0;
    std::vector<int> listedFor;
    const auto choose = [&](int root, bool reads) {
        return [&, root, reads] {
            if (root)
                platform = root;
            Show("hide buttons");
            if (reads)
                read.Wait();
            actions_.Post([&listedFor, &platform] { listedFor.push_back(platform); });
        };
    };
    actions_.Give(ActionKind::TreeChange, choose(0, true), true);
    ASSERT_TRUE(window_.RunUntil([&] { return read.Waiting() == 1; }));
    actions_.Give(ActionKind::TreeChange, choose(2, false), true);  // SIBO/Series3, a root
    actions_.Give(ActionKind::TreeChange, choose(0, false), true);  // one of its categories
    read.Open();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(listedFor, std::vector<int>{2}) << "only the last category's list shows, read for the root before it";
    EXPECT_EQ(shown_, (Calls{"hide buttons", "hide buttons"}));
}

// An error escaping an action is shown, the next action waiting until its
// box is closed; a replaced action's error is not the user's.
TEST_F(ActionQueueTest, ErrorsAreShownInTurnAndAReplacedActionsErrorIsDropped)
{
    Gate read;
    actions_.Give(ActionKind::InTurn, [] { throw base::ShellError("Cannot open file \\EpocList\\Games .txt"); });
    actions_.Give(ActionKind::InTurn, [this] { Show("after the box"); });
    actions_.Give(ActionKind::TreeChange, [&] {
        Show("replaced one begins");
        read.Wait();
        throw base::CannotOpenFile("\\EpocList\\Card Games.txt");
    });
    ASSERT_TRUE(window_.RunUntil([&] { return read.Waiting() == 1; }));
    actions_.Give(ActionKind::TreeChange, [this] { Show("the one that took its place"); });
    read.Open();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(shown_, (Calls{"box Cannot open file \\EpocList\\Games .txt", "after the box", "replaced one begins",
                             "the one that took its place"}));
    // A part shown as its own error lets the action go on after it.
    shown_.clear();
    actions_.Give(ActionKind::InTurn, [this] {
        actions_.ShowingErrors([] { throw std::runtime_error("a part failed"); });
        Show("the rest of the action");
    });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(shown_, (Calls{"box a part failed", "the rest of the action"}));
}

// While an action that refills the list waits or runs, and until its last
// change has shown, the window drops what is given to the list.
TEST_F(ActionQueueTest, PendingLastsUntilTheActionsLastChangeHasShown)
{
    std::vector<bool> told;
    actions_.PendingChanged = [&told](bool pending) { told.push_back(pending); };
    Gate read;
    actions_.Give(
        ActionKind::TreeChange,
        [&] {
            read.Wait();
            Show("list filled");
        },
        true);
    actions_.Give(ActionKind::InTurn, [this] { Show("a button"); });
    EXPECT_TRUE(actions_.Pending());
    EXPECT_TRUE(actions_.ListReplacementPending());
    read.Open();
    // Both have run; what they posted has not shown yet.
    ASSERT_TRUE(Eventually([&] { return actions_.Done(); }));
    EXPECT_TRUE(actions_.ListReplacementPending());
    EXPECT_TRUE(shown_.empty());
    ASSERT_TRUE(window_.RunUntil([&] { return !actions_.ListReplacementPending(); }));
    EXPECT_EQ(shown_, Calls{"list filled"});
    EXPECT_TRUE(actions_.Pending()) << "the button's change has not shown yet";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(shown_, (Calls{"list filled", "a button"}));
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

// Closing the window: the waiting actions go, the running one stops at its
// next view call, and the last action runs after it, on the actions' thread;
// with none running, at once on the window's. Nothing runs afterwards.
TEST_F(ActionQueueTest, ClosingEndsTheRunningActionAndRunsTheLastOneAfterIt)
{
    Gate read;
    std::thread::id lastRanOn;
    actions_.Give(ActionKind::InTurn, [&] {
        Show("reading");
        read.Wait();
        Show("read");
    });
    actions_.Give(ActionKind::InTurn, [this] { Show("waiting"); });
    ASSERT_TRUE(window_.RunUntil([&] { return read.Waiting() == 1; }));
    actions_.Close([&] { lastRanOn = std::this_thread::get_id(); });
    EXPECT_FALSE(actions_.Done()) << "the read is still under way";
    actions_.Give(ActionKind::InTurn, [this] { Show("given after closing"); });
    read.Open();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(shown_, Calls{"reading"});
    EXPECT_NE(lastRanOn, std::thread::id{});
    EXPECT_NE(lastRanOn, std::this_thread::get_id());

    FakeWindowThread window;
    ActionQueue idle(window, ActionQueue::Where::OwnThread, [](const std::string&) {});
    std::thread::id ranOn;
    idle.Close([&ranOn] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(idle.Done());
}

// Stopping while an action waits for the window's answer ends it there,
// and the call posted for the answer no longer runs.
TEST_F(ActionQueueTest, StoppingEndsAnActionThatWaitsForTheWindow)
{
    FakeWindowThread window;
    bool asked = false;
    bool ended = false;
    {
        ActionQueue actions(window, ActionQueue::Where::OwnThread, [](const std::string&) {});
        actions.Give(ActionKind::InTurn, [&] {
            try {
                actions.Ask([&asked] { asked = true; });
            } catch (const browsing::Superseded&) {
                ended = true;
                throw;
            }
        });
        // The question is posted, and the queue goes before it is answered.
        ASSERT_TRUE(window.WaitPosted(1));
    }
    EXPECT_TRUE(ended);
    // The window's loop runs what was posted: the abandoned question is passed over.
    EXPECT_FALSE(window.RunUntil([&asked] { return asked; }, 100ms));
}

// At once, on the caller's thread, for the window's own tests: each action
// runs as it is given, its changes made there and then.
TEST_F(ActionQueueTest, AtOnceEverythingRunsOnTheCallersThread)
{
    FakeWindowThread window;
    Calls shown;
    ActionQueue actions(window, ActionQueue::Where::AtOnce,
                        [&shown](const std::string& message) { shown.push_back("box " + message); });
    actions.Give(ActionKind::TreeChange, [&] {
        EXPECT_FALSE(actions.OnActionThread());
        actions.Post([&shown] { shown.push_back("change"); });
        shown.push_back("asked " + std::to_string(actions.Ask<int>([] { return 3; })));
        throw base::ShellError("failed");
    });
    EXPECT_EQ(shown, (Calls{"change", "asked 3", "box failed"}));
    EXPECT_FALSE(actions.Pending());
    actions.Close([&shown] { shown.push_back("last"); });
    actions.Give(ActionKind::InTurn, [&shown] { shown.push_back("after closing"); });
    EXPECT_EQ(shown.back(), "last");
}

// Background work whose completion comes back as an action, in turn.
TEST_F(ActionQueueTest, AWorksCompletionIsGivenAsAnAction)
{
    FakeBackgroundWork background;
    std::vector<std::string> given;
    browsing::ActionWork work(background, [&given](std::function<void()> completion) {
        given.push_back("given");
        completion();
    });
    std::string done;
    work.Run([] {}, [&done] { done = "done"; });
    work.Run([] { throw std::runtime_error("out of memory"); }, [] {},
             [&done](std::exception_ptr) { done += ", failed"; });
    background.RunAll();
    EXPECT_EQ(done, "done, failed");
    EXPECT_EQ(given.size(), 2u);
}

}  // namespace
