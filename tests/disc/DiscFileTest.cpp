#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "disc/DiscRoot.h"
#include "support/DiscImages.h"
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
        const std::optional<disc::DiscRoot> disc = disc::DiscRoot::Open(root, temp.CurrentDir(), error);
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

}  // namespace
