// The program search without a window: what a part of a name lists, and how
// a chosen result drives the main view (the node, then the row, then the
// list's click) as the user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LogicFixture.h"
#include "browsing/ProgramFinderLogic.h"
#include "catalogue/ProgramSearch.h"

namespace {

using Strings = std::vector<std::string>;

// Card Games lists two programs named Chess, apart and not in list order;
// Series3 has a category of its own.
class ProgramFinderLogicTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        // The tree runs TreeView1Changing before it moves, as the window's does.
        view.onChanging = [this](const std::string& nodeText) { logic.TreeView1Changing(nodeText); };
        tmp.Write("\\EpocList\\Card Games.txt",
                  "Patience\r\npatience.sis\r\nChess\r\nchess1.sis\r\nAlpha\r\nalpha.sis\r\nChess\r\nchess2.sis\r\n");
        tmp.Write("\\Series3List\\Arcade Games.txt", "Meteor\r\nmeteor.sis\r\nChessboard\r\nboard.sis\r\n");
        for (const char* installer : {"patience.sis", "chess1.sis", "alpha.sis", "chess2.sis", "meteor.sis"})
            tmp.Write(std::string("\\Coll\\") + installer, "installer");
        Start();
        finder.SetIndex(BuildProgramSearch(disc));
    }

    // The results as the list shows them, and as the finder keeps them.
    Strings ShownResults() const
    {
        Strings texts;
        for (std::size_t row = 0; row < finder.ResultCount(); ++row)
            texts.push_back(ProgramFinderLogic::ResultText(*finder.ResultAt(row)));
        return texts;
    }

    // The calls from the first that starts with `prefix`, in order.
    Strings CallsStartingWith(const std::string& prefix) const
    {
        Strings found;
        for (const std::string& call : view.calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    ProgramFinderLogic finder{view, logic};
};

TEST_F(ProgramFinderLogicTest, EachRowKeepsItsOwnResultWhateverTheListsOrder)
{
    finder.Search("e");
    ASSERT_TRUE(finder.ShowsResults());
    ASSERT_EQ(finder.ResultCount(), 5u);
    // The list sorts the texts; the finder's rows are the list's rows.
    EXPECT_EQ(ShownResults(), view.Shown());
    EXPECT_EQ(view.Shown(),
              (Strings{"Chess \x97 EPOC / Games / Card Games", "Chess \x97 EPOC / Games / Card Games",
                       "Chessboard \x97 SIBO/Series3 / Games / Arcade Games",
                       "Meteor \x97 SIBO/Series3 / Games / Arcade Games", "Patience \x97 EPOC / Games / Card Games"}));
    // The two Chess results are the two programs, in list file order.
    EXPECT_EQ(finder.ResultAt(0)->program, 1u);
    EXPECT_EQ(finder.ResultAt(1)->program, 3u);
    EXPECT_EQ(finder.ResultAt(5), nullptr);
}

// The chosen result's platform root, then its node, then its program's row:
// the same name twice in one list, and the second chosen, is the second row.
TEST_F(ProgramFinderLogicTest, AChosenResultChoosesItsNodeThenItsRowThenClicks)
{
    struct Case {
        const char* typed;
        std::size_t result;
        Strings nodes;
        int32_t platform;
        std::string category;
        std::size_t row;
        std::string program;
    };
    // Card Games as the list shows it: Alpha, Chess, Chess, Patience.
    const std::vector<Case> cases = {
        {"chess", 0, {"node 0", "node 0/3/2"}, 1, "Card Games", 1, "Chess"},
        {"chess", 1, {"node 0", "node 0/3/2"}, 1, "Card Games", 2, "Chess"},
        {"chess", 2, {"node 1", "node 1/0/0"}, 2, "Arcade Games", 0, "Chessboard"},
        {"PATIENCE", 0, {"node 0", "node 0/3/2"}, 1, "Card Games", 3, "Patience"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" result ") + std::to_string(c.result));
        view.SelectNode({2});  // somewhere else first: Siena's root
        finder.Search(c.typed);
        const SearchHit* hit = finder.ResultAt(c.result);
        ASSERT_NE(hit, nullptr);
        view.calls.clear();

        finder.Choose(*hit);

        EXPECT_FALSE(finder.ShowsResults());
        EXPECT_EQ(CallsStartingWith("node "), c.nodes);
        EXPECT_EQ(logic.CurrentPlatform, c.platform);
        EXPECT_EQ(view.selectedNode, c.category);
        EXPECT_EQ(CallsStartingWith("select row "), Strings{"select row " + std::to_string(c.row)});
        EXPECT_EQ(view.SelectedListRow(), c.row);
        EXPECT_EQ(view.selectedItem, c.program);
        // The row takes the keyboard, then the click offers Install.
        const auto at = [&](const std::string& call) {
            return std::find(view.calls.begin(), view.calls.end(), call) - view.calls.begin();
        };
        EXPECT_LT(at("select row " + std::to_string(c.row)), at("focus list"));
        EXPECT_LT(at("focus list"), at("show Image8"));
        EXPECT_TRUE(view.IsVisible(ViewElement::Image8));
    }
}

// What follows a choice is the list's own: Install reads the chosen row and node.
TEST_F(ProgramFinderLogicTest, InstallAfterAChoiceOpensTheChosenProgramsInstaller)
{
    finder.Search("patience");
    ASSERT_EQ(finder.ResultCount(), 1u);
    finder.Choose(*finder.ResultAt(0));
    logic.Image8Click();
    EXPECT_EQ(shell.opened, Strings{HostOf("\\Coll\\patience.sis")});
}

TEST_F(ProgramFinderLogicTest, AChoiceBeforeAnySectionOpensTheProgramsFirst)
{
    view.visible[ViewElement::Image2] = true;  // the title picture, as at start
    ASSERT_FALSE(view.IsVisible(ViewElement::TreeView1));
    finder.Search("meteor");
    finder.Choose(*finder.ResultAt(0));
    EXPECT_TRUE(view.IsVisible(ViewElement::TreeView1));
    EXPECT_TRUE(view.IsVisible(ViewElement::ListBox1));
    EXPECT_FALSE(view.IsVisible(ViewElement::Image2));
    EXPECT_EQ(view.selectedItem, "Meteor");
}

TEST_F(ProgramFinderLogicTest, AnEmptyFieldGivesTheListBackAsItWas)
{
    logic.Image5Click();
    view.SelectNode({0});
    view.SelectNode({0, 3, 2});
    Click("Patience");
    const Strings before = view.Shown();
    ASSERT_TRUE(view.IsVisible(ViewElement::Image8));

    finder.Search("met");
    EXPECT_EQ(view.Shown(), Strings{"Meteor \x97 SIBO/Series3 / Games / Arcade Games"});
    EXPECT_FALSE(view.IsVisible(ViewElement::Image8)) << "Install offered for no chosen result";
    EXPECT_FALSE(view.IsVisible(ViewElement::Image3));

    finder.Search("");
    EXPECT_FALSE(finder.ShowsResults());
    EXPECT_EQ(view.Shown(), before);
    EXPECT_EQ(view.selectedItem, "Patience");
    EXPECT_EQ(view.SelectedListRow(), 3u);
    EXPECT_TRUE(view.IsVisible(ViewElement::Image8));
    EXPECT_TRUE(view.IsVisible(ViewElement::ListBox1));
}

TEST_F(ProgramFinderLogicTest, WhatCannotBeInANameFindsNothingAndNoIndexShowsNothing)
{
    finder.Search("\xC3\xBC");  // ü: not in the disc's code page
    EXPECT_TRUE(finder.ShowsResults());
    EXPECT_EQ(finder.ResultCount(), 0u);
    EXPECT_TRUE(view.Shown().empty());

    ProgramFinderLogic unindexed{view, logic};
    view.calls.clear();
    unindexed.Search("chess");
    EXPECT_FALSE(unindexed.ShowsResults());
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(ProgramFinderLogicTest, DroppedResultsGiveNothingBack)
{
    finder.Search("chess");
    finder.DropResults();
    view.calls.clear();
    finder.RestoreList();
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(finder.ResultAt(0), nullptr);
}

}  // namespace
