#include <gtest/gtest.h>

#include <filesystem>

#include "LogicFixture.h"
#include "catalogue/Lookups.h"

namespace {

using Strings = std::vector<std::string>;

class OldSoftTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        tmp.Write("\\coll\\data.txt", "Chess\nchess.bmp\nend\n");
        tmp.Write("\\images\\chess.bmp", "x");
        tmp.Write("\\SienaList\\Old Soft.txt", "Chess\nx\nChess Deluxe\ny\nGhost\nz\nNobody\nw\n");
        form2.sizes["\\images\\chess.bmp"] = {9, 9};
    }

    // The shell started on the disc, in Old Soft; with the old software's
    // index and two of its folders on the disc, or without them.
    void StartInOldSoft(bool withOldIndex)
    {
        if (withOldIndex) {
            tmp.Write("\\Coll\\Old\\old.txt", "0042  Chess Deluxe\r\n\t0043 \tChess  (1993)\r\nGhost  and more\r\n");
            tmp.MakeDir("\\Coll\\Old\\0042");
            tmp.MakeDir("\\Coll\\Old\\0043");
        }
        Start();
        Choose("SIBO/Siena");
        Choose("Old Soft");
    }

    // The folder a shell open must land in, whatever form the path takes.
    bool OpensFolder(const std::string& opened, const std::string& discFolder) const
    {
        std::error_code ec;
        return std::filesystem::equivalent(opened, tmp.Host(discFolder), ec);
    }
};

TEST_F(OldSoftTest, ChoosingWithoutIndexShowsScreenshotButtonThenFails)
{
    StartInOldSoft(false);
    ASSERT_TRUE(view.Select("Chess"));
    EXPECT_EQ(ErrorOf([&] { logic.ListBox1Click(); }), "Cannot open file \\Coll\\Old\\old.txt");
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image8));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_TRUE(form2.calls.empty());
}

TEST_F(OldSoftTest, InstallWithoutIndexFailsAndOpensNothing)
{
    StartInOldSoft(false);
    ASSERT_TRUE(view.Select("Chess"));
    EXPECT_EQ(ErrorOf([&] { logic.Image8Click(); }), "Cannot open file \\Coll\\Old\\old.txt");
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(OldSoftTest, EveryMatchingLineGivesAScreenshotInOrder)
{
    StartInOldSoft(true);
    form2.sizes["\\Coll\\Old\\screen\\0042.jpg"] = {100, 80};
    form2.sizes["\\Coll\\Old\\screen\\0043.jpg"] = {200, 150};
    Click("Chess");
    EXPECT_EQ(form2.Loads(), (Strings{"\\Coll\\Old\\screen\\0042.jpg", "\\Coll\\Old\\screen\\0043.jpg"}));
    EXPECT_EQ(form2.caption, "Chess");
    EXPECT_EQ(form2.clientWidth, 200);
    EXPECT_EQ(form2.clientHeight, 150);
    EXPECT_EQ(form2.picture, "\\Coll\\Old\\screen\\0043.jpg");
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image8));
}

TEST_F(OldSoftTest, InstallOpensEveryMatchingFolder)
{
    StartInOldSoft(true);
    ASSERT_TRUE(view.Select("Chess"));
    logic.Image8Click();
    ASSERT_EQ(shell.opened.size(), 2u);
    EXPECT_EQ(shell.opened[0], disc.HostPath("\\Coll\\Old\\0042\\").string());
    EXPECT_TRUE(OpensFolder(shell.opened[0], "\\Coll\\Old\\0042"));
    EXPECT_TRUE(OpensFolder(shell.opened[1], "\\Coll\\Old\\0043"));
    EXPECT_EQ(shell.kinds,
              (std::vector<browsing::OpenTarget>{browsing::OpenTarget::Folder, browsing::OpenTarget::Folder}));
    EXPECT_EQ(shell.places, std::vector<browsing::TargetPlace>(2, browsing::TargetPlace::Disc));
}

TEST_F(OldSoftTest, InstallUsesTheOldIndexNotTheCategoryList)
{
    StartInOldSoft(true);
    view.selectedNode.reset();  // the category list is never built
    ASSERT_TRUE(view.Select("Chess Deluxe"));
    logic.Image8Click();
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_TRUE(OpensFolder(shell.opened[0], "\\Coll\\Old\\0042"));
}

TEST_F(OldSoftTest, NameWithoutLineStillOffersTheScreenshotButton)
{
    StartInOldSoft(true);
    form2.sizes["\\Coll\\Old\\screen\\0042.jpg"] = {100, 80};
    form2.sizes["\\Coll\\Old\\screen\\0043.jpg"] = {200, 150};
    Click("Chess");  // loads something first
    form2.calls.clear();
    const std::string before = form2.picture;

    Click("Nobody");
    EXPECT_TRUE(form2.calls.empty());
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));

    logic.ListBox1DblClick();
    EXPECT_EQ(form2.modalCount, 1);
    EXPECT_EQ(form2.picture, before);
    EXPECT_EQ(form2.caption, "Chess");
}

TEST_F(OldSoftTest, MissingScreenshotKeepsPictureButShowsNewCaption)
{
    StartInOldSoft(true);
    EXPECT_EQ(ErrorOf([&] { Click("Chess Deluxe"); }), "Cannot open file \\Coll\\Old\\screen\\0042.jpg");
    EXPECT_EQ(form2.caption, "Chess Deluxe");
    EXPECT_EQ(form2.picture, "initial.bmp");
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));
}

TEST_F(OldSoftTest, LineStartingWithTheNameGivesAnEmptyFolder)
{
    StartInOldSoft(true);
    form2.sizes["\\Coll\\Old\\screen\\.jpg"] = {1, 2};
    Click("Ghost");
    EXPECT_EQ(form2.picture, "\\Coll\\Old\\screen\\.jpg");
    logic.Image8Click();
    EXPECT_EQ(shell.opened, Strings{disc.HostPath("\\Coll\\Old\\\\").string()});
    EXPECT_TRUE(OpensFolder(shell.opened[0], "\\Coll\\Old"));
}

TEST_F(OldSoftTest, ScreenshotIndexIsNotConsultedInOldSoft)
{
    StartInOldSoft(true);
    form2.sizes["\\Coll\\Old\\screen\\0043.jpg"] = {3, 4};
    form2.sizes["\\Coll\\Old\\screen\\0042.jpg"] = {3, 4};
    Click("Chess");
    for (const std::string& call : form2.calls)
        EXPECT_EQ(call.find("\\images\\"), std::string::npos) << call;
}

}  // namespace
