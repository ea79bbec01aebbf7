#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/CategoryTree.h"

namespace {

// The whole tree in pre-order, one node per entry: level digit, then the text.
// Written out by hand; trailing blanks are part of the texts.
const std::vector<std::string> kExpected = {
    "0EPOC",
    "1Communications ",
    "2Communications",
    "2Desktop Connectivity",
    "2Internet",
    "2SMS Messaging",
    "2Synchronisation Software",
    "1Database ",
    "2Database Applications",
    "2PowerBase Files",
    "1File ",
    "2Compression Utilities",
    "2File Managers",
    "2File Utilities",
    "2File Viewers",
    "1Games ",
    "2Arcade Games",
    "2Board Games",
    "2Card Games",
    "2Dice Games",
    "2Miscellaneous Games",
    "2Tile Games",
    "2Word Games",
    "1Graphics/Drawing ",
    "2Drawing Tools",
    "2Graphics Viewers",
    "1Lifestyle ",
    "2Flight Planning & Logs",
    "2General Travel Applications",
    "2Maps",
    "2Route Planners",
    "1PIMs ",
    "2Agenda Tools",
    "2Contacts Tools",
    "2Jotters & Note Takers",
    "2Notepad Deluxe Applications",
    "2PIM Managers",
    "1Productivity ",
    "2Banking Applications",
    "2Calculators",
    "2Conversion",
    "2Dictionaries",
    "2Finance & Investment",
    "2Time",
    "2Voice Notes",
    "1Programming ",
    "2HTML Tools",
    "2Programming",
    "1Specialist ",
    "2Audio Tools",
    "2Emulators",
    "2Medical",
    "2Miscellaneous",
    "2Science & Engineering",
    "2Security",
    "2Sound Files",
    "2Teaching Aids",
    "2Wallpapers",
    "1Travel ",
    "2General Travel Applications",
    "2Maps",
    "2Route Planners",
    "1Utilities ",
    "2Backlight Utilities",
    "2Backup Tools",
    "2Battery Monitors",
    "2EPOC Patches",
    "2General Utilities",
    "2Handwriting Recognition",
    "2Macros",
    "2Other Files",
    "2Power On",
    "2Search Utilities",
    "1Old Soft",
    "0SIBO/Series3",
    "1Games ",
    "2Arcade Games",
    "2Board Games",
    "2Card Games",
    "2Dice Games",
    "2Miscellaneous Games",
    "2Tile Games",
    "2Word Games",
    "1File Managers",
    "2Compression",
    "2File Utilities",
    "1Graphics ",
    "2Drawing",
    "1Productivity ",
    "2Database",
    "2Conversion",
    "2Finance",
    "2Programming",
    "2Time",
    "2Travel",
    "1Utilities ",
    "2Audio",
    "2Communications",
    "2General Utilities",
    "2Miscellaneous",
    "2Power On",
    "2Reference",
    "0SIBO/Siena",
    "1Games ",
    "2Arcade Games",
    "2Board Games",
    "2Card Games",
    "2Miscellaneous Games",
    "2Tile Games",
    "2Word Games",
    "1File Managers  ",
    "2Compression",
    "2File Utilities",
    "1Graphics",
    "2Drawing",
    "1Productivity ",
    "2Database",
    "2Conversion",
    "2Finance",
    "2Time",
    "2Travel",
    "1Utilities ",
    "2Communications",
    "2General",
    "2Miscellaneous",
    "2Power On",
    "2Reference",
};

void Flatten(const catalogue::CategoryNode& node, int level, std::vector<std::string>& out)
{
    out.push_back(std::to_string(level) + node.text);
    for (const catalogue::CategoryNode& child : node.children)
        Flatten(child, level + 1, out);
}

TEST(CategoryTreeTest, MatchesTheFixedTreeTextForTextInOrder)
{
    std::vector<std::string> actual;
    for (const catalogue::CategoryNode& root : catalogue::CategoryTree())
        Flatten(root, 0, actual);
    ASSERT_EQ(kExpected.size(), 127u);
    EXPECT_EQ(actual.size(), 127u);
    const std::size_t common = std::min(actual.size(), kExpected.size());
    for (std::size_t i = 0; i < common; ++i)
        EXPECT_EQ(actual[i], kExpected[i]) << "node " << i;
}

TEST(CategoryTreeTest, ShapeOfTheRoots)
{
    const auto& tree = catalogue::CategoryTree();
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].children.size(), 13u);
    EXPECT_EQ(tree[1].children.size(), 5u);
    EXPECT_EQ(tree[2].children.size(), 5u);
    // Nothing below a category.
    for (const catalogue::CategoryNode& root : tree)
        for (const catalogue::CategoryNode& group : root.children)
            for (const catalogue::CategoryNode& category : group.children)
                EXPECT_TRUE(category.children.empty()) << category.text;
    EXPECT_EQ(tree[0].children.back().text, "Old Soft");
    EXPECT_TRUE(tree[0].children.back().children.empty());
}

TEST(CategoryTreeTest, PlatformOfRootTexts)
{
    EXPECT_EQ(catalogue::PlatformOfNodeText("EPOC"), 1);
    EXPECT_EQ(catalogue::PlatformOfNodeText("SIBO/Series3"), 2);
    EXPECT_EQ(catalogue::PlatformOfNodeText("SIBO/Siena"), 3);
    for (const std::string text : {"epoc", "EPOC ", "SIBO", "Series3", "sibo/siena", "Games ", "Old Soft", ""})
        EXPECT_EQ(catalogue::PlatformOfNodeText(text), std::nullopt) << '"' << text << '"';
    for (const catalogue::CategoryNode& root : catalogue::CategoryTree())
        EXPECT_TRUE(catalogue::PlatformOfNodeText(root.text).has_value()) << root.text;
}

TEST(CategoryTreeTest, OldSoftText)
{
    EXPECT_TRUE(catalogue::IsOldSoftNodeText("Old Soft"));
    for (const std::string text : {"Old Soft ", "old soft", "OldSoft", "EPOC", ""})
        EXPECT_FALSE(catalogue::IsOldSoftNodeText(text)) << '"' << text << '"';
}

}  // namespace
