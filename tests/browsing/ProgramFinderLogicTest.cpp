// The program search without a window: what a part of a name lists, and how
// a chosen result drives the main view (the node, then the row, then the
// list's click) as the user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "LogicFixture.h"
#include "browsing/ProgramFinderLogic.h"
#include "base/Cp1251.h"
#include "disc/DiscFiles.h"
#include "disc/DiscFolder.h"
#include "catalogue/DiscWalk.h"
#include "catalogue/ProgramSearch.h"
#include "support/DiscImages.h"
#include "support/InstallerFiles.h"
#include "support/RecordingFiles.h"
#include "support/SearchHits.h"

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
        finder.SetIndex(browsing::BuildProgramSearch(disc));
    }

    // The results as the list shows them, and as the finder keeps them.
    Strings ShownResults() const
    {
        Strings texts;
        for (std::size_t row = 0; row < finder.ResultCount(); ++row)
            texts.push_back(browsing::ProgramFinderLogic::ResultText(*finder.ResultAt(row)));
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

    // Installers that say more than the list: Chess's in English, French
    // (Windows-1252) and Russian, shared by Series3's Grand Chess (and by the
    // second Chess, whose row installs the first's, as the list is read);
    // Alpha's in UTF-16; Patience's cut short; Meteor's no installer at all.
    void IndexWithInstallers()
    {
        installer_files::InstallerPlan chess;
        chess.uid = 0x10005a03;
        chess.languages = {kEnglish, kFrench, kRussian};
        chess.names = {"Chess",
                       "\xC9"
                       "checs",
                       base::Utf8ToCp1251("Шахматы")};
        tmp.Write("\\Coll\\chess1.sis", Bytes(installer_files::InstallerBytes(chess)));

        installer_files::InstallerPlan alpha;
        alpha.uid = 0x10005a04;
        alpha.release6 = true;
        alpha.unicode = true;
        alpha.languages = {kEnglish, kRussian};
        alpha.names = {Utf16(u"Alpha"), Utf16(u"Большие шахматы")};
        tmp.Write("\\Coll\\alpha.sis", Bytes(installer_files::InstallerBytes(alpha)));

        installer_files::InstallerPlan patience;
        patience.uid = 0x10005a05;
        patience.languages = {kEnglish, kRussian};
        patience.names = {"Solitaire", base::Utf8ToCp1251("Пасьянс")};
        installer_files::Bytes cut = installer_files::InstallerBytes(patience);
        cut.resize(40);
        tmp.Write("\\Coll\\patience.sis", Bytes(cut));

        tmp.Write("\\Series3List\\Arcade Games.txt",
                  "Meteor\r\nmeteor.sis\r\nChessboard\r\nboard.sis\r\nGrand Chess\r\nchess1.sis\r\n");
        finder.SetIndex(browsing::BuildProgramSearch(disc));
    }

    static constexpr uint16_t kEnglish = 0x01;
    static constexpr uint16_t kFrench = 0x02;
    static constexpr uint16_t kRussian = 0x10;

    static std::string Bytes(const installer_files::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
    static std::string Utf16(std::u16string_view text)
    {
        std::string bytes;
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    }

    // The list's texts, in UTF-8.
    Strings ShownUtf8() const
    {
        Strings texts;
        for (const std::string& text : view.Shown())
            texts.push_back(base::Cp1251ToUtf8(text));
        return texts;
    }

    browsing::ProgramFinderLogic finder{view, logic};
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
        const catalogue::SearchHit* hit = finder.ResultAt(c.result);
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
        EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image8));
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
    view.visible[browsing::ViewElement::Image2] = true;  // the title picture, as at start
    ASSERT_FALSE(view.IsVisible(browsing::ViewElement::TreeView1));
    finder.Search("meteor");
    finder.Choose(*finder.ResultAt(0));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::TreeView1));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::ListBox1));
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image2));
    EXPECT_EQ(view.selectedItem, "Meteor");
}

TEST_F(ProgramFinderLogicTest, AnEmptyFieldGivesTheListBackAsItWas)
{
    logic.Image5Click();
    view.SelectNode({0});
    view.SelectNode({0, 3, 2});
    Click("Patience");
    const Strings before = view.Shown();
    ASSERT_TRUE(view.IsVisible(browsing::ViewElement::Image8));

    finder.Search("met");
    EXPECT_EQ(view.Shown(), Strings{"Meteor \x97 SIBO/Series3 / Games / Arcade Games"});
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image8)) << "Install offered for no chosen result";
    EXPECT_FALSE(view.IsVisible(browsing::ViewElement::Image3));

    finder.Search("");
    EXPECT_FALSE(finder.ShowsResults());
    EXPECT_EQ(view.Shown(), before);
    EXPECT_EQ(view.selectedItem, "Patience");
    EXPECT_EQ(view.SelectedListRow(), 3u);
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::Image8));
    EXPECT_TRUE(view.IsVisible(browsing::ViewElement::ListBox1));
}

TEST_F(ProgramFinderLogicTest, WhatCannotBeInANameFindsNothingAndNoIndexShowsNothing)
{
    finder.Search("\xC3\xBC");  // ü: not in the disc's code page
    EXPECT_TRUE(finder.ShowsResults());
    EXPECT_EQ(finder.ResultCount(), 0u);
    EXPECT_TRUE(view.Shown().empty());

    browsing::ProgramFinderLogic unindexed{view, logic};
    view.calls.clear();
    unindexed.Search("chess");
    EXPECT_FALSE(unindexed.ShowsResults());
    EXPECT_TRUE(view.calls.empty());
}

// The index is read in the background once: a reading under way is not
// asked for again; one that fails is shown as the search's error, and the
// next search reads the disc again.
TEST_F(ProgramFinderLogicTest, TheIndexIsReadInTheBackgroundAndAFailedReadingIsShown)
{
    browsing::ProgramFinderLogic fresh{view, logic};
    int arrived = 0;
    const auto build = [&] { fresh.BuildIndex(worker, disc, [&] { ++arrived; }); };
    build();
    build();
    ASSERT_EQ(worker.jobs.size(), 1u);
    EXPECT_FALSE(fresh.IndexReady());

    EXPECT_EQ(test_support::ErrorOf<std::runtime_error>(
                  [&] { worker.Fail(0, std::make_exception_ptr(std::runtime_error("out of memory"))); }),
              "out of memory");
    EXPECT_FALSE(fresh.IndexReady());
    EXPECT_EQ(arrived, 0);

    build();
    ASSERT_EQ(worker.jobs.size(), 1u);
    worker.RunAll();
    EXPECT_TRUE(fresh.IndexReady());
    EXPECT_EQ(arrived, 1);
    build();
    EXPECT_TRUE(worker.jobs.empty()) << "the disc was read again";
    fresh.Search("chess");
    EXPECT_EQ(fresh.ResultCount(), 3u);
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

// Each installer read once: a result found by another of its names says
// which; one found by its list name reads as before.
TEST_F(ProgramFinderLogicTest, AProgramIsFoundByItsInstallersNamesAndUid)
{
    IndexWithInstallers();
    const std::string cards = " — EPOC / Games / Card Games";
    const std::string arcade = " — SIBO/Series3 / Games / Arcade Games";
    const Strings byRussian = {"Alpha" + cards + " (Большие шахматы)", "Chess" + cards + " (Шахматы)",
                               "Chess" + cards + " (Шахматы)", "Grand Chess" + arcade + " (Шахматы)"};
    const struct {
        const char* typed;
        Strings shown;
    } cases[] = {
        {"шахматы", byRussian},
        {"ШАХМ", byRussian},
        {"échecs",
         {"Chess" + cards + " (Echecs)", "Chess" + cards + " (Echecs)", "Grand Chess" + arcade + " (Echecs)"}},
        {"0x10005a03",
         {"Chess" + cards + " (UID 0x10005a03)", "Chess" + cards + " (UID 0x10005a03)",
          "Grand Chess" + arcade + " (UID 0x10005a03)"}},
        {"10005A04", {"Alpha" + cards + " (UID 0x10005a04)"}},
        {"chess", {"Chess" + cards, "Chess" + cards, "Chessboard" + arcade, "Grand Chess" + arcade}},
        {"patience", {"Patience" + cards}},
        {"пасьянс", {}},  // its installer is cut short
        {"solitaire", {}},
        {"0x10005a0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        finder.Search(c.typed);
        EXPECT_EQ(ShownUtf8(), c.shown);
        for (std::size_t row = 0; row < finder.ResultCount(); ++row)
            EXPECT_EQ(browsing::ProgramFinderLogic::ResultText(*finder.MatchAt(row)), view.Shown()[row]);
    }
}

// A result found by another name is chosen by its list name: its node, its
// row, and Install opens the installer that named it.
TEST_F(ProgramFinderLogicTest, AResultFoundByAnotherNameChoosesItsRowAndItsInstaller)
{
    IndexWithInstallers();
    const struct {
        const char* typed;
        std::size_t result;
        std::string category;
        std::size_t row;
        std::string program;
        std::string installer;
    } cases[] = {
        {"большие", 0, "Card Games", 0, "Alpha", "\\Coll\\alpha.sis"},
        {"шахматы", 1, "Card Games", 1, "Chess", "\\Coll\\chess1.sis"},
        {"шахматы", 2, "Card Games", 2, "Chess", "\\Coll\\chess1.sis"},
        {"шахматы", 3, "Arcade Games", 1, "Grand Chess", "\\Coll\\chess1.sis"},
        {"0X10005A04", 0, "Card Games", 0, "Alpha", "\\Coll\\alpha.sis"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" result ") + std::to_string(c.result));
        view.SelectNode({2});
        finder.Search(c.typed);
        ASSERT_NE(finder.ResultAt(c.result), nullptr);
        finder.Choose(*finder.ResultAt(c.result));
        EXPECT_EQ(view.selectedNode, c.category);
        EXPECT_EQ(view.SelectedListRow(), c.row);
        EXPECT_EQ(view.selectedItem, c.program);
        shell.opened.clear();
        logic.Image8Click();
        EXPECT_EQ(shell.opened, Strings{HostOf(c.installer)});
    }
}

// A zipped program is found by its installers' names and UIDs, as an
// installer of its own would be; one that is another's requisite by its UID.
TEST_F(ProgramFinderLogicTest, AnArchivesInstallersAreFoundByTheirNames)
{
    const auto sis = [](uint32_t uid, const std::string& name) {
        installer_files::InstallerPlan plan;
        plan.uid = uid;
        plan.names = {name};
        return Bytes(installer_files::InstallerBytes(plan));
    };
    const std::string tiles = sis(0x10007001, "Mahjong Tiles");
    const std::string extra = sis(0x10007002, "Mahjong Extra Sets");
    tmp.Write("\\EpocList\\Tile Games.txt", "Tile Pack\r\ntiles.zip\r\n");
    tmp.Write("\\Coll\\tiles.zip",
              disc_images::RawZip({{"tiles.sis", 0, 0, tiles, tiles}, {"extra.sis", 0, 0, extra, extra}}));
    // The disc as it is now: the fixture's has listed its folders already.
    const disc::DiscRoot now = tmp.Disc();
    const catalogue::InstallerNames names =
        browsing::InstallerNamesOf("\\Coll\\tiles.zip", now.File("\\Coll\\tiles.zip"));
    ASSERT_EQ(names.names.size(), 2u);
    EXPECT_EQ(names.names[1].text, "Mahjong Extra Sets");
    EXPECT_EQ(names.uids, (std::vector<uint32_t>{0x10007001, 0x10007002}));

    const std::unique_ptr<catalogue::ProgramSearch> index = browsing::BuildProgramSearch(now);
    for (const char* typed : {"extra sets", "0x10007002"}) {
        SCOPED_TRACE(typed);
        const std::vector<catalogue::SearchMatch> found = index->Matches(typed);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].hit->name, "Tile Pack");
    }
    ASSERT_EQ(index->WithUid(0x10007001).size(), 1u);
    EXPECT_EQ(index->WithUid(0x10007001)[0].hit->name, "Tile Pack");
}

// What an installer says, by language: names in the disc's code page stay
// as bytes, the others come decoded; anything damaged says nothing.
TEST_F(ProgramFinderLogicTest, InstallerNamesKeepTheDiscsBytesAndDecodeTheRest)
{
    IndexWithInstallers();
    const auto installerNamesOf = [&](const std::string& discPath) {
        return browsing::InstallerNamesOf(discPath, disc.File(discPath));
    };
    const catalogue::InstallerNames chess = installerNamesOf("\\Coll\\chess1.sis");
    ASSERT_EQ(chess.names.size(), 3u);
    EXPECT_EQ(chess.names[0].text, "Chess");
    EXPECT_EQ(chess.names[1].text, "Échecs");
    EXPECT_TRUE(chess.names[1].utf8);
    EXPECT_EQ(chess.names[2].text, base::Utf8ToCp1251("Шахматы"));
    EXPECT_FALSE(chess.names[2].utf8);
    EXPECT_EQ(chess.uids, std::vector<uint32_t>{0x10005a03u});

    const catalogue::InstallerNames big = installerNamesOf("\\Coll\\alpha.sis");
    ASSERT_EQ(big.names.size(), 2u);
    EXPECT_EQ(big.names[1].text, "Большие шахматы");
    EXPECT_TRUE(big.names[1].utf8);

    for (const char* broken : {"\\Coll\\patience.sis", "\\Coll\\meteor.sis", "\\Coll\\nowhere.sis", "\\Coll"}) {
        SCOPED_TRACE(broken);
        const catalogue::InstallerNames none = installerNamesOf(broken);
        EXPECT_TRUE(none.names.empty());
        EXPECT_TRUE(none.uids.empty());
    }
}

// Each installer file is read once, in the order the disc gives its files
// fastest, however many programs and disc paths name it.
TEST_F(ProgramFinderLogicTest, EveryInstallerIsReadOnceInTheDiscsOrder)
{
    IndexWithInstallers();
    // A second name for the first Chess's installer, in other letter case.
    tmp.Write("\\SienaList\\Board Games.txt", "Big Chess\r\nCHESS1.SIS\r\nAlpha Two\r\nalpha.sis\r\n");
    const auto files = std::make_shared<RecordingFiles>();
    files->places = {{"meteor.sis", 0}, {"alpha.sis", 1}, {"patience.sis", 2}, {"chess1.sis", 3}};
    const disc::DiscRoot recorded(tmp.Root(), tmp.CurrentDir(), files);
    const catalogue::DiscWalk walk = catalogue::WalkDisc(recorded);
    files->reads.clear();

    const catalogue::InstallerNamesByPath names = browsing::ReadInstallerNames(recorded, walk);

    EXPECT_EQ(files->reads, (Strings{"meteor.sis", "alpha.sis", "patience.sis", "chess1.sis"}));
    ASSERT_EQ(names.count("\\Coll\\CHESS1.SIS"), 1u);
    ASSERT_EQ(names.count("\\Coll\\chess1.sis"), 1u);
    ASSERT_EQ(names.at("\\Coll\\CHESS1.SIS").names.size(), 3u);
    EXPECT_EQ(names.at("\\Coll\\CHESS1.SIS").names[2].text, names.at("\\Coll\\chess1.sis").names[2].text);
    const catalogue::ProgramSearch search(walk, names);
    // Alpha, Chess twice, Grand Chess, Big Chess, Alpha Two.
    EXPECT_EQ(test_support::HitsFor(search, base::Utf8ToCp1251("шахматы")).size(), 6u);
}

}  // namespace
