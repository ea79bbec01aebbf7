// When the program starts itself again: only on an image the user picked
// after no disc was found, never on a root given on the command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "support/DiscImages.h"
#include "windows/CommandLine.h"

namespace {

namespace fs = std::filesystem;

TEST(RestartArguments, OnlyAnImagePickedStartsTheProgramAgainOnIt)
{
    struct Case {
        const char* what;
        DiscChoice choice;
        std::optional<std::vector<std::string>> expected;
    };
    const Case cases[] = {
        {"an image picked",
         {"/media/x/disc.iso", std::nullopt, nullptr, true},
         std::vector<std::string>{"/opt/bin/Autorun", "/media/x/disc.iso"}},
        {"a folder", {"/media/x/disc", std::nullopt, nullptr, false}, std::nullopt},
        {"an image given", {"/media/x/disc.zip", std::nullopt, nullptr, false}, std::nullopt},
        {"ending at once", {{}, 2, nullptr, false}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestartArguments(c.choice, "/opt/bin/Autorun"), c.expected) << c.what;
}

// An image given as the argument is opened in place: starting again on it
// would never end.
TEST(RestartArguments, NoneForAnImageOnTheCommandLine)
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
        const DiscChoice choice =
            DiscFromCommandLine({QStringLiteral("Autorun"), QString::fromStdString(image.string())}, work);
        EXPECT_FALSE(choice.exitCode.has_value()) << name;
        EXPECT_EQ(choice.root, image) << name;
        EXPECT_NE(choice.files, nullptr) << name;
        EXPECT_FALSE(RestartArguments(choice, "Autorun").has_value()) << name;
    }
    fs::remove_all(work);
}

}  // namespace
