// Catalogue files beyond what any real disc holds: each is refused as a file
// that cannot be opened, at the action that reads it, and the shell carries
// on with the next action as if nothing had happened.
#include <gtest/gtest.h>

#include <string>

#include "LogicFixture.h"
#include "catalogue/TextFile.h"

namespace {

using Strings = std::vector<std::string>;

struct HostileFile {
    const char* what;
    std::string bytes;  // empty: a sparse file claiming gigabytes
};

void PrintTo(const HostileFile& c, std::ostream* os)
{
    *os << c.what;
}

class HostileDiscTest : public LogicTest, public ::testing::WithParamInterface<HostileFile> {
protected:
    // Puts the hostile file at a disc path.
    void Plant(const std::string& discPath)
    {
        if (GetParam().bytes.empty())
            TempDisc::MakeSparseAt(tmp.Host(discPath), 3ull * 1024 * 1024 * 1024);
        else
            tmp.Write(discPath, GetParam().bytes);
    }

    // A normal category that must keep working after the refusal.
    void WriteGoodCategory()
    {
        tmp.Write("\\SienaList\\Office.txt", "Word\r\nword.sis\r\n");
        tmp.Write("\\Coll\\word.sis", "x");
    }
};

TEST_P(HostileDiscTest, ScreenshotIndexIsReportedAtStartUpAndTheShellWorks)
{
    Plant("\\coll\\data.txt");
    WriteGoodCategory();
    EXPECT_EQ(ErrorOf([&] { logic.FormCreate(); }), "Cannot open file \\coll\\data.txt");
    ASSERT_NE(logic.DataList, nullptr);
    EXPECT_TRUE(logic.DataList->empty());

    Choose("SIBO/Siena");
    Choose("Office");
    EXPECT_EQ(view.items, Strings{"Word"});
    Click("Word");
    logic.Image8Click();
    EXPECT_EQ(shell.opened, Strings{HostOf("\\Coll\\word.sis")});
}

TEST_P(HostileDiscTest, CategoryListIsReportedWhenChosenAndAtInstall)
{
    Plant("\\SienaList\\Time.txt");
    WriteGoodCategory();
    Start();
    Choose("SIBO/Siena");
    Choose("Office");

    EXPECT_EQ(ErrorOf([&] { logic.TreeView1Changing("Time"); }), "Cannot open file \\SienaList\\Time.txt");
    EXPECT_EQ(view.items, Strings{"Word"});  // the previous names stay
    view.selectedNode = "Time";
    ASSERT_TRUE(view.Select("Word"));
    EXPECT_EQ(ErrorOf([&] { logic.Image8Click(); }), "Cannot open file \\SienaList\\Time.txt");
    EXPECT_TRUE(shell.opened.empty());

    Choose("Office");
    Click("Word");
    logic.Image8Click();
    EXPECT_EQ(shell.opened, Strings{HostOf("\\Coll\\word.sis")});
}

TEST_P(HostileDiscTest, OldSoftIndexIsReportedAtScreenshotAndInstall)
{
    Plant("\\Coll\\Old\\old.txt");
    tmp.Write("\\SienaList\\Old Soft.txt", "Chess\r\nx\r\n");
    WriteGoodCategory();
    Start();
    Choose("SIBO/Siena");
    Choose("Old Soft");
    ASSERT_TRUE(view.Select("Chess"));
    EXPECT_EQ(ErrorOf([&] { logic.ListBox1Click(); }), "Cannot open file \\Coll\\Old\\old.txt");
    EXPECT_EQ(ErrorOf([&] { logic.Image8Click(); }), "Cannot open file \\Coll\\Old\\old.txt");
    EXPECT_TRUE(shell.opened.empty());

    Choose("Office");
    Click("Word");
    logic.Image8Click();
    EXPECT_EQ(shell.opened, Strings{HostOf("\\Coll\\word.sis")});
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileDiscTest,
    ::testing::Values(HostileFile{"gigabytes", ""},
                      HostileFile{"one huge line", "Chess\r\n" + std::string(kMaxTextFileBytes - 16, 'x') + "\r\n"},
                      HostileFile{"a line too long", "Chess\r\n" + std::string(kMaxTextLineBytes + 1, 'x') + "\r\n"},
                      HostileFile{"too many lines", std::string(kMaxTextLines + 1, '\n')}),
    [](const ::testing::TestParamInfo<HostileFile>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
