#include <gtest/gtest.h>

#include "support/DiscRoots.h"
#include "support/TempDisc.h"
#include "disc/DiscRoot.h"
#include "catalogue/TextFile.h"

namespace fs = std::filesystem;

namespace {

// Cyrillic names in Windows-1251, as the catalogue files hold them.
const std::string kProgrammaUpper = "\xCF\xD0\xCE\xC3\xD0\xC0\xCC\xCC\xC0";  // ПРОГРАММА
const std::string kYozhUpper = "\xA8\xC6";                                   // ЁЖ
const std::string kShUpper = "\xD8";                                         // Ш

TEST(DiscRootTest, RootedPathsUseTheRootAndRelativeOnesTheCurrentDir)
{
    TempDisc temp;
    TempDisc::WriteAt(temp.Root() / "x.txt", "root");
    TempDisc::WriteAt(temp.CurrentDir() / "x.txt", "current");
    const disc::DiscRoot disc = temp.Disc();
    EXPECT_EQ(catalogue::LoadLines(disc, "\\x.txt"), catalogue::Lines{"root"});
    EXPECT_EQ(catalogue::LoadLines(disc, "/x.txt"), catalogue::Lines{"root"});
    EXPECT_EQ(catalogue::LoadLines(disc, "x.txt"), catalogue::Lines{"current"});
}

TEST(DiscRootTest, BothSlashesSeparate)
{
    TempDisc temp;
    const auto host = TempDisc::WriteAt(temp.Root() / "Series3List/SIBO/Series3.txt", "a");
    const disc::DiscRoot disc = temp.Disc();
    EXPECT_TRUE(fs::equivalent(disc.HostPath("\\Series3List\\SIBO/Series3.txt"), host));
    EXPECT_TRUE(fs::equivalent(disc.HostPath("/Series3List/SIBO\\Series3.txt"), host));
    EXPECT_TRUE(disc.FileExists("\\Series3List\\SIBO/Series3.txt"));
}

struct CaseResolution {
    const char* what;
    std::string hostName;  // UTF-8, as on the host
    std::string discName;  // Windows-1251, as the shell builds it
    bool resolves;
};

const CaseResolution kCaseResolutions[] = {
    CaseResolution{"exact", "data.txt", "data.txt", true},
    CaseResolution{"upper Latin", "data.txt", "DATA.TXT", true},
    CaseResolution{"mixed Latin", "Data.Txt", "dATA.tXT", true},
    CaseResolution{"upper Cyrillic against lower host name", "программа.txt", kProgrammaUpper + ".txt", true},
    CaseResolution{"lower Cyrillic against upper host name", "ПРОГРАММА.txt",
                   "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0.txt", true},
    CaseResolution{"Yo outside the main block", "ёж", kYozhUpper, true},
    CaseResolution{"Ukrainian letters", "ґії", "\xA5\xB2\xAF", true},
    CaseResolution{"different Cyrillic letter", "щ", kShUpper, false},
    CaseResolution{"trailing blank is significant", "Games .txt", "games.txt", false},
    CaseResolution{"missing trailing blank is significant", "Games.txt", "GAMES .txt", false},
    CaseResolution{"question mark does not match an unmappable letter", "a\u2603", "A?", false},
};

TEST(DiscRootTest, MatchesWithoutRegardToLetterCase)
{
    for (const CaseResolution& c : kCaseResolutions) {
        SCOPED_TRACE(c.what);
        TempDisc temp;
        const auto host = TempDisc::WriteAt(temp.Root() / "Coll" / c.hostName, "found");
        const disc::DiscRoot disc = temp.Disc();
        const std::string discPath = "\\coll\\" + c.discName;
        EXPECT_EQ(disc.FileExists(discPath), c.resolves) << c.what;
        if (c.resolves) {
            EXPECT_EQ(disc.HostPath(discPath), host) << c.what;
        }
    }
}

TEST(DiscRootTest, EveryComponentResolvesWithoutRegardToCase)
{
    TempDisc temp;
    const auto host = TempDisc::WriteAt(temp.Root() / "Coll/Series3/Игры/Game.SIS", "x");
    const disc::DiscRoot disc = temp.Disc();
    EXPECT_EQ(disc.HostPath("\\COLL\\series3\\\xC8\xC3\xD0\xDB\\game.sis"), host);
}

TEST(DiscRootTest, ExactMatchIsPreferred)
{
    TempDisc temp;
    TempDisc::WriteAt(temp.Root() / "Coll/Data.txt", "upper");
    TempDisc::WriteAt(temp.Root() / "Coll/data.txt", "lower");
    TempDisc::WriteAt(temp.Root() / "coll/data.txt", "other folder");
    const disc::DiscRoot disc = temp.Disc();
    EXPECT_EQ(catalogue::LoadLines(disc, "\\Coll\\Data.txt"), catalogue::Lines{"upper"});
    EXPECT_EQ(catalogue::LoadLines(disc, "\\Coll\\data.txt"), catalogue::Lines{"lower"});
    EXPECT_EQ(catalogue::LoadLines(disc, "\\coll\\data.txt"), catalogue::Lines{"other folder"});
}

TEST(DiscRootTest, UnmatchedComponentsAreKeptAsWritten)
{
    TempDisc temp;
    TempDisc::MakeDirAt(temp.Root() / "Coll");
    const disc::DiscRoot disc = temp.Disc();
    EXPECT_EQ(disc.HostPath("\\coll\\Missing\\" + kProgrammaUpper + ".txt"),
              temp.Root() / "Coll" / "Missing" / "ПРОГРАММА.txt");
    EXPECT_EQ(disc.HostPath("Nowhere\\Games .txt"), temp.CurrentDir() / "Nowhere" / "Games .txt");
    EXPECT_FALSE(disc.FileExists("\\coll\\Missing\\x.txt"));
}

TEST(DiscRootTest, DotDotNeverClimbsAboveTheRoot)
{
    TempDisc temp;
    TempDisc::WriteAt(temp.Base() / "secret.txt", "outside");
    TempDisc::WriteAt(temp.Root() / "secret.txt", "inside");
    TempDisc::WriteAt(temp.Root() / "a/b.txt", "b");
    const disc::DiscRoot disc = temp.Disc();
    EXPECT_EQ(disc.HostPath("\\..\\secret.txt"), temp.Root() / "secret.txt");
    EXPECT_EQ(disc.HostPath("\\a\\..\\..\\..\\secret.txt"), temp.Root() / "secret.txt");
    EXPECT_EQ(catalogue::LoadLines(disc, "\\..\\..\\secret.txt"), catalogue::Lines{"inside"});
    EXPECT_EQ(catalogue::LoadLines(disc, "\\a\\x\\..\\b.txt"), catalogue::Lines{"b"});
    // The current directory is a root of its own for relative paths.
    EXPECT_EQ(disc.HostPath("..\\secret.txt"), temp.CurrentDir() / "secret.txt");
    EXPECT_FALSE(disc.FileExists("..\\secret.txt"));
}

TEST(DiscRootTest, DirectoriesAreNotFiles)
{
    TempDisc temp;
    TempDisc::MakeDirAt(temp.Root() / "Coll/game.sis");
    TempDisc::WriteAt(temp.Root() / "Coll/real.sis", "");
    const disc::DiscRoot disc = temp.Disc();
    EXPECT_FALSE(disc.FileExists("\\Coll\\game.sis"));
    EXPECT_FALSE(disc.FileExists("\\Coll"));
    EXPECT_FALSE(disc.FileExists("\\Coll\\"));
    EXPECT_FALSE(disc.FileExists("\\"));
    EXPECT_TRUE(disc.FileExists("\\Coll\\real.sis"));
    EXPECT_FALSE(disc.FileExists("\\Coll\\other.sis"));
    // A target written with a trailing separator names a folder, not the file.
    EXPECT_FALSE(disc.FileExists("\\Coll\\real.sis\\"));
    EXPECT_FALSE(disc.FileExists("\\Coll\\real.sis/"));
}

TEST(DiscRootTest, ResolvesTheSampleDiscsScreenshotIndexWhateverTheCase)
{
    const fs::path sample = SAMPLE_DISC_DIR;
    const fs::path expected = sample / "Coll" / "data.txt";
    ASSERT_TRUE(fs::is_regular_file(expected)) << "no sample disc at " << sample;
    const disc::DiscRoot disc = test_support::FolderDisc(sample, sample);
    for (const std::string path : {"\\coll\\data.txt", "\\COLL\\DATA.TXT", "\\Coll\\data.txt"}) {
        EXPECT_TRUE(disc.FileExists(path)) << path;
        EXPECT_TRUE(fs::equivalent(disc.HostPath(path), expected)) << path;
        EXPECT_NO_THROW(catalogue::LoadLines(disc, path)) << path;
    }
}

}  // namespace
