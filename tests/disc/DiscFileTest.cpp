#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/DiscRoot.h"
#include "disc/PrivateCopies.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/RecordingFiles.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDisc.h"

namespace fs = std::filesystem;
using namespace disc_images;

namespace {

const std::string kGames = "\xC8\xC3\xD0\xDB";  // "ИГРЫ" in Windows-1251

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// One call gives a disc file's bytes and its host path, whether the disc is a
// folder or an image: found as the shell names it, read within a limit, and
// copied out of an image for programs outside.
TEST(DiscFileTest, GivesBytesAndHostPathOnFoldersAndImages)
{
    TempDisc temp;
    temp.Write("\\Coll\\" + kGames + "\\Chess.sis", "chess installer");
    ZipFolder(temp.Root(), temp.Base() / "disc.zip");
    MakeIso(temp.Root(), temp.Base() / "disc.iso");
    setenv("XDG_CACHE_HOME", (temp.Base() / "cache").c_str(), 1);
    for (const char* form : {"", "disc.zip", "disc.iso"}) {
        SCOPED_TRACE(*form ? form : "folder");
        const fs::path root = *form ? temp.Base() / form : temp.Root();
        std::string error;
        const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(root, temp.CurrentDir(), error);
        ASSERT_TRUE(disc) << error;

        // Named in other letters, as the lists name it.
        const disc::DiscFile file = disc->File("\\coll\\\xE8\xE3\xF0\xFB\\CHESS.SIS");
        EXPECT_EQ(file.Host(), root / "Coll" / "ИГРЫ" / "Chess.sis");
        EXPECT_EQ(file.Kind(), disc::DiscFiles::Kind::RegularFile);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(file.Read(100, bytes), disc::ReadOutcome::Read);
        EXPECT_EQ(Text(bytes), "chess installer");
        EXPECT_EQ(file.Read(5, bytes), disc::ReadOutcome::TooBig);
        // The same file found from its host path, as a disc URL names it.
        ASSERT_EQ(disc->FileAt(root / "Coll" / "ИГРЫ" / "Chess.sis").Read(100, bytes), disc::ReadOutcome::Read);
        EXPECT_EQ(Text(bytes), "chess installer");

        // Programs outside get the file itself, or a private copy of it.
        const std::optional<fs::path> copy = file.HostCopy();
        ASSERT_TRUE(copy);
        EXPECT_EQ(*copy == file.Host(), !disc->IsImage()) << *copy;
        EXPECT_EQ(ReadAll(*copy), "chess installer");

        const disc::DiscFile missing = disc->File("\\Coll\\missing.sis");
        EXPECT_EQ(missing.Host(), root / "Coll" / "missing.sis");
        EXPECT_EQ(missing.Kind(), disc::DiscFiles::Kind::Missing);
        EXPECT_EQ(missing.Read(100, bytes), disc::ReadOutcome::CannotOpen);
        // A folder's path is handed on as it is; an image has nothing to copy.
        EXPECT_EQ(missing.HostCopy(), disc->IsImage() ? std::nullopt : std::optional<fs::path>(missing.Host()));
        EXPECT_EQ(disc->File("\\Coll").Read(100, bytes), disc::ReadOutcome::CannotOpen);
    }
    unsetenv("XDG_CACHE_HOME");
}

// A program that writes beside the file it opens (a runtime beside an
// installer) gets the file where it is only where it can write there; from a
// folder it cannot write in, and from an image, a private copy of the file
// made once, under its place below the disc's top, gone with the disc's view.
TEST(DiscFileTest, AFileToWriteBesideIsAPrivateCopyWhereTheDiscIsReadOnly)
{
    TempDisc temp;
    temp.Write("\\Coll\\" + kGames + "\\Chess.sis", "chess installer");
    MakeIso(temp.Root(), temp.Base() / "disc.iso");
    const fs::path cache = temp.Base() / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    {
        const disc::DiscRoot disc = temp.Disc();
        EXPECT_TRUE(disc::CanWriteIn(temp.Root() / "Coll"));
        EXPECT_TRUE(disc.File("\\Coll\\" + kGames + "\\Chess.sis").WritableBeside());
    }
    {
        std::string error;
        const std::optional<disc::DiscRoot> image =
            test_support::OpenDisc(temp.Base() / "disc.iso", temp.CurrentDir(), error);
        ASSERT_TRUE(image) << error;
        const disc::DiscFile file = image->File("\\Coll\\" + kGames + "\\Chess.sis");
        EXPECT_FALSE(file.WritableBeside());
        EXPECT_EQ(file.PrivateCopy(), file.HostCopy()) << "the image's one copy";
    }

    std::string skipped;
    const std::string failure = test_support::WithReadOnlyFolder(
        temp.Root(),
        [&]() -> std::string {
            if (disc::CanWriteIn(temp.Root() / "Coll"))
                return "a read-only folder taken as writable";
            fs::path copy;
            {
                const disc::DiscRoot disc = temp.Disc();
                const disc::DiscFile file = disc.File("\\coll\\" + kGames + "\\chess.SIS");
                if (file.WritableBeside())
                    return "written beside in a read-only folder";
                const std::optional<fs::path> made = file.PrivateCopy();
                if (!made)
                    return "no copy made";
                copy = *made;
                if (ReadAll(copy) != "chess installer")
                    return "the copy holds " + ReadAll(copy);
                // Named as the disc names it, below a folder of this run.
                if (copy.filename() != "Chess.sis" || copy.parent_path().filename() != "ИГРЫ" ||
                    copy.parent_path().parent_path().filename() != "Coll")
                    return "copied as " + copy.string();
                const fs::path run = copy.parent_path().parent_path().parent_path();
                if (run.parent_path() != cache / "discshell" ||
                    !run.filename().string().starts_with("disc-" + std::to_string(::getpid()) + "-"))
                    return "copied into " + run.string();
                if ((fs::status(run).permissions() & fs::perms::all) != fs::perms::owner_all)
                    return "a copies folder others may read";
                if (!disc::CanWriteIn(copy.parent_path()))
                    return "nothing may be written beside the copy";
                if (file.PrivateCopy() != copy)
                    return "copied again";
                if (disc.File("\\Coll\\missing.sis").PrivateCopy())
                    return "a copy of a file that is not there";
                if (disc.File("\\Coll").PrivateCopy())
                    return "a folder copied as a file";
            }
            if (fs::exists(copy))
                return "the copy outlived the disc's view";
            return "";
        },
        skipped);
    unsetenv("XDG_CACHE_HOME");
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
    EXPECT_EQ(failure, "");
}

}  // namespace

namespace {

// Reads in the order the disc gives them fastest: by the image's places,
// and files without one (a folder's) in their paths' byte order, a folder's
// layout (a subfolder's files where its name comes), each file once.
TEST(ReadOrderTest, ByPlaceAndWithoutOneByThePathsByteOrder)
{
    const auto files = std::make_shared<RecordingFiles>();
    files->places = {{"z.sis", 0}, {"a.sis", 2}, {"m.sis", 1}};
    const std::vector<std::filesystem::path> hosts = {"/d/Coll/b.sis",        "/d/Coll/a.sis", "/d/Coll/Series3/c.sis",
                                                      "/d/Coll/z.sis",        "/d/Coll/m.sis", "/d/Coll/a-b.sis",
                                                      "/d/EpocList/Games.txt"};
    const std::vector<std::size_t> order = disc::ReadOrder(*files, hosts);
    EXPECT_EQ(order, (std::vector<std::size_t>{2, 5, 0, 6, 3, 4, 1}));
    EXPECT_TRUE(disc::ReadOrder(*files, {}).empty());
}

}  // namespace
