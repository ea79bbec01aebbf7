#include <gtest/gtest.h>

#include <string>

#include "catalogue/CategoryTree.h"
#include "base/Cp1251.h"
#include "catalogue/DiscWalk.h"
#include "catalogue/Lookups.h"
#include "base/ShellError.h"
#include "support/BytesRead.h"
#include "support/DiscRoots.h"
#include "support/TempDisc.h"

namespace {

// What the shell's own lookups give for one program, read file by file.
void ExpectSameAsLookups(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk)
{
    const catalogue::Lines index =
        walk.indexError.empty() ? catalogue::LoadLines(disc, catalogue::kScreenshotIndexPath) : catalogue::Lines{};
    for (const catalogue::WalkList& list : walk.lists) {
        SCOPED_TRACE(base::Cp1251ToUtf8(list.path));
        if (!list.error.empty()) {
            EXPECT_THROW(catalogue::ProgramNamesIn(catalogue::CategoryListLines(disc, list.path)),
                         base::CannotOpenFile);
            continue;
        }
        catalogue::Lines names;
        for (const catalogue::WalkProgram& program : list.programs)
            names.push_back(program.name);
        EXPECT_EQ(names, catalogue::ProgramNamesIn(catalogue::CategoryListLines(disc, list.path)));
        for (const catalogue::WalkProgram& program : list.programs) {
            SCOPED_TRACE(base::Cp1251ToUtf8(program.name));
            if (list.oldSoft) {
                EXPECT_EQ(program.oldFolders, catalogue::OldSoftFolders(disc, program.name));
                continue;
            }
            EXPECT_EQ(program.screenshots, catalogue::Screenshots(disc, index, program.name));
            try {
                EXPECT_EQ(program.installer, catalogue::InstallTarget(disc, list.platform, list.path, program.name));
                EXPECT_EQ(program.installError, "");
            } catch (const base::ShellError& error) {
                EXPECT_EQ(program.installError, error.what());
                EXPECT_FALSE(program.installer);
            }
        }
    }
}

class DiscWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Duplicates, a name without a target, both Series3 folders, a
        // picture that is missing, an old program matching two lines.
        temp_.Write("\\EpocList\\Arcade Games.txt", "A\r\na.sis\r\nB\r\nb.sis\r\nA\r\nb.sis\r\nC\r\n");
        temp_.Write("\\Coll\\a.sis", "x");
        temp_.Write("\\Coll\\B.SIS", "x");
        temp_.Write("\\Series3List\\Finance.txt", "S\r\ns.app\r\nT\r\nt.app\r\nU\r\nu.app\r\n");
        temp_.Write("\\Coll\\Series3\\s.app", "x");
        temp_.Write("\\Coll\\s.app", "x");
        temp_.Write("\\Coll\\t.app", "x");
        temp_.Write("\\SienaList\\Internet.txt", "A\r\na.sis\r\n");
        temp_.Write("\\Coll\\data.txt", "A\r\na.bmp\r\nB\r\nmissing.bmp\r\nA\r\na2.jpg\r\nC\r\n");
        temp_.Write("\\images\\a.bmp", "");
        temp_.Write("\\images\\A2.JPG", "");
        temp_.Write("\\EpocList\\Old Soft.txt", "Chess\r\n\r\nChess Classic\r\n\r\nGo\r\n");
        temp_.Write("\\Coll\\Old\\old.txt", "0042  Chess Classic\r\n0043\tChess\r\n");
    }
    TempDisc temp_;
};

TEST_F(DiscWalkTest, AgreesWithTheLookupsOnTheSampleDisc)
{
    const disc::DiscRoot disc = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    EXPECT_EQ(walk.lists.size(), 21u);
    ExpectSameAsLookups(disc, walk);
}

TEST_F(DiscWalkTest, AgreesWithTheLookups)
{
    const disc::DiscRoot disc = temp_.Disc();
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    ASSERT_EQ(walk.lists.size(), 4u);
    ExpectSameAsLookups(disc, walk);

    const catalogue::WalkList& arcade = walk.lists[0];
    EXPECT_EQ(arcade.path, "\\EpocList\\Arcade Games.txt");
    ASSERT_EQ(arcade.programs.size(), 4u);
    EXPECT_EQ(arcade.programs[2].installer, "\\Coll\\a.sis");  // the first pair of a name counts
    EXPECT_EQ(arcade.programs[3].installError, "List index out of bounds (7)");
    EXPECT_EQ(arcade.programs[0].screenshots, (catalogue::Lines{"\\images\\a.bmp", "\\images\\a2.jpg"}));
    EXPECT_EQ(walk.indexImageExists, (std::vector<bool>{true, false, true}));
}

TEST_F(DiscWalkTest, FindsListsUnderEveryNodeThatReachesThem)
{
    const catalogue::DiscWalk walk = catalogue::WalkDisc(temp_.Disc());
    std::vector<std::string> paths;
    for (const catalogue::WalkList& list : walk.lists)
        paths.push_back(list.path);
    // Platform by platform; the old-software list comes in tree order.
    EXPECT_EQ(paths, (std::vector<std::string>{"\\EpocList\\Arcade Games.txt", "\\EpocList\\Old Soft.txt",
                                               "\\Series3List\\Finance.txt", "\\SienaList\\Internet.txt"}));
    const catalogue::WalkList& arcade = walk.lists[0];
    EXPECT_TRUE(arcade.underOwnRoot);
    EXPECT_EQ(arcade.nodeText, "Arcade Games");
    ASSERT_NE(catalogue::TreeNodeAt(arcade.node), nullptr);
    EXPECT_EQ(catalogue::TreeNodeAt(arcade.node)->text, "Arcade Games");
    EXPECT_EQ(arcade.node.front(), 0u);
    // Both EPOC and Series3 trees have "Arcade Games"; only EPOC's reads this folder's list.
    for (const catalogue::TreePath& node : arcade.nodes)
        EXPECT_EQ(catalogue::TreeNodeAt(node)->text, "Arcade Games");
    EXPECT_GE(arcade.nodes.size(), 2u);

    EXPECT_TRUE(walk.lists[1].oldSoft);
    // "Chess" is also part of the line of "Chess Classic".
    EXPECT_EQ(walk.lists[1].programs[0].oldFolders, (catalogue::Lines{"0042", "0043"}));
    EXPECT_EQ(walk.lists[1].programs[1].oldFolders, (catalogue::Lines{"0042"}));
    EXPECT_EQ(walk.lists[3].platform, 3);
    EXPECT_FALSE(walk.lists[3].underOwnRoot);  // "Internet" is an EPOC category
    EXPECT_EQ(catalogue::TreeNodeAt(walk.lists[3].node)->text, "Internet");
    EXPECT_EQ(walk.lists[3].node.front(), 0u);
}

TEST_F(DiscWalkTest, ReadsEveryFileOnce)
{
    std::uintmax_t total = 0;
    for (const char* file : {"EpocList/Arcade Games.txt", "Series3List/Finance.txt", "SienaList/Internet.txt",
                             "Coll/data.txt", "EpocList/Old Soft.txt", "Coll/Old/old.txt"})
        total += std::filesystem::file_size(temp_.Root() / file);
    const disc::DiscRoot disc = temp_.Disc();
    // Reading the kernel's count reads a few bytes itself.
    const auto counting = static_cast<long long>(test_support::BytesReadBy([] {}));
    const auto read = static_cast<long long>(test_support::BytesReadBy([&] { catalogue::WalkDisc(disc); }));
    // Less than the smallest file (10 bytes) either way.
    EXPECT_NEAR(read - counting, static_cast<long long>(total), 4);
}

TEST_F(DiscWalkTest, KeepsEveryErrorAndGoesOn)
{
    TempDisc::MakeFifoAt(temp_.Host("\\EpocList\\Maps.txt"));
    std::filesystem::remove(temp_.Host("\\Coll\\data.txt"));
    std::filesystem::remove(temp_.Host("\\Coll\\Old\\old.txt"));
    const catalogue::DiscWalk walk = catalogue::WalkDisc(temp_.Disc());
    EXPECT_EQ(walk.indexError, "Cannot open file \\coll\\data.txt");
    EXPECT_TRUE(walk.oldIndexRead);
    EXPECT_EQ(walk.oldIndexError, "Cannot open file \\Coll\\Old\\old.txt");
    ASSERT_EQ(walk.lists.size(), 5u);
    EXPECT_EQ(walk.lists[1].path, "\\EpocList\\Maps.txt");
    EXPECT_EQ(walk.lists[1].error, "Cannot open file \\EpocList\\Maps.txt");
    EXPECT_TRUE(walk.lists[1].programs.empty());
    EXPECT_EQ(walk.lists[0].programs.size(), 4u);
    EXPECT_TRUE(walk.lists[0].programs[0].screenshots.empty());
}

TEST_F(DiscWalkTest, ListThatLinksToNothingIsAnError)
{
    const std::filesystem::path list = temp_.Host("\\EpocList\\Maps.txt");
    std::filesystem::remove(list);
    std::filesystem::create_symlink(list.parent_path() / "gone.txt", list);
    const catalogue::DiscWalk walk = catalogue::WalkDisc(temp_.Disc());
    ASSERT_EQ(walk.lists.size(), 5u);
    EXPECT_EQ(walk.lists[1].path, "\\EpocList\\Maps.txt");
    EXPECT_EQ(walk.lists[1].error, "Cannot open file \\EpocList\\Maps.txt");
    ExpectSameAsLookups(temp_.Disc(), walk);
}

TEST_F(DiscWalkTest, EmptyDiscHasNoLists)
{
    TempDisc temp;
    const catalogue::DiscWalk walk = catalogue::WalkDisc(temp.Disc());
    EXPECT_TRUE(walk.lists.empty());
    EXPECT_FALSE(walk.oldIndexRead);
    EXPECT_EQ(walk.indexError, "Cannot open file \\coll\\data.txt");
}

TEST_F(DiscWalkTest, TreeNodeAtOutOfRangeIsNull)
{
    EXPECT_EQ(catalogue::TreeNodeAt({0, 999}), nullptr);
    EXPECT_EQ(catalogue::TreeNodeAt({3}), nullptr);
    EXPECT_EQ(catalogue::TreeNodeAt({}), nullptr);
    EXPECT_EQ(catalogue::TreeNodeAt({1})->text, "SIBO/Series3");
}

}  // namespace
