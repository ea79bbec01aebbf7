// The card along the window's handlers: asked for after a program's click,
// read in the background, shown only while it is still for the choice, and
// hidden whenever the choice goes.
#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "LogicFixture.h"
#include "browsing/ProgramFinderLogic.h"
#include "support/InstallerFiles.h"
#include "support/RecordingFiles.h"

namespace {

using Strings = std::vector<std::string>;

std::string InstallerNamed(const std::string& name)
{
    installer_files::InstallerPlan plan;
    plan.names = {name};
    plan.files = {{0, 0, "a.app", "!:\\System\\Apps\\A\\a.app", {installer_files::Bytes(100, 1)}}};
    const installer_files::Bytes bytes = installer_files::InstallerBytes(plan);
    return std::string(bytes.begin(), bytes.end());
}

class CardActionsTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        view.onChanging = [this](const std::string& nodeText) { logic.TreeView1Changing(nodeText); };
        tmp.Write("\\coll\\data.txt", "Chess\r\nchess.bmp\r\n");
        tmp.Write("\\images\\chess.bmp", "bmp");
        form2.sizes["\\images\\chess.bmp"] = {32, 24};
        tmp.Write("\\EpocList\\Card Games.txt", "Chess\r\nchess.sis\r\nGo\r\ngo.sis\r\nLost\r\nlost.sis\r\n");
        tmp.Write("\\Coll\\chess.sis", InstallerNamed("Chess Master"));
        tmp.Write("\\Coll\\go.sis", InstallerNamed("Go Board"));
        tmp.Write("\\SienaList\\Old Soft.txt", "Calc\r\nx\r\n");
        tmp.Write("\\Coll\\Old\\old.txt", "0042 Calc\r\n");
        tmp.Write("\\Coll\\Old\\0042\\calc.opo", "1234");
        tmp.Write("\\Coll\\Old\\screen\\0042.jpg", "jpg");
        form2.sizes["\\Coll\\Old\\screen\\0042.jpg"] = {16, 16};
        Start();
        logic.Image5Click();
        Choose("EPOC");
        Choose("Card Games");
        worker.RunAll();
        view.cardCalls.clear();
    }

    // A program clicked and its card read.
    void ChooseAndRead(const std::string& name)
    {
        Click(name);
        worker.RunAll();
    }

    std::string ShownName() const { return view.card ? view.card->name : "(hidden)"; }
};

TEST_F(CardActionsTest, TheCardIsReadAfterTheClicksOwnWorkAndShownOnceRead)
{
    Click("Chess");
    // The click did its own work; the card, even when read beside it, shows only once its job runs.
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image8));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image3));
    EXPECT_EQ(form2.picture, "\\images\\chess.bmp");
    ASSERT_EQ(worker.jobs.size(), 1u);
    EXPECT_FALSE(view.card);

    worker.RunAll();
    ASSERT_TRUE(view.card);
    EXPECT_EQ(view.card->name, "Chess Master");
    EXPECT_EQ(view.card->status, "");
    EXPECT_EQ(view.cardCalls, (Strings{"hide card", "show card Chess Master"}));
}

TEST_F(CardActionsTest, AQuickSuccessionOfChoicesShowsOnlyTheLast)
{
    struct Case {
        const char* label;
        std::vector<std::size_t> order;  // the jobs' order of finishing, by choice
    };
    const Case cases[] = {
        {"in order", {0, 1, 2}},
        {"the last first", {2, 1, 0}},
        {"the first last", {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        view.cardCalls.clear();
        Click("Chess");
        Click("Go");
        Click("Lost");
        ASSERT_EQ(worker.jobs.size(), 3u);
        std::vector<FakeBackgroundWork::Job> jobs(worker.jobs.begin(), worker.jobs.end());
        worker.jobs.clear();
        for (std::size_t index : c.order) {
            jobs[index].work();
            jobs[index].done();
        }
        ASSERT_TRUE(view.card);
        EXPECT_EQ(view.card->name, "Lost");
        EXPECT_EQ(view.card->status, "Нет установщика");
        // No card of an earlier choice was ever shown.
        for (const std::string& call : view.cardCalls)
            EXPECT_TRUE(call == "hide card" || call == "show card Lost") << call;
    }
}

TEST_F(CardActionsTest, EveryChangeOfSectionOrListHidesTheCardAndDropsTheOneComing)
{
    browsing::ProgramFinderLogic finder{view, logic};
    finder.SetIndex(browsing::BuildProgramSearch(disc));
    struct Case {
        const char* label;
        std::function<void()> action;
    };
    const std::vector<Case> cases = {
        {"a category chosen", [&] { Choose("Card Games"); }},
        {"Articles", [&] { logic.Image4Click(); }},
        {"About", [&] { logic.Image6Click(); }},
        {"Programs again", [&] { logic.Image5Click(); }},
        {"search results", [&] { finder.Search("o"); }},
        {"a click with nothing selected",
         [&] {
             view.selectedItem.reset();
             ErrorOf([&] { logic.ListBox1Click(); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool pending : {false, true}) {
            SCOPED_TRACE(pending ? "with a card still coming" : "with the card shown");
            finder.RestoreList();
            logic.Image5Click();
            Choose("Card Games");
            Click("Chess");
            if (!pending)
                worker.RunAll();
            ASSERT_EQ(view.card.has_value(), !pending);

            c.action();
            EXPECT_FALSE(view.card);
            worker.RunAll();
            EXPECT_FALSE(view.card) << "a card came for a choice that is gone";
        }
    }
}

TEST_F(CardActionsTest, AnOldProgramsCardTellsOfItsFolder)
{
    Choose("SIBO/Siena");
    Choose("Old Soft");
    ChooseAndRead("Calc");
    ASSERT_TRUE(view.card);
    EXPECT_EQ(view.card->name, "Calc");
    EXPECT_EQ(view.card->lines, (Strings{"Размер: 4 Б", "Файлов: 1"}));
    EXPECT_EQ(view.card->status, "");
}

TEST_F(CardActionsTest, AScreenshotThatFailsStillBringsTheCard)
{
    form2.failures["\\images\\chess.bmp"] = "Bitmap image is not valid";
    EXPECT_EQ(ErrorOf([&] {
                  view.Select("Chess");
                  logic.ListBox1Click();
              }),
              "Bitmap image is not valid");
    worker.RunAll();
    ASSERT_TRUE(view.card);
    EXPECT_EQ(view.card->name, "Chess Master");
}

TEST_F(CardActionsTest, AChosenSearchResultBringsItsCardAndGivingTheListBackBringsItAgain)
{
    browsing::ProgramFinderLogic finder{view, logic};
    finder.SetIndex(browsing::BuildProgramSearch(disc));

    ChooseAndRead("Go");
    finder.Search("go");
    EXPECT_FALSE(view.card);
    finder.RestoreList();
    worker.RunAll();
    ASSERT_TRUE(view.card);
    EXPECT_EQ(view.card->name, "Go Board");

    finder.Search("chess");
    ASSERT_EQ(finder.ResultCount(), 1u);
    finder.Choose(*finder.ResultAt(0));
    worker.RunAll();
    ASSERT_TRUE(view.card);
    EXPECT_EQ(view.card->name, "Chess Master");
    EXPECT_EQ(view.selectedItem, "Chess");
}

TEST_F(CardActionsTest, WithoutAWorkerNoCardIsRead)
{
    logic.Worker = nullptr;
    Click("Chess");
    EXPECT_FALSE(view.card);
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image8));
}

// A card whose reading fails (only memory can run out there) is not
// dropped: the failure is shown as the click's own error would be, no card
// shows, and the next choice reads its card as ever.
TEST_F(CardActionsTest, ACardThatFailsToBeReadIsShownAsTheClicksError)
{
    Click("Chess");
    ASSERT_EQ(worker.jobs.size(), 1u);
    EXPECT_EQ(test_support::ErrorOf<std::bad_alloc>([&] { worker.Fail(0, std::make_exception_ptr(std::bad_alloc())); }),
              std::bad_alloc().what());
    EXPECT_FALSE(view.card);

    ChooseAndRead("Go");
    ASSERT_TRUE(view.card);
    EXPECT_EQ(view.card->name, "Go Board");
}

// The card takes the chosen program's installer from the list as choosing
// the category read it: a click reads no list (Install still reads it). In
// Old Soft the old software's index is read once a click, for the screenshot
// and the card alike.
TEST(CardReadsTest, AClickReadsNoListAndOldSoftsIndexOnce)
{
    const auto files = std::make_shared<RecordingFiles>();
    LogicWorld w(files);
    w.tmp.Write("\\EpocList\\Card Games.txt", "Chess\r\nchess.sis\r\nGo\r\ngo.sis\r\n");
    w.tmp.Write("\\Coll\\chess.sis", InstallerNamed("Chess Master"));
    w.tmp.Write("\\SienaList\\Old Soft.txt", "Calc\r\nx\r\n");
    w.tmp.Write("\\Coll\\Old\\old.txt", "0042 Calc\r\n");
    w.tmp.Write("\\Coll\\Old\\0042\\calc.opo", "1234");
    w.tmp.Write("\\Coll\\Old\\screen\\0042.jpg", "jpg");
    w.form2.sizes["\\Coll\\Old\\screen\\0042.jpg"] = {16, 16};
    w.Start();
    w.logic.Image5Click();
    w.Choose("EPOC");
    files->reads.clear();
    w.Choose("Card Games");
    EXPECT_EQ(files->ReadsOf("Card Games.txt"), 1);

    files->reads.clear();
    w.Click("Chess");
    w.worker.RunAll();
    ASSERT_TRUE(w.view.card);
    EXPECT_EQ(w.view.card->name, "Chess Master");
    EXPECT_EQ(files->ReadsOf("Card Games.txt"), 0) << "the card read the list again";
    EXPECT_EQ(files->ReadsOf("chess.sis"), 1);
    w.Click("Go");
    w.worker.RunAll();
    ASSERT_TRUE(w.view.card);
    EXPECT_EQ(w.view.card->status, "Нет установщика");
    EXPECT_EQ(files->ReadsOf("Card Games.txt"), 0) << "the card read the list again";

    files->reads.clear();
    w.logic.Image8Click();
    EXPECT_EQ(files->ReadsOf("Card Games.txt"), 1) << "Install reads the list";

    w.Choose("SIBO/Siena");
    w.Choose("Old Soft");
    files->reads.clear();
    w.Click("Calc");
    w.worker.RunAll();
    ASSERT_TRUE(w.view.card);
    EXPECT_EQ(w.view.card->lines, (Strings{"Размер: 4 Б", "Файлов: 1"}));
    EXPECT_EQ(w.form2.picture, "\\Coll\\Old\\screen\\0042.jpg");
    EXPECT_EQ(files->ReadsOf("old.txt"), 1) << "the index was read again for the card";
    EXPECT_EQ(files->ReadsOf("Old Soft.txt"), 0);

    // An index that cannot be read: the click says so, the card has no folder.
    std::filesystem::remove(w.tmp.Host("\\Coll\\Old\\old.txt"));
    ASSERT_TRUE(w.view.Select("Calc"));
    EXPECT_EQ(ErrorOf([&] { w.logic.ListBox1Click(); }), "Cannot open file \\Coll\\Old\\old.txt");
    w.worker.RunAll();
    ASSERT_TRUE(w.view.card);
    EXPECT_EQ(w.view.card->status, "Нет папки");
}

// A click reads its screenshot and its card's installer in their order on
// the disc, so that the drive's head moves on instead of seeking back; the
// card still shows in its turn, after the click's own work, and the
// installer is read once.
TEST(CardReadsTest, AClickReadsTheCardAndTheScreenshotInDiscOrder)
{
    struct Case {
        std::size_t installerPlace;
        std::size_t picturePlace;
        Strings firstReads;
    };
    for (const Case& c :
         {Case{1, 2, {"chess.sis", "\\images\\chess.bmp"}}, Case{2, 1, {"\\images\\chess.bmp", "chess.sis"}}}) {
        SCOPED_TRACE(c.installerPlace);
        const auto files = std::make_shared<RecordingFiles>();
        LogicWorld w(files);
        w.tmp.Write("\\coll\\data.txt", "Chess\r\nchess.bmp\r\n");
        w.tmp.Write("\\images\\chess.bmp", "bmp");
        w.form2.sizes["\\images\\chess.bmp"] = {32, 24};
        w.tmp.Write("\\EpocList\\Card Games.txt", "Chess\r\nchess.sis\r\n");
        w.tmp.Write("\\Coll\\chess.sis", InstallerNamed("Chess Master"));
        files->places = {{"chess.sis", c.installerPlace}, {"chess.bmp", c.picturePlace}};
        // The fake decoder reads nothing: the picture's read is recorded here.
        w.logic.DecodePicture = [fake = w.form2.Decoder(), files](const std::string& path) {
            files->reads.push_back(path);
            return fake(path);
        };
        w.Start();
        w.logic.Image5Click();
        w.Choose("EPOC");
        w.Choose("Card Games");
        w.worker.RunAll();

        files->reads.clear();
        w.Click("Chess");
        EXPECT_EQ(w.form2.picture, "\\images\\chess.bmp");
        ASSERT_EQ(w.worker.jobs.size(), 1u);
        EXPECT_FALSE(w.view.card) << "the card showed before its turn";
        w.worker.RunAll();
        ASSERT_TRUE(w.view.card);
        EXPECT_EQ(w.view.card->name, "Chess Master");

        Strings firstReads;
        for (const std::string& read : files->reads)
            if (firstReads.empty() || firstReads.back() != read)
                firstReads.push_back(read);
        EXPECT_EQ(firstReads, c.firstReads);
    }
}

}  // namespace
