// When the program starts itself again: only on an image the user picked
// after no disc was found, never on a root given on the command line; and
// a picked file that is no readable image is refused before that.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QStringList>

#include "support/DiscImages.h"
#include "windows/CommandLine.h"

namespace {

namespace fs = std::filesystem;

TEST(CommandLineTest, OnlyAnImagePickedStartsTheProgramAgainOnIt)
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestartArguments(c.choice, "/opt/bin/Autorun"), c.expected) << c.what;
}

// An image given as the argument is opened in place: starting again on it
// would never end.
TEST(CommandLineTest, NoneForAnImageOnTheCommandLine)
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

// The arguments are read without the application: Qt's own options are
// left to it, help and version win over everything, and each mistake is
// said in English for standard error and in Russian for a box.
TEST(CommandLineTest, ActionsRootsAndMistakes)
{
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        bool json;
        std::optional<std::string> root;
        std::string error;  // part of the English line; empty for none
        const char* shown;  // part of the Russian text
    };
    const Case cases[] = {
        {{}, Action::Open, false, std::nullopt, "", ""},
        {{"/media/disc"}, Action::Open, false, "/media/disc", "", ""},
        {{"file:///media/a%20b.iso"}, Action::Open, false, "file:///media/a%20b.iso", "", ""},
        {{"--", "-odd name"}, Action::Open, false, "-odd name", "", ""},
        {{"-platform", "offscreen", "/media/disc"}, Action::Open, false, "/media/disc", "", ""},
        {{"--platform=offscreen", "-reverse", "-style", "fusion", "/d"}, Action::Open, false, "/d", "", ""},
        {{"--help"}, Action::Help, false, std::nullopt, "", ""},
        {{"-h", "/media/disc"}, Action::Help, false, std::nullopt, "", ""},
        {{"--version"}, Action::Version, false, std::nullopt, "", ""},
        {{"-v"}, Action::Version, false, std::nullopt, "", ""},
        {{"--check"}, Action::Check, false, std::nullopt, "", ""},
        {{"--json", "--check", "/d"}, Action::Check, true, "/d", "", ""},
        {{"--json"}, Action::Open, true, std::nullopt, "--json goes with --check", "--check"},
        {{"--catalogue"}, Action::Catalogue, false, std::nullopt, "", ""},
        {{"/d", "--catalogue"}, Action::Catalogue, false, "/d", "", ""},
        // The catalogue is JSON anyway.
        {{"--catalogue", "--json", "/d"}, Action::Catalogue, true, "/d", "", ""},
        {{"--catalogue", "--check"},
         Action::Catalogue,
         false,
         std::nullopt,
         "--check and --catalogue go alone",
         "--catalogue"},
        {{"--check", "--catalogue", "/d"},
         Action::Check,
         false,
         std::nullopt,
         "--check and --catalogue go alone",
         "--check"},
        {{"--check", "--catalogue", "-h"}, Action::Help, false, std::nullopt, "", ""},
        {{"--bogus"}, Action::Open, false, std::nullopt, "Unknown option 'bogus'.", "Неизвестный параметр «--bogus»"},
        {{"/d", "-z"}, Action::Open, false, std::nullopt, "Unknown option 'z'.", "«-z»"},
        {{"/a", "/b"}, Action::Open, false, std::nullopt, "not also '/b'", "«/b»"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"/usr/bin/discshell"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string what;
        for (const std::string& a : c.arguments)
            what += a + " ";
        SCOPED_TRACE(what);
        const CommandLine line = ReadCommandLine(arguments);
        EXPECT_EQ(line.program, "discshell");
        if (c.error.empty()) {
            EXPECT_EQ(line.action, c.action);
            EXPECT_EQ(line.json, c.json);
            EXPECT_EQ(line.error, "");
            if (c.action != Action::Help) {
                EXPECT_EQ(line.root, c.root);
            }
            continue;
        }
        EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
        EXPECT_TRUE(line.shownError.contains(QString::fromUtf8(c.shown))) << line.shownError.toStdString();
    }
}

// A root given that cannot be used ends the program with 2, its reason
// said in both languages; an image of a disc kept one folder down opens.
TEST(CommandLineTest, UnusableRootsAndAnImageOfTheDiscsFolder)
{
    char pattern[] = "/tmp/cltestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path work = pattern;
    std::ofstream(work / "notes.txt") << "not an image at all";
    std::ofstream(work / "cut.zip") << "PK\x03\x04" << std::string(64, 'z');
    fs::create_directories(work / "wrap");
    fs::copy(SAMPLE_DISC_DIR, work / "wrap" / "DISC", fs::copy_options::recursive);
    disc_images::ZipFolder(work / "wrap", work / "folder.zip");
    struct Case {
        const char* root;
        const char* error;
        const char* shown;
    };
    const Case cases[] = {
        {"missing", "no such folder: 'missing'", "не найдены"},
        {"notes.txt", "not a folder or a disc image: 'notes.txt'", "не папка диска и не образ диска"},
        {"cut.zip", "'cut.zip': the disc image cannot be read", "Не удаётся открыть образ диска cut.zip"},
    };
    for (const Case& c : cases) {
        const DiscChoice choice = GivenRoot(ReadCommandLine({"Autorun", c.root}), work);
        EXPECT_EQ(choice.exitCode, 2) << c.root;
        EXPECT_EQ(choice.error.rfind(c.error, 0), 0u) << choice.error;
        EXPECT_TRUE(choice.shownError.contains(QString::fromUtf8(c.shown))) << choice.shownError.toStdString();
    }
    const DiscChoice zip = GivenRoot(ReadCommandLine({"Autorun", "folder.zip"}), work);
    ASSERT_FALSE(zip.exitCode.has_value()) << zip.error;
    EXPECT_EQ(zip.root, work / "folder.zip");
    ASSERT_NE(zip.files, nullptr);
    EXPECT_EQ(zip.files->DiscFolder(), "DISC");
    fs::remove_all(work);
}

// A picked file is checked before the program starts again on it, so that
// the user hears of a bad pick in a box rather than not at all.
TEST(CommandLineTest, OnlyAReadableImagePasses)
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

namespace {

// --catalogue answers without a window: JSON on standard output, a usage
// mistake on standard error alone, exit codes as the checker's.
TEST(CommandLineTest, TheCatalogueAnswersWithoutAWindow)
{
    char pattern[] = "/tmp/clcatXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path work = pattern;
    {
        std::ostringstream out, err;
        EXPECT_EQ(AnswerWithoutWindow(ReadCommandLine({"Autorun", "--catalogue", "--check"}), work, out, err), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "Autorun: --check and --catalogue go alone\n");
    }
    {
        std::ostringstream out, err;
        EXPECT_EQ(AnswerWithoutWindow(ReadCommandLine({"Autorun", "--catalogue", "missing"}), work, out, err), 2);
        EXPECT_NE(out.str().find("\"error\": \"no such folder or file\""), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "");
    }
    {
        // The current folder, a disc with one program whose installer is missing.
        std::filesystem::create_directories(work / "Coll");
        std::ofstream(work / "Coll" / "data.txt").flush();
        std::filesystem::create_directories(work / "EpocList");
        std::ofstream(work / "EpocList" / "Maps.txt") << "Atlas\r\natlas.sis\r\n";
        std::ostringstream out, err;
        EXPECT_EQ(AnswerWithoutWindow(ReadCommandLine({"Autorun", "--catalogue"}), work, out, err), 1);
        EXPECT_NE(out.str().find("\"name\": \"Atlas\""), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("\"kind\": \"missing-installer\""), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "");
    }
    fs::remove_all(work);
}

}  // namespace
