// The program search with a shelf open, without a window: the other discs'
// programs found at once from the shelf's search, each result naming its
// disc, the window's own disc answered by its own index; a result on another
// disc handed to the shelf with its place, one on the window's disc chosen
// as ever; and the shelf's line.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LogicFixture.h"
#include "browsing/ProgramFinderLogic.h"
#include "browsing/ShelfLine.h"
#include "catalogue/ShelfSearch.h"

namespace {

using Strings = std::vector<std::string>;

// A disc of the shelf as its search knows it: one list of Card Games.
catalogue::DiscWalk CardGamesWalk(std::vector<std::string> names)
{
    catalogue::DiscWalk walk;
    catalogue::WalkList list;
    list.platform = 1;
    list.path = "\\EpocList\\Card Games.txt";
    list.nodeText = "Card Games";
    list.node = {0, 3, 2};
    for (std::string& name : names) {
        catalogue::WalkProgram program;
        program.name = std::move(name);
        program.installer = "\\Coll\\" + program.name + ".sis";
        list.programs.push_back(std::move(program));
    }
    walk.lists.push_back(std::move(list));
    return walk;
}

class ProgramFinderShelfTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        view.onChanging = [this](const std::string& nodeText) { logic.TreeView1Changing(nodeText); };
        tmp.Write("\\EpocList\\Card Games.txt", "Patience\r\npatience.sis\r\nChess\r\nchess.sis\r\n");
        for (const char* installer : {"patience.sis", "chess.sis"})
            tmp.Write(std::string("\\Coll\\") + installer, "installer");
        Start();

        auto search = std::make_shared<catalogue::ShelfSearch>();
        catalogue::InstallerNamesByPath named;
        named["\\Coll\\Go.sis"] = catalogue::InstallerNames{{{"Chess of Asia", true}}, {0x10005a03}};
        search->Add("/shelf/a.iso", "a.iso", CardGamesWalk({"Patience", "Chess"}), {});
        search->Add("/shelf/b.iso", "b.iso", CardGamesWalk({"Solitaire", "Go"}), named);
        shelf_ = std::move(search);
    }

    // The shelf as the window gives it, the window's disc on it as a.iso.
    void GiveShelf(std::optional<std::size_t> current = 0)
    {
        browsing::ShelfFinding finding;
        finding.search = shelf_;
        finding.current = current;
        finding.open = [this](std::size_t disc, const catalogue::SearchHit& hit) { opened.emplace_back(disc, hit); };
        finder.SetShelf(std::move(finding));
    }

    std::shared_ptr<const catalogue::ShelfSearch> shelf_;
    browsing::ProgramFinderLogic finder{view, logic};
    std::vector<std::pair<std::size_t, catalogue::SearchHit>> opened;
};

TEST_F(ProgramFinderShelfTest, WithoutItsIndexTheOtherDiscsAreFoundAtOnceEachNamingItsDisc)
{
    GiveShelf();
    EXPECT_TRUE(finder.HasShelf());
    finder.Search("chess");
    // a.iso is the window's: its own index, not yet built, answers for it.
    EXPECT_EQ(view.Shown(), (Strings{"Go \x97 EPOC / Games / Card Games (Chess of Asia) [b.iso]"}));
    ASSERT_EQ(finder.ResultCount(), 1u);
    EXPECT_EQ(finder.OtherDiscAt(0), std::optional<std::size_t>(1));
    // By UID too.
    finder.Search("0x10005A03");
    EXPECT_EQ(view.Shown(), (Strings{"Go \x97 EPOC / Games / Card Games (UID 0x10005a03) [b.iso]"}));
}

TEST_F(ProgramFinderShelfTest, TheWindowsDiscIsAnsweredByItsOwnIndexAndNamedToo)
{
    finder.SetIndex(browsing::BuildProgramSearch(disc));
    GiveShelf();
    finder.Search("chess");
    EXPECT_EQ(view.Shown(), (Strings{"Chess \x97 EPOC / Games / Card Games [a.iso]",
                                     "Go \x97 EPOC / Games / Card Games (Chess of Asia) [b.iso]"}));
    EXPECT_EQ(finder.OtherDiscAt(0), std::nullopt);
    EXPECT_EQ(finder.OtherDiscAt(1), std::optional<std::size_t>(1));
    EXPECT_EQ(finder.OtherDiscAt(2), std::nullopt);

    // A window whose disc is not on the shelf hears of every disc's, and
    // names none of its own.
    GiveShelf(std::nullopt);
    finder.Search("patience");
    EXPECT_EQ(view.Shown(),
              (Strings{"Patience \x97 EPOC / Games / Card Games", "Patience \x97 EPOC / Games / Card Games [a.iso]"}));
}

TEST_F(ProgramFinderShelfTest, AResultOnAnotherDiscGoesToTheShelfWithItsPlaceAndOneOnThisDiscIsChosenHere)
{
    finder.SetIndex(browsing::BuildProgramSearch(disc));
    GiveShelf();
    finder.Search("go");
    ASSERT_EQ(finder.ResultCount(), 1u);
    finder.ChooseOnOtherDisc(*finder.OtherDiscAt(0), *finder.ResultAt(0));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, 1u);
    EXPECT_EQ(opened[0].second.name, "Go");
    EXPECT_EQ(opened[0].second.node, (catalogue::TreePath{0, 3, 2}));
    EXPECT_EQ(opened[0].second.program, 1u);
    // The search is over in this window; nothing was chosen in it.
    EXPECT_FALSE(finder.ShowsResults());
    EXPECT_EQ(view.selectedItem, std::nullopt);

    finder.Search("chess");
    ASSERT_EQ(finder.OtherDiscAt(0), std::nullopt);
    finder.Choose(*finder.ResultAt(0));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(view.selectedItem, std::optional<std::string>("Chess"));
}

TEST(ShelfLineTest, TheLineSaysHowFarTheReadingIsThenTheDiscsAndThoseUnread)
{
    const struct {
        std::string line;
        std::string expected;
    } cases[] = {
        {browsing::ShelfReadingLine(0, 0, ""), "Полка: поиск дисков"},
        {browsing::ShelfReadingLine(2, 40, "disc03.iso"), "Полка: читается диск 3 из 40 — disc03.iso"},
        {browsing::ShelfReadingLine(40, 40, ""), "Полка: читается диск 40 из 40"},
        {browsing::ShelfReadLine(5, {}), "Полка: дисков 5, поиск по всем (Ctrl+F)"},
        {browsing::ShelfReadLine(5, {{"bad.iso", "cut short"}}),
         "Полка: дисков 5, поиск по всем (Ctrl+F); не прочитан 1: bad.iso — cut short"},
        {browsing::ShelfReadLine(0, {{"a.iso", "x"}, {"b/c.zip", "y"}}),
         "Полка: дисков 0, поиск по всем (Ctrl+F); не прочитаны 2: a.iso — x; b/c.zip — y"},
        {browsing::UnreadDiscsText({{"a.iso", "x"}, {"b/c.zip", "y"}}), "a.iso: x\nb/c.zip: y"},
        {browsing::UnreadDiscsText({}), ""},
        {browsing::ShelfFailedLine("No such file or directory"), "Полка не читается: No such file or directory"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, c.expected);
}

}  // namespace
