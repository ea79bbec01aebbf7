#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "LogicFixture.h"
#include "browsing/Layout.h"
#include "catalogue/Lookups.h"

namespace {

using Calls = std::vector<std::string>;
using Place = std::array<int, 4>;

Place PlaceOf(const browsing::layout::Rect& r)
{
    return {r.left, r.top, r.width, r.height};
}

const Place kFilled = PlaceOf(browsing::layout::kBrowserFilled);
const Place kCollapsed = PlaceOf(browsing::layout::kBrowserCollapsed);

int Navigations(const FakeMainView& view)
{
    return static_cast<int>(std::count_if(view.calls.begin(), view.calls.end(),
                                          [](const std::string& c) { return c.rfind("navigate ", 0) == 0; }));
}

struct PlaceCase {
    browsing::BrowserPlace place;
    Place expected;
};

class SectionActionsTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        tmp.Write("\\coll\\data.txt", "");
        Start();
    }

    void ExpectHidden(std::initializer_list<browsing::ViewElement> elements)
    {
        for (browsing::ViewElement e : elements)
            EXPECT_FALSE(view.IsVisible(e)) << ElementName(e);
    }
};

TEST_F(SectionActionsTest, PlaceBrowserPutsTheBrowserInItsPlace)
{
    // Other modes leave the browser where it was.
    const PlaceCase cases[] = {
        {browsing::BrowserPlace::Filled, kFilled},
        {browsing::BrowserPlace::Collapsed, kCollapsed},
        {static_cast<browsing::BrowserPlace>(2), {1, 2, 3, 4}},
        {static_cast<browsing::BrowserPlace>(-1), {1, 2, 3, 4}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE("place " + std::to_string(static_cast<int>(c.place)));
        FakeMainView placed;
        placed.browserLeft = 1, placed.browserTop = 2, placed.browserWidth = 3, placed.browserHeight = 4;
        PlaceBrowser(placed, c.place);
        EXPECT_EQ(placed.BrowserRect(), c.expected);
    }
}

TEST_F(SectionActionsTest, ArticlesShowTheIndexFullSizeAlone)
{
    view.ShowAll();
    logic.Image4Click();
    ExpectHidden({browsing::ViewElement::Image8, browsing::ViewElement::Image3, browsing::ViewElement::Image2,
                  browsing::ViewElement::TreeView1, browsing::ViewElement::ListBox1});
    EXPECT_EQ(view.BrowserRect(), kFilled);
    EXPECT_EQ(view.page, catalogue::kArticleIndexAddress);  // from start-up
    EXPECT_EQ(Navigations(view), 0);
    EXPECT_EQ(logic.AboutShown, 0);
}

TEST_F(SectionActionsTest, ArticlesAfterAboutGoBackToTheIndex)
{
    logic.AboutShown = 1;
    view.page = catalogue::kAboutAddress;
    view.ShowAll();
    logic.Image4Click();
    ExpectHidden({browsing::ViewElement::Image8, browsing::ViewElement::Image3, browsing::ViewElement::Image2,
                  browsing::ViewElement::TreeView1, browsing::ViewElement::ListBox1});
    EXPECT_EQ(view.BrowserRect(), kFilled);
    EXPECT_EQ(view.page, catalogue::kArticleIndexAddress);
    EXPECT_EQ(logic.AboutShown, 0);
}

TEST_F(SectionActionsTest, ProgramsShowTreeAndListOverACollapsedBrowser)
{
    view.ShowAll();
    logic.Image5Click();
    ExpectHidden({browsing::ViewElement::Image8, browsing::ViewElement::Image2});
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::TreeView1));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::ListBox1));
    EXPECT_EQ(view.BrowserRect(), kCollapsed);
    // Hiding the list first takes the keyboard focus from it, which the user sees.
    EXPECT_EQ(view.CallsOn(browsing::ViewElement::ListBox1), (Calls{"hide ListBox1", "show ListBox1"}));
    EXPECT_EQ(Navigations(view), 0);
}

TEST_F(SectionActionsTest, AboutShowsItsPageFullSizeAlone)
{
    view.ShowAll();
    logic.Image6Click();
    ExpectHidden({browsing::ViewElement::Image8, browsing::ViewElement::Image3, browsing::ViewElement::Image2,
                  browsing::ViewElement::TreeView1, browsing::ViewElement::ListBox1});
    EXPECT_EQ(view.BrowserRect(), kFilled);
    EXPECT_EQ(view.page, catalogue::kAboutAddress);
    EXPECT_EQ(logic.AboutShown, 1);
}

TEST_F(SectionActionsTest, ArticlesProgramsArticlesNeverNavigatesAgain)
{
    logic.Image4Click();
    logic.Image5Click();
    logic.Image4Click();
    EXPECT_EQ(Navigations(view), 0);
    EXPECT_EQ(view.page, catalogue::kArticleIndexAddress);  // from start-up
    EXPECT_EQ(view.browserWidth, browsing::layout::kBrowserFilled.width);
}

TEST_F(SectionActionsTest, AboutThenArticlesNavigatesOnceAndResets)
{
    logic.Image6Click();
    view.calls.clear();
    logic.Image4Click();
    EXPECT_EQ(Navigations(view), 1);
    EXPECT_EQ(view.page, catalogue::kArticleIndexAddress);
    EXPECT_EQ(logic.AboutShown, 0);

    view.calls.clear();
    logic.Image4Click();
    EXPECT_EQ(Navigations(view), 0);
}

TEST_F(SectionActionsTest, ProgramsTwiceHidesInstallButNotScreenshot)
{
    logic.Image5Click();
    view.visible[browsing::ViewElement::Image3] = true;
    view.visible[browsing::ViewElement::Image8] = true;
    logic.Image5Click();
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image8));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::ListBox1));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::TreeView1));
}

TEST_F(SectionActionsTest, ArticlesThenProgramsLeavesScreenshotHidden)
{
    logic.Image5Click();
    view.visible[browsing::ViewElement::Image3] = true;
    logic.Image4Click();
    logic.Image5Click();
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image3));
}

TEST_F(SectionActionsTest, ProgramsCollapsesTheBrowser)
{
    logic.Image4Click();
    logic.Image5Click();
    EXPECT_EQ(view.browserLeft, browsing::layout::kBrowserCollapsed.left);
    EXPECT_EQ(view.browserTop, browsing::layout::kBrowserCollapsed.top);
    EXPECT_EQ(view.browserWidth, 0);
    EXPECT_EQ(view.browserHeight, 0);
}

TEST_F(SectionActionsTest, AboutNavigationFailureKeepsAboutShown)
{
    view.navigateFailure = "Unspecified error";
    EXPECT_EQ(ErrorOf([&] { logic.Image6Click(); }), "Unspecified error");
    EXPECT_EQ(logic.AboutShown, 0);
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::TreeView1));  // the steps before it stay done
}

TEST_F(SectionActionsTest, ArticlesNavigationFailureKeepsAboutShown)
{
    logic.Image6Click();
    view.navigateFailure = "Unspecified error";
    EXPECT_EQ(ErrorOf([&] { logic.Image4Click(); }), "Unspecified error");
    EXPECT_EQ(logic.AboutShown, 1);
    EXPECT_EQ(view.page, catalogue::kAboutAddress);
}

TEST_F(SectionActionsTest, ExitClosesTheWindowOnly)
{
    logic.Image1Click();
    EXPECT_EQ(view.calls, Calls{"close"});
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(SectionActionsTest, FormCloseFreesDataList)
{
    ASSERT_NE(logic.DataList, nullptr);
    logic.FormClose();
    EXPECT_EQ(logic.DataList, nullptr);
}

TEST_F(SectionActionsTest, WebLinkOpensTheAddressAsItIs)
{
    logic.Image7Click();
    EXPECT_EQ(shell.opened, Calls{kTestWebAddress});
    EXPECT_EQ(shell.kinds, std::vector<browsing::OpenTarget>{browsing::OpenTarget::WebAddress});
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(SectionActionsTest, PublisherAddressIsABuildSettingOfTheProgram)
{
    EXPECT_EQ(std::string(PUBLISHER_URL).rfind("http", 0), 0u) << PUBLISHER_URL;
}

}  // namespace
