// The views as the handlers see them from the actions' thread: changes
// reaching the window in order, the user's choice read as it was when the
// action was given, the rest asked of the window, a node the logic chooses
// running its category's handler before the tree moves.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browsing/ActionViews.h"
#include "browsing/Actions.h"
#include "support/ActionFakes.h"
#include "support/Fakes.h"

namespace {

using browsing::ViewElement;
using Calls = std::vector<std::string>;

// The window's tree: a node chosen by path, moving without its handler.
class FakeTree : public browsing::QuietTree {
public:
    explicit FakeTree(FakeMainView& window) : window_(window) {}

    browsing::NodeChoice ChoiceOf(const std::vector<std::size_t>& path) const override
    {
        const catalogue::CategoryNode* node = catalogue::TreeNodeAt(path);
        if (!node)
            return {};
        return {true, !(window_.selectedNode && window_.selectedPath == path), node->text};
    }
    void SelectQuietly(const std::vector<std::size_t>& path) override
    {
        window_.calls.push_back("quiet move");
        window_.selectedNode = catalogue::TreeNodeAt(path)->text;
        window_.selectedPath = path;
    }

private:
    FakeMainView& window_;
};

class ActionViewsTest : public testing::Test {
protected:
    // Runs `action` as an action given with `choice`, and the window until it has ended.
    void Run(const browsing::ViewChoice& choice, const std::function<void()>& action)
    {
        actions_.Give(browsing::ActionKind::InTurn, [this, choice, action] {
            view_.Begin(choice);
            action();
        });
        ASSERT_TRUE(thread_.RunUntil([this] { return actions_.Done() && !actions_.Pending(); }));
    }

    FakeMainView window_;
    FakeTree tree_{window_};
    test_support::FakeWindowThread thread_;
    Calls boxes_;
    browsing::ActionQueue actions_{thread_, browsing::ActionQueue::Where::OwnThread,
                                   [this](const std::string& message) { boxes_.push_back(message); }};
    Calls changing_;
    browsing::ActionMainView view_{
        window_, tree_, actions_,
        [this](const std::string& address) -> std::function<void()> {
            prepared_.push_back(actions_.OnActionThread() ? "on the actions' thread" : "elsewhere");
            return [this, address] { window_.Navigate(address); };
        },
        [this](const std::string& nodeText) {
            // The category's handler, which changes the list.
            changing_.push_back(nodeText);
            view_.SetListItems({"Alpha", "Beta"});
        }};
    Calls prepared_;
};

// The handlers read what the user had chosen when the action was given,
// whatever the window shows now, until the action changes it itself.
TEST_F(ActionViewsTest, TheUsersChoiceIsReadAsGivenUntilTheActionChangesIt)
{
    window_.items = {"Beta", "Alpha"};
    window_.Select("Beta");  // the user has moved on since
    window_.selectedNode = "Arcade Games";
    window_.formLeft = 300;
    const browsing::ViewChoice given{std::string("Alpha"), 0, std::string("Card Games"), 120, 70};
    std::map<std::string, std::string> read;
    const auto text = [](const std::optional<std::string>& value) { return value ? *value : std::string("(none)"); };
    Run(given, [&] {
        read["item"] = text(view_.SelectedListItem());
        read["node"] = text(view_.SelectedNodeText());
        read["left"] = std::to_string(view_.FormLeft());
        view_.SetListItems({"Zeta", "Eta"});
        read["item after filling"] = text(view_.SelectedListItem());
        view_.SelectListRow(1);
        read["item after selecting"] = text(view_.SelectedListItem());
        read["row after selecting"] = std::to_string(view_.SelectedListRow().value_or(99));
        // Filled with its order made already, as the search's results are.
        view_.SetListItemsInOrder({"Zeta", "Eta"}, {1, 0});
        read["item after filling in order"] = text(view_.SelectedListItem());
    });
    EXPECT_EQ(read, (std::map<std::string, std::string>{{"item", "Alpha"},
                                                        {"node", "Card Games"},
                                                        {"left", "120"},
                                                        {"item after filling", "(none)"},
                                                        {"item after selecting", "Zeta"},
                                                        {"row after selecting", "1"},
                                                        {"item after filling in order", "(none)"}}));
    EXPECT_EQ(window_.calls, (Calls{"items Zeta|Eta", "select row 1", "items Zeta|Eta"}));
}

// Visibility is the window's, after the changes the action made before.
TEST_F(ActionViewsTest, WhatTheWindowShowsIsAskedAfterTheChangesBefore)
{
    std::vector<bool> seen;
    Run({}, [&] {
        seen.push_back(view_.IsVisible(ViewElement::Image3));
        view_.Show(ViewElement::Image3);
        seen.push_back(view_.IsVisible(ViewElement::Image3));
        view_.Hide(ViewElement::Image3);
        view_.ShowCard(browsing::ProgramCard{});
        seen.push_back(view_.IsVisible(ViewElement::Image3));
    });
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(window_.calls, (Calls{"show Image3", "hide Image3"}));
    EXPECT_EQ(window_.cardCalls, Calls{"show card "});
}

// A node the logic chooses: its category's handler on the actions' thread
// first, with its own changes, then the tree's quiet move; nothing runs for
// the node already selected, and a node that is not there is not chosen.
TEST_F(ActionViewsTest, ANodeTheLogicChoosesRunsItsHandlerBeforeTheTreeMoves)
{
    std::vector<bool> chosen;
    Run({}, [&] {
        chosen.push_back(view_.SelectNode({0}));
        chosen.push_back(view_.SelectNode({0}));
        chosen.push_back(view_.SelectNode({99}));
    });
    EXPECT_EQ(chosen, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(changing_, Calls{catalogue::CategoryTree()[0].text});
    EXPECT_EQ(window_.calls, (Calls{"items Alpha|Beta", "quiet move", "quiet move"}));
    EXPECT_EQ(window_.selectedNode, catalogue::CategoryTree()[0].text);
}

// A page is found on the actions' thread and loaded on the window's; a
// failure the browser reports at once is the handler's.
TEST_F(ActionViewsTest, ANavigationIsPreparedAwayFromTheWindowAndItsFailureIsTheHandlers)
{
    std::string failure;
    Run({}, [&] {
        view_.Navigate("\\articles\\art-00.html");
        window_.navigateFailure = "OLE error 80004005";
        try {
            view_.Navigate("\\articles\\about.html");
        } catch (const base::ShellError& error) {
            failure = error.what();
        }
    });
    EXPECT_EQ(prepared_, (Calls{"on the actions' thread", "on the actions' thread"}));
    EXPECT_EQ(window_.page, "\\articles\\art-00.html");
    EXPECT_EQ(failure, "OLE error 80004005");
}

// Called from the window's own thread, every call goes straight to it.
TEST_F(ActionViewsTest, FromTheWindowsThreadCallsGoStraightToTheWindow)
{
    window_.items = {"Alpha"};
    window_.Select("Alpha");
    view_.Show(ViewElement::Image8);
    EXPECT_EQ(view_.SelectedListItem(), std::optional<std::string>("Alpha"));
    EXPECT_TRUE(view_.IsVisible(ViewElement::Image8));
    view_.Navigate("\\articles\\art-00.html");
    EXPECT_EQ(window_.calls, (Calls{"show Image8", "navigate \\articles\\art-00.html"}));
    EXPECT_TRUE(prepared_.empty());
}

// The screenshot window: the picture decoded on the actions' thread and
// shown on the window's, its size asked there, its modal showing through
// the window's modal wrapper; nothing before the window is set.
TEST_F(ActionViewsTest, TheScreenshotWindowIsShownItsPictureAndAsked)
{
    FakeScreenshotView form2;
    form2.sizes["\\images\\a.bmp"] = {320, 240};
    browsing::ActionScreenshotView view(actions_);
    Calls modal;
    actions_.AroundModal = [&modal](const std::function<void()>& call) {
        modal.push_back("around");
        call();
    };
    std::vector<int> sizes;
    Run({}, [&] {
        view.SetCaption("Unset");
        sizes.push_back(view.ImageWidth());
    });
    view.SetWindow(&form2);
    Run({}, [&] {
        // Decoded here first, as the logic decodes before it shows anything.
        std::unique_ptr<pictures::Picture> picture = form2.Decode("\\images\\a.bmp");
        view.SetCaption("Card Tower");
        view.ShowPicture(std::move(picture));
        sizes.push_back(view.ImageWidth());
        sizes.push_back(view.ImageHeight());
        view.SetClientHeight(240);
        view.ShowModal();
    });
    EXPECT_EQ(sizes, (std::vector<int>{0, 320, 240}));
    EXPECT_EQ(form2.calls, (Calls{"load \\images\\a.bmp", "caption Card Tower", "client height 240", "modal"}));
    EXPECT_EQ(form2.picture, "\\images\\a.bmp");
    EXPECT_EQ(modal, Calls{"around"});
}

// The opener is called on the window's thread, in turn with the changes.
TEST_F(ActionViewsTest, TheOpenerIsCalledOnTheWindowsThread)
{
    FakeShell shell;
    browsing::ActionShell opener(shell, actions_);
    const std::thread::id window = std::this_thread::get_id();
    std::thread::id openedOn;
    shell.whileOpening = [&openedOn] { openedOn = std::this_thread::get_id(); };
    Run({}, [&] {
        opener.Open("https://publisher.example/", browsing::OpenTarget::WebAddress, browsing::TargetPlace::Disc);
    });
    EXPECT_EQ(shell.opened, std::vector<std::string>{"https://publisher.example/"});
    EXPECT_EQ(openedOn, window);
}

}  // namespace
