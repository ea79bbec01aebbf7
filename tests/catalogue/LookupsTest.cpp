/*
 * Checks the lookups that turn a disc's text files into screenshots, program names, install
 * targets and old-software folders. Small files are written to a temporary disc, a lookup runs on
 * it, and the paths or names it returns are compared. Category lists and screenshot data hold
 * pairs of lines, a name and then its target, so odd and even line counts matter throughout. The
 * old-software index keeps folder and name on one line instead. The cases also separate the quiet
 * outcomes, an empty list or nullopt, from those that raise ShellError with a fixed text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "support/TempDisc.h"
#include "catalogue/Lookups.h"
#include "base/ShellError.h"

namespace {

using namespace std::string_literals;

// The names a category's choice lists: the list read, then its names.
catalogue::Lines NamesOf(const disc::DiscRoot& disc, const std::string& listPath)
{
    return catalogue::ProgramNamesIn(catalogue::CategoryListLines(disc, listPath));
}

// A disc of the test's own, and the lookups read from it.
class LookupsTest : public ::testing::Test {
protected:
    // The data list is passed in as lines, so only the images themselves have to be on the disc.
    catalogue::Lines Find(const catalogue::Lines& dataList, const std::string& name) const
    {
        return catalogue::Screenshots(temp_.Disc(), dataList, name);
    }
    // Three outcomes are possible: a path when the name's target is a file, nullopt when the name
    // is listed but its target is no file, and a ShellError when the list runs out before a target
    // is read.
    std::optional<std::string> Install(int32_t platform, const std::string& list, const std::string& name) const
    {
        return catalogue::InstallTarget(temp_.Disc(), platform, list, name);
    }
    // The index of the list-index error, or -1 when none is raised.
    long long FailingIndex(const std::string& list, const std::string& name) const
    {
        try {
            Install(1, list, name);
        } catch (const base::ShellError& e) {
            // EXPECT is used here because ASSERT returns without a value, which a function
            // returning long long does not allow.
            const std::string message = e.what();
            const std::string prefix = "List index out of bounds (";
            EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
            EXPECT_EQ(message.back(), ')') << message;
            // stoll stops at the first character that is no digit, so the closing parenthesis may
            // stay: "3)" gives 3.
            return std::stoll(message.substr(prefix.size()));
        }
        return -1;
    }
    // Tests call this several times on one disc, so each call counts on the write replacing the
    // previous index rather than adding to it.
    catalogue::Lines Folders(const std::string& index, const std::string& name) const
    {
        TempDisc::WriteAt(temp_.Root() / "Coll/Old/old.txt", index);
        return catalogue::OldSoftFolders(temp_.Disc(), name);
    }
    // GoogleTest builds a new fixture object for each test, so each one starts with a TempDisc of
    // its own.
    TempDisc temp_;
};

TEST_F(LookupsTest, ListPathPlatformDirectories)
{
    EXPECT_EQ(catalogue::PlatformListDir(1), "\\EpocList\\");
    EXPECT_EQ(catalogue::PlatformListDir(2), "\\Series3List\\");
    EXPECT_EQ(catalogue::PlatformListDir(3), "\\SienaList\\");
    // Numbers outside 1 to 3 give an empty directory, not an error. The list path is then a bare
    // file name, as with "Games .txt" below.
    EXPECT_EQ(catalogue::PlatformListDir(0), "");
    EXPECT_EQ(catalogue::PlatformListDir(4), "");
    EXPECT_EQ(catalogue::PlatformListDir(-1), "");
    // The category text goes into the path unchanged: its trailing blank stays in front of ".txt",
    // and a slash stays a slash.
    EXPECT_EQ(catalogue::CategoryListPath(1, "Communications "), "\\EpocList\\Communications .txt");
    EXPECT_EQ(catalogue::CategoryListPath(2, "SIBO/Series3"), "\\Series3List\\SIBO/Series3.txt");
    EXPECT_EQ(catalogue::CategoryListPath(0, "Games "), "Games .txt");
}

// ---- Screenshots ----

struct ScreenshotCase {
    // Printed when the case fails, to tell which row of the table it was.
    const char* what;
    catalogue::Lines dataList;
    std::string name;
    catalogue::Lines expected;
};

TEST_F(LookupsTest, ScreenshotsScanEveryCompletePair)
{
    TempDisc::WriteAt(temp_.Root() / "images/a.png", "");
    TempDisc::WriteAt(temp_.Root() / "images/b.jpg", "");
    TempDisc::WriteAt(temp_.Root() / "images/c.bmp", "");
    // A folder with an image's name shows that being present is not enough; the target must be a
    // file.
    TempDisc::MakeDirAt(temp_.Root() / "images/folder.png");
    const ScreenshotCase cases[] = {
        {"final pair of 2N lines", {"X", "a.png", "Y", "b.jpg"}, "Y", {"\\images\\b.jpg"}},
        {"final pair of 2N+1 lines", {"X", "a.png", "Y", "b.jpg", ""}, "Y", {"\\images\\b.jpg"}},
        {"single pair", {"X", "a.png"}, "X", {"\\images\\a.png"}},
        {"name without target", {"X", "a.png", "Y"}, "Y", {}},
        {"first pair of three lines", {"X", "a.png", "Y"}, "X", {"\\images\\a.png"}},
        {"empty index", {}, "X", {}},
        {"duplicates both yield, in order",
         {"X", "a.png", "Z", "c.bmp", "X", "b.jpg"},
         "X",
         {"\\images\\a.png", "\\images\\b.jpg"}},
        {"missing image yields nothing", {"X", "gone.png"}, "X", {}},
        {"missing image beside a present one", {"X", "gone.png", "X", "c.bmp"}, "X", {"\\images\\c.bmp"}},
        {"a folder is no image", {"X", "folder.png"}, "X", {}},
        {"names compare case-sensitively", {"x", "a.png"}, "X", {}},
        {"names keep their blanks", {"X ", "a.png"}, "X", {}},
        {"targets are not names", {"a.png", "X"}, "X", {}},
        {"image found whatever its case, path as built", {"X", "A.PNG"}, "X", {"\\images\\A.PNG"}},
    };
    // The result is compared as a whole list, so order and duplicates count as well as content.
    for (const ScreenshotCase& c : cases) {
        EXPECT_EQ(Find(c.dataList, c.name), c.expected) << c.what;
    }
}

// ---- Program names ----

TEST_F(LookupsTest, ProgramNamesEvenLinesInOrder)
{
    // NamesOf takes its disc as an argument, so this test fills a local one and leaves the
    // fixture's unused.
    TempDisc temp;
    TempDisc::WriteAt(temp.Root() / "EpocList/Arcade Games.txt",
                      "One\r\none.sis\r\nTwo\r\ntwo.sis\r\nOne\r\nagain.sis\r\n");
    // Three lines: the last name has no target but is still listed. Screenshots, by contrast, drop
    // such a name.
    TempDisc::WriteAt(temp.Root() / "EpocList/Board Games.txt", "One\r\none.sis\r\nTrailing\r\n");
    TempDisc::WriteAt(temp.Root() / "EpocList/Empty.txt", "");
    const disc::DiscRoot disc = temp.Disc();
    EXPECT_EQ(NamesOf(disc, "\\EpocList\\Arcade Games.txt"), (catalogue::Lines{"One", "Two", "One"}));
    EXPECT_EQ(NamesOf(disc, "\\EpocList\\Board Games.txt"), (catalogue::Lines{"One", "Trailing"}));
    EXPECT_EQ(NamesOf(disc, "\\EpocList\\Empty.txt"), catalogue::Lines{});
}

// A list that is not there means a category without programs, so the result is empty and nothing
// is thrown.
TEST_F(LookupsTest, ProgramNamesMissingListGivesNoNames)
{
    TempDisc temp;
    // The file name has no blank before ".txt", while the first path looked up below has one. They
    // must not match, which shows that the blank is not trimmed away.
    TempDisc::WriteAt(temp.Root() / "EpocList/Communications.txt", "A\r\na.sis\r\n");
    TempDisc::MakeDirAt(temp.Root() / "EpocList/Games .txt");
    const disc::DiscRoot disc = temp.Disc();
    EXPECT_EQ(NamesOf(disc, catalogue::CategoryListPath(1, "Communications ")), catalogue::Lines{});
    EXPECT_EQ(NamesOf(disc, catalogue::CategoryListPath(1, "Games ")), catalogue::Lines{});  // a folder
    EXPECT_EQ(NamesOf(disc, "\\Nowhere\\x.txt"), catalogue::Lines{});
    // The same file is found once the blank is left out, so the empty result above came from the
    // name and not from the file.
    EXPECT_EQ(NamesOf(disc, catalogue::CategoryListPath(1, "Communications")), catalogue::Lines{"A"});
}

// A slash in the category text separates folders when the path is resolved, so "SIBO/Series3"
// reads Series3.txt inside the folder SIBO.
TEST_F(LookupsTest, ProgramNamesSlashInNodeTextIsAFolder)
{
    TempDisc temp;
    TempDisc::WriteAt(temp.Root() / "Series3List/SIBO/Series3.txt", "Root program\r\nr.app\r\n");
    EXPECT_EQ(NamesOf(temp.Disc(), catalogue::CategoryListPath(2, "SIBO/Series3")), catalogue::Lines{"Root program"});
}

// Platform 0 gives a path without a leading backslash, which is resolved from the disc's current
// directory. A file of the same name on the root holds other text, so the result shows which of
// the two was read.
TEST_F(LookupsTest, ProgramNamesNoPlatformReadsFromTheCurrentDir)
{
    TempDisc temp;
    TempDisc::WriteAt(temp.CurrentDir() / "Games .txt", "Here\r\nh.sis\r\n");
    TempDisc::WriteAt(temp.Root() / "Games .txt", "On the root\r\nr.sis\r\n");
    EXPECT_EQ(NamesOf(temp.Disc(), catalogue::CategoryListPath(0, "Games ")), catalogue::Lines{"Here"});
}

TEST_F(LookupsTest, ProgramNamesExistingButUnreadableListFails)
{
    // A named pipe, a link to nothing, a link to itself: each is there in its
    // folder, and none can be read.
    const std::vector<std::function<void(const std::filesystem::path&)>> makers = {
        [](const std::filesystem::path& at) { TempDisc::MakeFifoAt(at); },
        [](const std::filesystem::path& at) {
            // create_symlink does not make missing parent folders, so they have to exist first.
            std::filesystem::create_directories(at.parent_path());
            // The link's target is never created, so the entry is in its folder but opening it
            // fails.
            std::filesystem::create_symlink(at.parent_path() / "gone.txt", at);
        },
        [](const std::filesystem::path& at) {
            std::filesystem::create_directories(at.parent_path());
            // Following a link that points to itself never reaches a file, and the system reports
            // an error instead.
            std::filesystem::create_symlink(at, at);
        },
    };
    for (std::size_t i = 0; i < makers.size(); ++i) {
        SCOPED_TRACE(i);
        // Each maker creates the same path, so each needs an empty disc.
        TempDisc temp;
        makers[i](temp.Root() / "EpocList/Maps.txt");
        try {
            NamesOf(temp.Disc(), "\\EpocList\\Maps.txt");
            // FAIL records the failure and returns from the test; it throws no ShellError, so the
            // catch below does not hide it.
            FAIL() << "no error";
        } catch (const base::ShellError& e) {
            EXPECT_STREQ(e.what(), "Cannot open file \\EpocList\\Maps.txt");
        }
        // Installing reads the same list.
        EXPECT_THROW(catalogue::InstallTarget(temp.Disc(), 1, "\\EpocList\\Maps.txt", "A"), base::ShellError);
    }
}

// ---- Install target ----

TEST_F(LookupsTest, InstallListIndexErrorIndex)
{
    TempDisc::WriteAt(temp_.Root() / "EpocList/Even.txt", "A\r\na.sis\r\nB\r\nb.sis\r\n");
    TempDisc::WriteAt(temp_.Root() / "EpocList/Odd.txt", "A\r\na.sis\r\nB\r\n");
    TempDisc::WriteAt(temp_.Root() / "EpocList/One.txt", "A\r\n");
    TempDisc::WriteAt(temp_.Root() / "EpocList/Empty.txt", "");
    TempDisc::MakeDirAt(temp_.Root() / "EpocList/Folder.txt");
    struct Case {
        const char* list;
        const char* name;
        long long index;
    };
    const Case cases[] = {
        {"\\EpocList\\Even.txt", "Z", 5},     // Count + 1
        {"\\EpocList\\Odd.txt", "Z", 5},      // Count + 2
        {"\\EpocList\\Odd.txt", "B", 3},      // final name without target: Count
        {"\\EpocList\\Odd.txt", "a.sis", 5},  // targets are never names
        {"\\EpocList\\One.txt", "A", 1},     {"\\EpocList\\One.txt", "Z", 3},    {"\\EpocList\\Empty.txt", "A", 1},
        {"\\EpocList\\Missing.txt", "A", 1}, {"\\EpocList\\Folder.txt", "A", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FailingIndex(c.list, c.name), c.index) << c.list << " / " << c.name;
}

// FailingIndex only looks at the number; here the complete message is fixed, since callers can
// show it as it is.
TEST_F(LookupsTest, InstallListIndexErrorMessage)
{
    TempDisc::WriteAt(temp_.Root() / "EpocList/Odd.txt", "A\r\na.sis\r\nB\r\n");
    try {
        Install(1, "\\EpocList\\Odd.txt", "B");
        FAIL() << "no error";
    } catch (const base::ShellError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (3)");
    }
}

// Both targets exist on the disc, so only the order of the pairs decides, whereas Screenshots
// would return both.
TEST_F(LookupsTest, InstallFirstMatchingPairWins)
{
    TempDisc::WriteAt(temp_.Root() / "EpocList/Games.txt", "Chess\r\nfirst.sis\r\nChess\r\nsecond.sis\r\n");
    TempDisc::WriteAt(temp_.Root() / "Coll/first.sis", "");
    TempDisc::WriteAt(temp_.Root() / "Coll/second.sis", "");
    EXPECT_EQ(Install(1, "\\EpocList\\Games.txt", "Chess"), "\\Coll\\first.sis");
}

// A listed name whose target is missing, is a folder or is an empty line gives nullopt. That
// differs from a name not in the list, which raises the list-index error.
TEST_F(LookupsTest, InstallMissingOrFolderTargetOpensNothing)
{
    TempDisc::WriteAt(temp_.Root() / "EpocList/Games.txt", "Gone\r\ngone.sis\r\nFolder\r\nfolder.sis\r\nEmpty\r\n\r\n");
    TempDisc::MakeDirAt(temp_.Root() / "Coll/folder.sis");
    // Platform 2 looks in Coll/Series3 before Coll, so the folder is put in both places to cover
    // each step of its search.
    TempDisc::MakeDirAt(temp_.Root() / "Coll/Series3/folder.sis");
    // The list path stays the same for the four platforms: the number chooses where the target is
    // looked for, not which list is read.
    for (int32_t platform : {0, 1, 2, 3}) {
        for (const char* name : {"Gone", "Folder", "Empty"})
            EXPECT_EQ(Install(platform, "\\EpocList\\Games.txt", name), std::nullopt) << platform << name;
    }
}

TEST_F(LookupsTest, InstallSeries3IsSearchedFirstOnlyForSeries3)
{
    TempDisc::WriteAt(temp_.Root() / "Series3List/Games .txt",
                      "Both\r\nboth.sis\r\nS3\r\ns3.sis\r\nColl\r\ncoll.sis\r\n");
    // This target is in both folders, so the path returned tells which one was tried first.
    TempDisc::WriteAt(temp_.Root() / "Coll/Series3/both.sis", "");
    TempDisc::WriteAt(temp_.Root() / "Coll/both.sis", "");
    TempDisc::WriteAt(temp_.Root() / "Coll/Series3/s3.sis", "");
    TempDisc::WriteAt(temp_.Root() / "Coll/coll.sis", "");
    const std::string list = "\\Series3List\\Games .txt";
    struct Case {
        int32_t platform;
        const char* name;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {2, "Both", "\\Coll\\Series3\\both.sis"},
        {2, "S3", "\\Coll\\Series3\\s3.sis"},
        {2, "Coll", "\\Coll\\coll.sis"},
        {1, "Both", "\\Coll\\both.sis"},
        {1, "S3", std::nullopt},
        {1, "Coll", "\\Coll\\coll.sis"},
        {3, "Both", "\\Coll\\both.sis"},
        {3, "S3", std::nullopt},
        {0, "Both", "\\Coll\\both.sis"},
        {0, "S3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Install(c.platform, list, c.name), c.expected) << c.platform << " " << c.name;
}

// Files are found whatever their case, but the path returned keeps the spelling it was built with:
// "\Coll\" and then the target as the list writes it, not the names on the disc.
TEST_F(LookupsTest, InstallTargetsResolveWithoutRegardToCase)
{
    TempDisc::WriteAt(temp_.Root() / "sienalist/TIME.TXT", "Clock\r\nSub\\Clock.APP\r\n");
    TempDisc::WriteAt(temp_.Root() / "COLL/sub/clock.app", "");
    EXPECT_EQ(Install(3, "\\SienaList\\Time.txt", "Clock"), "\\Coll\\Sub\\Clock.APP");
}

// An unreadable list must show as a file error. Treated as empty, it would raise the list-index
// error instead and hide the cause.
TEST_F(LookupsTest, InstallExistingButUnreadableListFails)
{
    TempDisc::MakeFifoAt(temp_.Root() / "EpocList/Maps.txt");
    try {
        Install(1, "\\EpocList\\Maps.txt", "A");
        FAIL() << "no error";
    } catch (const base::ShellError& e) {
        EXPECT_STREQ(e.what(), "Cannot open file \\EpocList\\Maps.txt");
    }
}

// ---- Old software ----

TEST_F(LookupsTest, OldSoftFolderIsTheTextBeforeTheName)
{
    // For "Chess" the name is found at position 6 of the first line; the text before it, "0042"
    // and two blanks, is trimmed to "0042". What follows the name is ignored, so part of a title
    // matches too.
    const std::string index = "0042  Chess Deluxe\r\n0043 Go   by someone\r\n";
    EXPECT_EQ(Folders(index, "Chess Deluxe"), catalogue::Lines{"0042"});
    EXPECT_EQ(Folders(index, "Chess"), catalogue::Lines{"0042"});
    EXPECT_EQ(Folders(index, "Go"), catalogue::Lines{"0043"});
    EXPECT_EQ(Folders(index, "Checkers"), catalogue::Lines{});
    EXPECT_EQ(Folders(index, "chess"), catalogue::Lines{});  // case-sensitive
}

// Results keep the order of the index lines and are not sorted by folder, so 0002 comes before
// 0001.
TEST_F(LookupsTest, OldSoftEveryMatchingLineInOrder)
{
    const std::string index = "0002  Chess Deluxe\r\n0001 Chess\r\n0003 Go\r\n";
    EXPECT_EQ(Folders(index, "Chess"), (catalogue::Lines{"0002", "0001"}));
}

TEST_F(LookupsTest, OldSoftFirstOccurrenceCounts)
{
    // Taking the last occurrence would give "Go 12" here and "x ab" below.
    EXPECT_EQ(Folders("  Go 12 Go\r\n", "Go"), catalogue::Lines{""});
    EXPECT_EQ(Folders("x ab ab\r\n", "ab"), catalogue::Lines{"x"});
}

// An empty folder is still a match and is returned as an empty string. The paths built from it
// then have a doubled backslash or a bare ".jpg", and these results are fixed here too.
TEST_F(LookupsTest, OldSoftLineBeginningWithTheNameGivesAnEmptyFolder)
{
    const catalogue::Lines folders = Folders("Chess Deluxe\r\n", "Chess Deluxe");
    // This must be ASSERT, since the lines below read folders[0].
    ASSERT_EQ(folders, catalogue::Lines{""});
    EXPECT_EQ(catalogue::kOldSoftDir + folders[0] + "\\", "\\Coll\\Old\\\\");
    EXPECT_EQ(catalogue::kOldSoftScreenDir + folders[0] + ".jpg", "\\Coll\\Old\\screen\\.jpg");
}

TEST_F(LookupsTest, OldSoftTrimsBytesUpTo32Only)
{
    // Tab, \x01, \x1F and the blank are at or below 32 and go from both ends; \xA0 and \x7F in the
    // next cases stay. Where char is signed, \xA0 is negative, so the comparison with 32 has to be
    // unsigned or it would be trimmed.
    EXPECT_EQ(Folders("\t\x01 0042 \x1F\x20Name\r\n", "Name"), catalogue::Lines{"0042"});
    // The literal is split because a hex escape takes in each hex digit after it: "\xA00042" would
    // be read as one escape that is too large.
    EXPECT_EQ(Folders("\xA0"
                      "0042\xA0 Name\r\n",
                      "Name"),
              catalogue::Lines{"\xA0"
                               "0042\xA0"});
    EXPECT_EQ(Folders("\x7F"
                      "0042\x7F Name\r\n",
                      "Name"),
              catalogue::Lines{"\x7F"
                               "0042\x7F"});
    // Only the ends are trimmed; a blank inside the folder text stays.
    EXPECT_EQ(Folders("00 42  Name\r\n", "Name"), catalogue::Lines{"00 42"});
}

// string::find reports an empty text at position 0 of each line, so without a rule of its own an
// empty name would match them all.
TEST_F(LookupsTest, OldSoftEmptyNameMatchesNothing)
{
    EXPECT_EQ(Folders("0042  Chess\r\n\r\n", ""), catalogue::Lines{});
}

// The folder exists but old.txt does not. Unlike a missing category list, which gives no names, a
// missing index is an error.
TEST_F(LookupsTest, OldSoftMissingIndexFails)
{
    TempDisc::MakeDirAt(temp_.Root() / "Coll/Old");
    try {
        catalogue::OldSoftFolders(temp_.Disc(), "Chess");
        FAIL() << "no error";
    } catch (const base::ShellError& e) {
        EXPECT_STREQ(e.what(), "Cannot open file \\Coll\\Old\\old.txt");
    }
}

TEST_F(LookupsTest, OldSoftIndexFoundWhateverItsCase)
{
    TempDisc::WriteAt(temp_.Root() / "coll/OLD/Old.TXT", "0007 Reversi\r\n");
    EXPECT_EQ(catalogue::OldSoftFolders(temp_.Disc(), "Reversi"), catalogue::Lines{"0007"});
}

}  // namespace
