#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "disc/DiscRoot.h"
#include "support/DiscImages.h"
#include "support/TempDisc.h"

namespace fs = std::filesystem;
using namespace disc_images;

namespace {

// What DiscRoot::Open makes of each kind of root, asked for a folder or an
// image (what the window opens) and for a disc there (what the checker checks).
TEST(DiscOpeningTest, TellsEachRootApart)
{
    struct Case {
        const char* what;
        std::function<fs::path(const TempDisc&)> make;  // the root, made below the temporary folder
        disc::DiscProblem forWindow;
        disc::DiscProblem forChecker;
        bool image;
        const char* discFolder;
    };
    const auto discIn = [](const fs::path& folder) {
        TempDisc::WriteAt(folder / "Coll" / "data.txt", "Chess\r\nchess.bmp\r\n");
        return folder;
    };
    const Case cases[] = {
        {"a disc's folder", [&](const TempDisc& t) { return discIn(t.Base() / "disc"); }, disc::DiscProblem::None,
         disc::DiscProblem::None, false, ""},
        {"a folder whose disc is one folder down",
         [&](const TempDisc& t) {
             discIn(t.Base() / "wrap" / "DISC");
             return t.Base() / "wrap";
         },
         disc::DiscProblem::None, disc::DiscProblem::NoDisc, false, ""},
        {"a missing path", [](const TempDisc& t) { return t.Base() / "missing"; }, disc::DiscProblem::Missing,
         disc::DiscProblem::Missing, false, ""},
        {"a file that is no image",
         [](const TempDisc& t) { return TempDisc::WriteAt(t.Base() / "notes.iso", "not an image"); },
         disc::DiscProblem::NotAnImage, disc::DiscProblem::NotAnImage, false, ""},
        {"a damaged image",
         [](const TempDisc& t) { return TempDisc::WriteAt(t.Base() / "cut.zip", "PK\x03\x04" + std::string(64, 'z')); },
         disc::DiscProblem::UnreadableImage, disc::DiscProblem::UnreadableImage, false, ""},
        {"an image of a disc",
         [&](const TempDisc& t) {
             ZipFolder(discIn(t.Base() / "disc"), t.Base() / "disc.zip");
             return t.Base() / "disc.zip";
         },
         disc::DiscProblem::None, disc::DiscProblem::None, true, ""},
        {"an image of a disc's folder",
         [&](const TempDisc& t) {
             discIn(t.Base() / "wrap" / "DISC");
             MakeIso(t.Base() / "wrap", t.Base() / "wrap.iso");
             return t.Base() / "wrap.iso";
         },
         disc::DiscProblem::None, disc::DiscProblem::None, true, "DISC"},
        {"an image without a disc",
         [](const TempDisc& t) {
             TempDisc::WriteAt(t.Base() / "other" / "readme.txt", "read me");
             ZipFolder(t.Base() / "other", t.Base() / "other.zip");
             return t.Base() / "other.zip";
         },
         disc::DiscProblem::None, disc::DiscProblem::NoDisc, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDisc temp;
        const fs::path root = c.make(temp);
        const disc::DiscOpening window = disc::DiscRoot::Open(root, temp.CurrentDir());
        EXPECT_EQ(window.problem, c.forWindow);
        EXPECT_EQ(window.disc.has_value(), c.forWindow == disc::DiscProblem::None);
        EXPECT_EQ(window.why.empty(), c.forWindow != disc::DiscProblem::UnreadableImage) << window.why;
        const disc::DiscOpening checker = disc::DiscRoot::Open(root, temp.CurrentDir(), disc::DiscNeeds::Disc);
        EXPECT_EQ(checker.problem, c.forChecker);
        EXPECT_EQ(checker.disc.has_value(), c.forChecker == disc::DiscProblem::None);
        if (!window.disc)
            continue;
        EXPECT_EQ(window.disc->Root(), root);
        EXPECT_EQ(window.disc->IsImage(), c.image);
        EXPECT_EQ(window.disc->Files().DiscFolder(), c.discFolder);
    }
}

}  // namespace
