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

// The hostile files, each tried on a disc and a logic of its own.
const HostileFile kFiles[] = {
    {"gigabytes", ""},
    {"one huge line", "Chess\r\n" + std::string(catalogue::kMaxTextFileBytes - 16, 'x') + "\r\n"},
    {"a line too long", "Chess\r\n" + std::string(catalogue::kMaxTextLineBytes + 1, 'x') + "\r\n"},
    {"too many lines", std::string(catalogue::kMaxTextLines + 1, '\n')},
};

struct HostileWorld : LogicWorld {
    explicit HostileWorld(const HostileFile& file) : file_(file) {}

    // Puts the hostile file at a disc path.
    void Plant(const std::string& discPath)
    {
        if (file_.bytes.empty())
            TempDisc::MakeSparseAt(tmp.Host(discPath), 3ull * 1024 * 1024 * 1024);
        else
            tmp.Write(discPath, file_.bytes);
    }

    // A normal category that must keep working after the refusal.
    void WriteGoodCategory()
    {
        tmp.Write("\\SienaList\\Office.txt", "Word\r\nword.sis\r\n");
        tmp.Write("\\Coll\\word.sis", "x");
    }

    const HostileFile& file_;
};

TEST(HostileDiscTest, ScreenshotIndexIsReportedAtStartUpAndTheShellWorks)
{
    for (const HostileFile& file : kFiles) {
        SCOPED_TRACE(file.what);
        HostileWorld w(file);
        w.Plant("\\coll\\data.txt");
        w.WriteGoodCategory();
        EXPECT_EQ(ErrorOf([&] { w.logic.FormCreate(); }), "Cannot open file \\coll\\data.txt");
        ASSERT_NE(w.logic.DataList, nullptr);
        EXPECT_TRUE(w.logic.DataList->empty());

        w.Choose("SIBO/Siena");
        w.Choose("Office");
        EXPECT_EQ(w.view.items, Strings{"Word"});
        w.Click("Word");
        w.logic.Image8Click();
        EXPECT_EQ(w.shell.opened, Strings{w.HostOf("\\Coll\\word.sis")});
    }
}

TEST(HostileDiscTest, CategoryListIsReportedWhenChosenAndAtInstall)
{
    for (const HostileFile& file : kFiles) {
        SCOPED_TRACE(file.what);
        HostileWorld w(file);
        w.Plant("\\SienaList\\Time.txt");
        w.WriteGoodCategory();
        w.Start();
        w.Choose("SIBO/Siena");
        w.Choose("Office");

        EXPECT_EQ(ErrorOf([&] { w.logic.TreeView1Changing("Time"); }), "Cannot open file \\SienaList\\Time.txt");
        EXPECT_EQ(w.view.items, Strings{"Word"});  // the previous names stay
        w.view.selectedNode = "Time";
        ASSERT_TRUE(w.view.Select("Word"));
        EXPECT_EQ(ErrorOf([&] { w.logic.Image8Click(); }), "Cannot open file \\SienaList\\Time.txt");
        EXPECT_TRUE(w.shell.opened.empty());

        w.Choose("Office");
        w.Click("Word");
        w.logic.Image8Click();
        EXPECT_EQ(w.shell.opened, Strings{w.HostOf("\\Coll\\word.sis")});
    }
}

TEST(HostileDiscTest, OldSoftIndexIsReportedAtScreenshotAndInstall)
{
    for (const HostileFile& file : kFiles) {
        SCOPED_TRACE(file.what);
        HostileWorld w(file);
        w.Plant("\\Coll\\Old\\old.txt");
        w.tmp.Write("\\SienaList\\Old Soft.txt", "Chess\r\nx\r\n");
        w.WriteGoodCategory();
        w.Start();
        w.Choose("SIBO/Siena");
        w.Choose("Old Soft");
        ASSERT_TRUE(w.view.Select("Chess"));
        EXPECT_EQ(ErrorOf([&] { w.logic.ListBox1Click(); }), "Cannot open file \\Coll\\Old\\old.txt");
        EXPECT_EQ(ErrorOf([&] { w.logic.Image8Click(); }), "Cannot open file \\Coll\\Old\\old.txt");
        EXPECT_TRUE(w.shell.opened.empty());

        w.Choose("Office");
        w.Click("Word");
        w.logic.Image8Click();
        EXPECT_EQ(w.shell.opened, Strings{w.HostOf("\\Coll\\word.sis")});
    }
}

}  // namespace
