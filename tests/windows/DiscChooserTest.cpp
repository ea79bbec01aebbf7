// When the program starts itself again: only on an image the user picked
// after no disc was found, never on a root given on the command line; and
// a picked file that is no readable image is refused before that.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "support/DiscImages.h"
#include "windows/DiscChooser.h"

namespace {

namespace fs = std::filesystem;

TEST(DiscChooserTest, OnlyAnImageOrAShelfPickedStartsTheProgramAgainOnIt)
{
    struct Case {
        const char* what;
        DiscChoice choice;
        std::optional<std::vector<std::string>> expected;
    };
    const Case cases[] = {
        {"an image picked",
         {"/media/x/disc.iso", std::nullopt, nullptr, true, "", QString()},
         std::vector<std::string>{"/opt/bin/Autorun", "/media/x/disc.iso"}},
        {"a folder", {"/media/x/disc", std::nullopt, nullptr, false, "", QString()}, std::nullopt},
        {"an image given", {"/media/x/disc.zip", std::nullopt, nullptr, false, "", QString()}, std::nullopt},
        {"ending at once", {{}, 2, nullptr, false, "no disc was chosen", QString()}, std::nullopt},
        // A shelf's folder picked opens as --shelf opens it.
        {"a shelf picked",
         {"/s/a.iso", std::nullopt, nullptr, false, "", QString(), fs::path("/s")},
         std::vector<std::string>{"/opt/bin/Autorun", "--shelf", "/s"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestartArguments(c.choice, "/opt/bin/Autorun"), c.expected) << c.what;
}

// An image given as the argument is opened in place: starting again on it
// would never end.
TEST(DiscChooserTest, NoneForAnImageOnTheCommandLine)
{
    char pattern[] = "/tmp/cltestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path work = pattern;
    for (const char* name : {"disc.iso", "disc.zip"}) {
        const fs::path image = work / name;
        if (image.extension() == ".iso")
            disc_images::MakeIso(SAMPLE_DISC_DIR, image);
        else
            disc_images::ZipFolder(SAMPLE_DISC_DIR, image);
        const DiscChoice choice = GivenRoot(ReadCommandLine({"Autorun", image.string()}), work);
        EXPECT_FALSE(choice.exitCode.has_value()) << name;
        EXPECT_EQ(choice.root, image) << name;
        EXPECT_NE(choice.files, nullptr) << name;
        EXPECT_FALSE(RestartArguments(choice, "Autorun").has_value()) << name;
    }
    fs::remove_all(work);
}

// A picked file is checked before the program starts again on it, so that
// the user hears of a bad pick in a box rather than not at all.
TEST(DiscChooserTest, OnlyAReadableImagePasses)
{
    char pattern[] = "/tmp/cltestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path work = pattern;
    disc_images::MakeIso(SAMPLE_DISC_DIR, work / "disc.iso");
    disc_images::ZipFolder(SAMPLE_DISC_DIR, work / "disc.zip");
    std::ofstream(work / "notes.iso") << "not an image at all";
    std::ofstream(work / "cut.zip") << "PK\x03\x04" << std::string(64, 'z');
    fs::create_directories(work / "folder.iso");
    struct Case {
        const char* file;
        bool readable;
    };
    const Case cases[] = {
        {"disc.iso", true}, {"disc.zip", true},     {"notes.iso", false},
        {"cut.zip", false}, {"missing.iso", false}, {"folder.iso", false},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> problem = PickedImageProblem(work / c.file);
        EXPECT_EQ(!problem.has_value(), c.readable) << c.file << ": " << problem.value_or("readable");
        if (problem) {
            EXPECT_FALSE(problem->empty()) << c.file;
        }
    }
    fs::remove_all(work);
}

}  // namespace
