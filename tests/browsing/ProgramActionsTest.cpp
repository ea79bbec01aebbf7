#include <gtest/gtest.h>

#include "LogicFixture.h"
#include "catalogue/Lookups.h"

namespace {

using Strings = std::vector<std::string>;

class ProgramActionsTest : public LogicTest {};

// The road of a typical visit: Programs, a category, a program, its
// screenshot, then its installer.
TEST_F(ProgramActionsTest, TypicalRoad)
{
    tmp.Write("\\coll\\data.txt", "Chess\r\nchess.bmp\r\nWord\r\nword.jpg\r\nend\r\n");
    tmp.Write("\\images\\chess.bmp", "bmp");
    tmp.Write("\\EpocList\\Games.txt", "Go\r\ngo.sis\r\nChess\r\nChess\\chess.sis\r\n");
    tmp.Write("\\Coll\\Chess\\chess.sis", "sis");
    form2.sizes["\\images\\chess.bmp"] = {320, 240};
    Start();

    logic.Image5Click();
    Choose("EPOC");
    EXPECT_TRUE(view.items.empty());
    Choose("Games");
    EXPECT_EQ(view.items, (Strings{"Go", "Chess"}));

    Click("Chess");
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image8));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_EQ(form2.caption, "Chess");
    EXPECT_EQ(form2.picture, "\\images\\chess.bmp");
    EXPECT_EQ(form2.clientWidth, 320);
    EXPECT_EQ(form2.clientHeight, 240);
    EXPECT_EQ(form2.modalCount, 0);

    // The window is placed before it shows.
    form2.calls.clear();
    logic.Image3Click();
    EXPECT_EQ(form2.calls, (Strings{"left 120", "top 70", "modal"}));

    logic.Image8Click();
    EXPECT_EQ(shell.opened, Strings{HostOf("\\Coll\\Chess\\chess.sis")});
    EXPECT_EQ(shell.kinds, std::vector<browsing::OpenTarget>{browsing::OpenTarget::Installer});
    EXPECT_EQ(shell.places, std::vector<browsing::TargetPlace>{browsing::TargetPlace::Disc});
}

TEST_F(ProgramActionsTest, ChoosingACategoryHidesButtonsAndFillsTheList)
{
    tmp.Write("\\EpocList\\Games.txt", "Go\ngo.sis\nChess\nchess.sis\nOrphan");
    Start();
    logic.OldSoftMode = 1;
    logic.TreeView1Changing("EPOC");
    view.ShowAll();
    logic.TreeView1Changing("Games");
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image8));
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_EQ(view.items, (Strings{"Go", "Chess", "Orphan"}));
    EXPECT_EQ(logic.OldSoftMode, 0);
    EXPECT_EQ(logic.CurrentPlatform, 1);
}

// Which list file a sequence of tree choices reads, and the state it leaves.
struct ChoiceCase {
    const char* label;
    Strings chosen;
    Strings names;
    int32_t platform;
    uint8_t oldSoft;
};

TEST_F(ProgramActionsTest, CategoryChoiceReadsTheListOfTheRootChosenLast)
{
    const ChoiceCase cases[] = {
        {"EpocGroup", {"EPOC", "Games"}, {"EpocGames"}, 1, 0},
        {"TrailingBlankIsPartOfTheName", {"EPOC", "Games "}, {"EpocGamesBlank"}, 1, 0},
        {"SlashActsAsSeparator", {"SIBO/Series3"}, {"Series3Root"}, 2, 0},
        {"OldSoftUnderSiena", {"SIBO/Siena", "Old Soft"}, {"SienaOld"}, 3, 1},
        {"LastRootCounts", {"EPOC", "SIBO/Siena", "Old Soft"}, {"SienaOld"}, 3, 1},
        {"NoRootReadsCurrentDirectory", {"Old Soft"}, {"NoPlatformOld"}, 0, 1},
        {"RootTextIsCaseSensitive", {"SIBO/Siena", "epoc", "Games"}, {"SienaGames"}, 3, 0},
        {"LeavingOldSoftClearsTheMode", {"EPOC", "Old Soft", "Games"}, {"EpocGames"}, 1, 0},
        {"MissingListGivesNoNames", {"EPOC", "Office"}, {}, 1, 0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.label);
        LogicWorld w;
        w.tmp.Write("\\EpocList\\Games.txt", "EpocGames\nx\n");
        w.tmp.Write("\\EpocList\\Games .txt", "EpocGamesBlank\nx\n");
        w.tmp.Write("\\EpocList\\Old Soft.txt", "EpocOld\nx\n");
        w.tmp.Write("\\Series3List\\SIBO\\Series3.txt", "Series3Root\nx\n");
        w.tmp.Write("\\SienaList\\Old Soft.txt", "SienaOld\nx\n");
        w.tmp.Write("\\SienaList\\Games.txt", "SienaGames\nx\n");
        w.tmp.Write("Old Soft.txt", "NoPlatformOld\nx\n");  // the current directory
        w.Start();
        for (const std::string& node : c.chosen)
            w.Choose(node);
        EXPECT_EQ(w.view.items, c.names);
        EXPECT_EQ(w.logic.CurrentPlatform, c.platform);
        EXPECT_EQ(w.logic.OldSoftMode, c.oldSoft);
    }
}

TEST_F(ProgramActionsTest, MissingGroupListEmptiesTheListAndHidesButtons)
{
    tmp.Write("\\EpocList\\Office.txt", "Word\nword.sis\n");
    Start();
    Choose("EPOC");
    Choose("Office");
    view.visible[browsing::ViewElement::Image3] = true;
    view.visible[browsing::ViewElement::Image8] = true;
    Choose("Games ");
    EXPECT_TRUE(view.items.empty());
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image8));
}

TEST_F(ProgramActionsTest, ProgramListedTwiceInstallsTheFirstPair)
{
    tmp.Write("\\EpocList\\Games.txt", "Chess\nchess1.sis\nChess\nchess2.sis\n");
    tmp.Write("\\Coll\\chess1.sis", "1");
    tmp.Write("\\Coll\\chess2.sis", "2");
    Start();
    Choose("EPOC");
    Choose("Games");
    EXPECT_EQ(view.items, (Strings{"Chess", "Chess"}));
    Click("Chess");
    logic.Image8Click();
    EXPECT_EQ(shell.opened, Strings{HostOf("\\Coll\\chess1.sis")});
}

TEST_F(ProgramActionsTest, EveryScreenshotOfTheNameIsLoadedAndTheLastStays)
{
    tmp.Write("\\coll\\data.txt", "Chess\na.bmp\nChess\nmissing.bmp\nGo\ngo.bmp\nChess\nb.jpg\nend\n");
    tmp.Write("\\images\\a.bmp", "a");
    tmp.Write("\\images\\go.bmp", "g");
    tmp.Write("\\images\\b.jpg", "b");
    tmp.Write("\\EpocList\\Games.txt", "Chess\nchess.sis\n");
    form2.sizes = {{"\\images\\a.bmp", {10, 20}}, {"\\images\\b.jpg", {30, 40}}};
    Start();
    Choose("EPOC");
    Choose("Games");
    Click("Chess");
    EXPECT_EQ(form2.Loads(), (Strings{"\\images\\a.bmp", "\\images\\b.jpg"}));
    EXPECT_EQ(form2.caption, "Chess");
    EXPECT_EQ(form2.picture, "\\images\\b.jpg");
    EXPECT_EQ(form2.clientWidth, 30);
    EXPECT_EQ(form2.clientHeight, 40);
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));
}

TEST_F(ProgramActionsTest, NoScreenshotLeavesButtonHiddenAndWindowUntouched)
{
    tmp.Write("\\coll\\data.txt", "Chess\nchess.bmp\nGo\nmissing.bmp\nend\n");
    tmp.Write("\\images\\chess.bmp", "x");
    tmp.Write("\\EpocList\\Games.txt", "Chess\nchess.sis\nGo\ngo.sis\n");
    form2.sizes["\\images\\chess.bmp"] = {1, 1};
    Start();
    Choose("EPOC");
    Choose("Games");
    view.visible[browsing::ViewElement::Image3] = true;
    Click("Go");
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image8));
    EXPECT_TRUE(form2.calls.empty());

    logic.ListBox1DblClick();
    EXPECT_EQ(form2.left, 120);
    EXPECT_EQ(form2.top, 70);
    EXPECT_EQ(form2.modalCount, 0);
}

TEST_F(ProgramActionsTest, DoubleClickOpensTheScreenshotWhenThereIsOne)
{
    tmp.Write("\\coll\\data.txt", "Chess\nchess.bmp\n\n");
    tmp.Write("\\images\\chess.bmp", "x");
    tmp.Write("\\EpocList\\Games.txt", "Chess\nchess.sis\n");
    form2.sizes["\\images\\chess.bmp"] = {5, 6};
    Start();
    Choose("EPOC");
    Choose("Games");
    Click("Chess");
    view.formLeft = 300;
    view.formTop = 200;
    form2.calls.clear();
    logic.ListBox1DblClick();
    EXPECT_EQ(form2.calls, (Strings{"left 300", "top 200", "modal"}));
}

// A picture that fails stops the scan where it is.
struct LoadFailureCase {
    const char* label;
    std::string failing;
    Strings loads;
    bool screenshotShown;
    std::string picture;
};

TEST_F(ProgramActionsTest, PictureFailureStopsTheScanAndKeepsThePreviousPicture)
{
    const LoadFailureCase cases[] = {
        {"FirstFails", "\\images\\a.jpg", {"\\images\\a.jpg"}, false, "initial.bmp"},
        {"SecondFails", "\\images\\b.jpg", {"\\images\\a.jpg", "\\images\\b.jpg"}, true, "\\images\\a.jpg"},
    };
    for (const LoadFailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        LogicWorld w;
        w.tmp.Write("\\coll\\data.txt", "Chess\na.jpg\nChess\nb.jpg\nChess\nc.jpg\nend\n");
        for (const char* image : {"\\images\\a.jpg", "\\images\\b.jpg", "\\images\\c.jpg"}) {
            w.tmp.Write(image, "x");
            w.form2.sizes[image] = {7, 8};
        }
        w.form2.failures[c.failing] = "JPEG error #53";
        w.tmp.Write("\\EpocList\\Games.txt", "Chess\nchess.sis\n");
        w.Start();
        w.Choose("EPOC");
        w.Choose("Games");
        w.view.visible[browsing::ViewElement::Image3] = true;  // left from an earlier program

        ASSERT_TRUE(w.view.Select("Chess"));
        EXPECT_EQ(ErrorOf([&] { w.logic.ListBox1Click(); }), "JPEG error #53");

        Strings loads;
        for (const std::string& call : w.form2.calls)
            if (call.rfind("load ", 0) == 0)
                loads.push_back(call.substr(5));
        EXPECT_EQ(loads, c.loads);
        EXPECT_EQ(w.form2.calls.back(), "load " + c.failing);
        EXPECT_EQ(w.form2.caption, "Chess");
        EXPECT_EQ(w.form2.picture, c.picture);
        EXPECT_EQ(w.view.IsVisible(browsing::ViewElement::Image3), c.screenshotShown);
        EXPECT_TRUE(w.view.IsVisible(browsing::ViewElement::Image8));
    }
}

// Where the installer of "App" is looked for, per platform.
struct InstallCase {
    const char* label;
    std::string root;
    std::string listDir;
    bool inSeries3;
    bool inColl;
    std::string expected;  // disc path opened, "" for none
};

TEST_F(ProgramActionsTest, InstallSearchOpensTheFirstExistingInstaller)
{
    const InstallCase cases[] = {
        {"Series3PrefersItsFolder", "SIBO/Series3", "\\Series3List\\", true, true, "\\Coll\\Series3\\app.opa"},
        {"Series3FallsBackToColl", "SIBO/Series3", "\\Series3List\\", false, true, "\\Coll\\app.opa"},
        {"Series3Neither", "SIBO/Series3", "\\Series3List\\", false, false, ""},
        {"EpocIgnoresSeries3", "EPOC", "\\EpocList\\", true, true, "\\Coll\\app.opa"},
        {"EpocNeverSearchesSeries3", "EPOC", "\\EpocList\\", true, false, ""},
        {"SienaIgnoresSeries3", "SIBO/Siena", "\\SienaList\\", true, true, "\\Coll\\app.opa"},
        {"SienaNeverSearchesSeries3", "SIBO/Siena", "\\SienaList\\", true, false, ""},
    };
    for (const InstallCase& c : cases) {
        SCOPED_TRACE(c.label);
        LogicWorld w;
        w.tmp.Write(c.listDir + "Apps.txt", "App\napp.opa\n");
        if (c.inSeries3)
            w.tmp.Write("\\Coll\\Series3\\app.opa", "s3");
        if (c.inColl)
            w.tmp.Write("\\Coll\\app.opa", "c");
        w.Start();
        w.Choose(c.root);
        w.Choose("Apps");
        w.Click("App");
        w.logic.Image8Click();
        if (c.expected.empty())
            EXPECT_TRUE(w.shell.opened.empty());
        else
            EXPECT_EQ(w.shell.opened, Strings{w.HostOf(c.expected)});
    }
}

TEST_F(ProgramActionsTest, InstallerThatIsAFolderIsNotOpened)
{
    tmp.Write("\\EpocList\\Apps.txt", "App\napp.opa\n");
    tmp.MakeDir("\\Coll\\app.opa");
    Start();
    Choose("EPOC");
    Choose("Apps");
    Click("App");
    logic.Image8Click();
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(ProgramActionsTest, InstallOfANameWithoutTargetFailsWithListIndex)
{
    tmp.Write("\\EpocList\\Games.txt", "Chess\nchess.sis\nGo\n");
    tmp.Write("\\Coll\\chess.sis", "x");
    Start();
    Choose("EPOC");
    Choose("Games");
    Click("Go");
    EXPECT_EQ(ErrorOf([&] { logic.Image8Click(); }), "List index out of bounds (3)");
    EXPECT_TRUE(shell.opened.empty());
}

// A disc does not change under a running shell, which lists each folder
// once; a list gone since says so when it is read again.
TEST_F(ProgramActionsTest, InstallAfterTheListVanishedCannotOpenIt)
{
    tmp.Write("\\EpocList\\Games.txt", "Chess\nchess.sis\n");
    Start();
    Choose("EPOC");
    Choose("Games");
    Click("Chess");
    std::filesystem::remove(tmp.Host("\\EpocList\\Games.txt"));
    EXPECT_EQ(ErrorOf([&] { logic.Image8Click(); }), "Cannot open file \\EpocList\\Games.txt");
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(ProgramActionsTest, NothingSelectedFailsLikeReadingItemMinusOne)
{
    tmp.Write("\\EpocList\\Games.txt", "Chess\nchess.sis\n");
    tmp.Write("\\Coll\\chess.sis", "x");
    Start();
    Choose("EPOC");
    Choose("Games");
    view.calls.clear();
    EXPECT_EQ(ErrorOf([&] { logic.ListBox1Click(); }), "List index out of bounds (-1)");
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(ErrorOf([&] { logic.Image8Click(); }), "List index out of bounds (-1)");
    EXPECT_TRUE(shell.opened.empty());
}

// Word chosen in a category beside lists that exist but that nobody can open,
// even as root; false when this host cannot make them.
bool ChooseWordBesideUnopenableLists(LogicWorld& w)
{
    w.tmp.Write("\\SienaList\\Office.txt", "Word\nword.sis\n");
    w.tmp.Write("\\Coll\\word.sis", "x");
    if (!w.tmp.MakeSocket("\\SienaList\\Old Soft.txt") || !w.tmp.MakeSocket("\\EpocList\\EPOC.txt"))
        return false;
    w.Start();
    w.Choose("SIBO/Siena");
    w.Choose("Office");
    w.Click("Word");
    w.view.visible[browsing::ViewElement::Image3] = true;
    w.view.calls.clear();
    return true;
}

TEST_F(ProgramActionsTest, UnopenableListChoosingReportsAfterButtonsAndModeButKeepsNames)
{
    if (!ChooseWordBesideUnopenableLists(*this))
        GTEST_SKIP() << "this host cannot make a socket file";
    EXPECT_EQ(ErrorOf([&] { logic.TreeView1Changing("Old Soft"); }), "Cannot open file \\SienaList\\Old Soft.txt");
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image8));
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_EQ(view.items, Strings{"Word"});
    EXPECT_EQ(logic.CurrentPlatform, 3);
    EXPECT_EQ(logic.OldSoftMode, 1);
}

TEST_F(ProgramActionsTest, UnopenableListChoosingARootUpdatesThePlatformBeforeTheError)
{
    if (!ChooseWordBesideUnopenableLists(*this))
        GTEST_SKIP() << "this host cannot make a socket file";
    EXPECT_EQ(ErrorOf([&] { logic.TreeView1Changing("EPOC"); }), "Cannot open file \\EpocList\\EPOC.txt");
    EXPECT_EQ(logic.CurrentPlatform, 1);
    EXPECT_EQ(view.items, Strings{"Word"});
}

TEST_F(ProgramActionsTest, UnopenableListInstallReportsAndOpensNothing)
{
    if (!ChooseWordBesideUnopenableLists(*this))
        GTEST_SKIP() << "this host cannot make a socket file";
    std::filesystem::remove(tmp.Host("\\SienaList\\Office.txt"));
    ASSERT_TRUE(tmp.MakeSocket("\\SienaList\\Office.txt"));
    EXPECT_EQ(ErrorOf([&] { logic.Image8Click(); }), "Cannot open file \\SienaList\\Office.txt");
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(ProgramActionsTest, CyrillicNameFindsScreenshotAndInstaller)
{
    const std::string name = "\xd8\xe0\xf5\xec\xe0\xf2\xfb";  // "Chess" in Russian, Windows-1251
    const std::string image = "\\images\\\xf8\xe0\xf5.bmp";
    tmp.Write("\\coll\\data.txt", name + "\r\n\xf8\xe0\xf5.bmp\r\nend\r\n");
    tmp.Write(image, "x");
    tmp.Write("\\EpocList\\Games.txt", "Go\r\ngo.sis\r\n" + name + "\r\n" + name + ".sis\r\n");
    tmp.Write("\\Coll\\" + name + ".sis", "x");
    form2.sizes[image] = {64, 48};
    Start();
    Choose("EPOC");
    Choose("Games");
    Click(name);

    EXPECT_EQ(form2.caption, name);
    EXPECT_EQ(form2.picture, image);
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));

    logic.Image8Click();
    ASSERT_EQ(shell.opened.size(), 1u);
    const std::string utf8 = "\xd0\xa8\xd0\xb0\xd1\x85\xd0\xbc\xd0\xb0\xd1\x82\xd1\x8b.sis";
    EXPECT_EQ(shell.opened[0], (tmp.Root() / "Coll" / utf8).string());
}

}  // namespace
