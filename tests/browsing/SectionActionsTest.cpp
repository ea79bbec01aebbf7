#include <gtest/gtest.h>

#include <algorithm>

#include "LogicFixture.h"
#include "browsing/Layout.h"
#include "catalogue/Lookups.h"

namespace {

using Calls = std::vector<std::string>;

Calls BrowserPlaced(const layout::Rect& rect)
{
    return {"browser left " + std::to_string(rect.left), "browser top " + std::to_string(rect.top),
            "browser width " + std::to_string(rect.width), "browser height " + std::to_string(rect.height)};
}

const Calls kFill = BrowserPlaced(layout::kBrowserFilled);
const Calls kCollapse = BrowserPlaced(layout::kBrowserCollapsed);

Calls Concat(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

int Navigations(const FakeMainView& view)
{
    return static_cast<int>(std::count_if(view.calls.begin(), view.calls.end(), [](const std::string& c) {
        return c.rfind("navigate ", 0) == 0;
    }));
}

struct PlaceCase {
    BrowserPlace place;
    Calls expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << "place " << static_cast<int>(c.place); }

class PlaceBrowserTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceBrowserTest, SetsLeftTopWidthHeightInThatOrder)
{
    FakeMainView view;
    PlaceBrowser(view, GetParam().place);
    EXPECT_EQ(view.calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlaceBrowserTest,
                         ::testing::Values(PlaceCase{BrowserPlace::Filled, kFill},
                                           PlaceCase{BrowserPlace::Collapsed, kCollapse},
                                           PlaceCase{static_cast<BrowserPlace>(2), {}},
                                           PlaceCase{static_cast<BrowserPlace>(-1), {}}));

class SectionTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        tmp.Write("\\coll\\data.txt", "");
        Start();
    }
};

TEST_F(SectionTest, ArticlesStepsWithoutAboutShown)
{
    logic.Image4Click();
    EXPECT_EQ(view.calls, Concat({{"hide Image8", "hide Image3", "hide Image2"}, kFill,
                                  {"hide TreeView1", "hide ListBox1"}}));
    EXPECT_EQ(AboutShown, 0);
}

TEST_F(SectionTest, ArticlesAfterAboutRenavigatesAndResets)
{
    AboutShown = 1;
    logic.Image4Click();
    EXPECT_EQ(view.calls, Concat({{"hide Image8", "hide Image3", "hide Image2"}, kFill,
                                  {"hide TreeView1", "hide ListBox1", "navigate \\articles\\art-00.html"}}));
    EXPECT_EQ(AboutShown, 0);
}

TEST_F(SectionTest, ProgramsSteps)
{
    logic.Image5Click();
    EXPECT_EQ(view.calls, Concat({{"hide Image8", "hide Image2"}, kCollapse,
                                  {"show TreeView1", "hide ListBox1", "show ListBox1"}}));
}

TEST_F(SectionTest, AboutSteps)
{
    logic.Image6Click();
    EXPECT_EQ(view.calls, Concat({{"hide Image3", "hide Image8", "hide Image2"}, kFill,
                                  {"hide TreeView1", "hide ListBox1", "navigate \\articles\\about.html"}}));
    EXPECT_EQ(AboutShown, 1);
    EXPECT_EQ(view.page, kAboutAddress);
}

TEST_F(SectionTest, ArticlesProgramsArticlesNeverNavigatesAgain)
{
    logic.Image4Click();
    logic.Image5Click();
    logic.Image4Click();
    EXPECT_EQ(Navigations(view), 0);
    EXPECT_EQ(view.page, kArticleIndexAddress);  // from start-up
    EXPECT_EQ(view.browserWidth, layout::kBrowserFilled.width);
}

TEST_F(SectionTest, AboutThenArticlesNavigatesOnceAndResets)
{
    logic.Image6Click();
    view.calls.clear();
    logic.Image4Click();
    EXPECT_EQ(Navigations(view), 1);
    EXPECT_EQ(view.page, kArticleIndexAddress);
    EXPECT_EQ(AboutShown, 0);

    view.calls.clear();
    logic.Image4Click();
    EXPECT_EQ(Navigations(view), 0);
}

TEST_F(SectionTest, ProgramsTwiceHidesInstallButNotScreenshot)
{
    logic.Image5Click();
    view.visible[ViewElement::Image3] = true;
    view.visible[ViewElement::Image8] = true;
    logic.Image5Click();
    EXPECT_TRUE(view.IsVisible(ViewElement::Image3));
    EXPECT_FALSE(view.IsVisible(ViewElement::Image8));
    EXPECT_TRUE(view.IsVisible(ViewElement::ListBox1));
    EXPECT_TRUE(view.IsVisible(ViewElement::TreeView1));
}

TEST_F(SectionTest, ArticlesThenProgramsLeavesScreenshotHidden)
{
    logic.Image5Click();
    view.visible[ViewElement::Image3] = true;
    logic.Image4Click();
    logic.Image5Click();
    EXPECT_FALSE(view.IsVisible(ViewElement::Image3));
}

TEST_F(SectionTest, ProgramsCollapsesTheBrowser)
{
    logic.Image4Click();
    logic.Image5Click();
    EXPECT_EQ(view.browserLeft, layout::kBrowserCollapsed.left);
    EXPECT_EQ(view.browserTop, layout::kBrowserCollapsed.top);
    EXPECT_EQ(view.browserWidth, 0);
    EXPECT_EQ(view.browserHeight, 0);
}

TEST_F(SectionTest, AboutNavigationFailureKeepsAboutShown)
{
    view.navigateFailure = "Unspecified error";
    EXPECT_EQ(ErrorOf([&] { logic.Image6Click(); }), "Unspecified error");
    EXPECT_EQ(AboutShown, 0);
    EXPECT_FALSE(view.IsVisible(ViewElement::TreeView1));  // the steps before it stay done
}

TEST_F(SectionTest, ArticlesNavigationFailureKeepsAboutShown)
{
    logic.Image6Click();
    view.navigateFailure = "Unspecified error";
    EXPECT_EQ(ErrorOf([&] { logic.Image4Click(); }), "Unspecified error");
    EXPECT_EQ(AboutShown, 1);
    EXPECT_EQ(view.page, kAboutAddress);
}

TEST_F(SectionTest, ExitClosesTheWindowOnly)
{
    logic.Image1Click();
    EXPECT_EQ(view.calls, Calls{"close"});
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(SectionTest, FormCloseFreesDataList)
{
    ASSERT_NE(logic.DataList, nullptr);
    logic.FormClose();
    EXPECT_EQ(logic.DataList, nullptr);
}

TEST_F(SectionTest, WebLinkOpensTheAddressAsItIs)
{
    logic.Image7Click();
    EXPECT_EQ(shell.opened, Calls{kTestWebAddress});
    EXPECT_TRUE(view.calls.empty());
}

TEST(PublisherAddress, IsABuildSettingOfTheProgram)
{
    EXPECT_EQ(std::string(PUBLISHER_URL).rfind("http", 0), 0u) << PUBLISHER_URL;
}

}  // namespace
