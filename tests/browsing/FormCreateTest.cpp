#include <gtest/gtest.h>

#include "LogicFixture.h"
#include "catalogue/Lookups.h"

namespace {

class FormCreateTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        // Leftovers of an earlier run of the window: FormCreate must reset them.
        logic.CurrentPlatform = 2;
        logic.OldSoftMode = 1;
        logic.AboutShown = 1;
    }
};

TEST_F(FormCreateTest, LoadsIndexNavigatesAndResetsState)
{
    tmp.Write("\\coll\\data.txt", "Chess\r\nchess.bmp\r\nGo\r\ngo.jpg\r\n");
    logic.FormCreate();
    ASSERT_NE(logic.DataList, nullptr);
    EXPECT_EQ(*logic.DataList, (catalogue::Lines{"Chess", "chess.bmp", "Go", "go.jpg"}));
    EXPECT_EQ(view.calls, std::vector<std::string>{"navigate \\articles\\art-00.html"});
    EXPECT_EQ(logic.CurrentPlatform, 0);
    EXPECT_EQ(logic.OldSoftMode, 0);
    EXPECT_EQ(logic.AboutShown, 0);
}

TEST_F(FormCreateTest, MissingIndexIsReportedAfterStartUpFinishes)
{
    EXPECT_EQ(ErrorOf([&] { logic.FormCreate(); }), "Cannot open file \\coll\\data.txt");
    ASSERT_NE(logic.DataList, nullptr);
    EXPECT_TRUE(logic.DataList->empty());
    EXPECT_EQ(view.calls, std::vector<std::string>{"navigate \\articles\\art-00.html"});
    EXPECT_EQ(logic.CurrentPlatform, 0);
    EXPECT_EQ(logic.OldSoftMode, 0);
    EXPECT_EQ(logic.AboutShown, 0);
}

TEST_F(FormCreateTest, IndexFailureWinsOverNavigationFailure)
{
    view.navigateFailure = "Unspecified error";
    EXPECT_EQ(ErrorOf([&] { logic.FormCreate(); }), "Cannot open file \\coll\\data.txt");
    ASSERT_NE(logic.DataList, nullptr);
}

TEST_F(FormCreateTest, NavigationFailureSkipsTheReset)
{
    tmp.Write("\\coll\\data.txt", "Chess\nchess.bmp\nx\n");
    view.navigateFailure = "Unspecified error";
    EXPECT_EQ(ErrorOf([&] { logic.FormCreate(); }), "Unspecified error");
    EXPECT_EQ(logic.DataList->size(), 3u);
    EXPECT_EQ(logic.CurrentPlatform, 2);
}

TEST_F(FormCreateTest, WithoutIndexProgramsWorkButHaveNoScreenshots)
{
    tmp.Write("\\EpocList\\Games.txt", "Chess\r\nchess.sis\r\n");
    tmp.Write("\\images\\chess.bmp", "x");
    EXPECT_THROW(logic.FormCreate(), base::ShellError);

    logic.Image5Click();
    Choose("EPOC");
    Choose("Games");
    Click("Chess");
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image8));
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_TRUE(form2.calls.empty());
}

}  // namespace
