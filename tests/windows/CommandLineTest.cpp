// The command line read before the application exists: its actions, its
// roots and its mistakes, and what it answers without a window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QString>

#include "support/DiscImages.h"
#include "windows/CommandLine.h"

namespace {

namespace fs = std::filesystem;

// The arguments read after the program's own path.
CommandLine ReadArguments(const std::vector<std::string>& given)
{
    std::vector<std::string> arguments{"/usr/bin/discshell"};
    arguments.insert(arguments.end(), given.begin(), given.end());
    return ReadCommandLine(arguments);
}

std::string Joined(const std::vector<std::string>& arguments)
{
    std::string joined;
    for (const std::string& a : arguments)
        joined += a + " ";
    return joined;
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
        SCOPED_TRACE(Joined(c.arguments));
        const CommandLine line = ReadArguments(c.arguments);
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

// --catalogue takes several roots, or a shelf's folder instead of any;
// --shelf goes with --catalogue alone.
TEST(CommandLineTest, SeveralRootsAndAShelf)
{
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> roots;
        std::optional<std::string> shelf;
        std::string error;  // part of the English line; empty for none
        const char* shown;  // part of the Russian text
    } cases[] = {
        {{"--catalogue", "/a.iso", "/b"}, {"/a.iso", "/b"}, std::nullopt, "", ""},
        {{"/a", "--catalogue", "/b", "/c"}, {"/a", "/b", "/c"}, std::nullopt, "", ""},
        {{"--catalogue", "/a"}, {}, std::nullopt, "", ""},  // one root: the one-disc catalogue, as ever
        {{"--shelf", "/s", "--catalogue"}, {}, "/s", "", ""},
        {{"--catalogue", "--shelf=/s s"}, {}, "/s s", "", ""},
        {{"--shelf", "/s"}, {}, std::nullopt, "--shelf goes with --catalogue", "--catalogue"},
        {{"--check", "--shelf", "/s"}, {}, std::nullopt, "--shelf goes with --catalogue", "--shelf"},
        {{"--catalogue", "--shelf"}, {}, std::nullopt, "--shelf needs a folder", "--shelf"},
        {{"--catalogue", "--shelf", "/s", "/d"}, {}, std::nullopt, "--shelf takes no disc root, not '/d'", "«/d»"},
        {{"--check", "/a", "/b"}, {}, std::nullopt, "not also '/b'", "«/b»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const CommandLine line = ReadArguments(c.arguments);
        if (!c.error.empty()) {
            EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
            EXPECT_TRUE(line.shownError.contains(QString::fromUtf8(c.shown))) << line.shownError.toStdString();
            continue;
        }
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.action, CommandLine::Action::Catalogue);
        EXPECT_EQ(line.roots, c.roots);
        EXPECT_EQ(line.shelf, c.shelf);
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

// The catalogue of several roots and of a shelf: one document each, the
// shelf's library in the user's cache folder.
TEST(CommandLineTest, SeveralRootsAndAShelfAnswerWithoutAWindow)
{
    char pattern[] = "/tmp/clshelfXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path work = pattern;
    for (const char* disc : {"shelf/a", "shelf/b"}) {
        fs::create_directories(work / disc / "Coll");
        std::ofstream(work / disc / "Coll" / "data.txt").flush();
        fs::create_directories(work / disc / "EpocList");
        std::ofstream(work / disc / "EpocList" / "Maps.txt") << "Atlas\r\natlas.sis\r\n";
        std::ofstream(work / disc / "Coll" / "atlas.sis") << "placeholder " << disc;
    }
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const std::string kept = cache ? cache : "";
    setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
    {
        std::ostringstream out, err;
        EXPECT_EQ(
            AnswerWithoutWindow(ReadCommandLine({"Autorun", "--catalogue", "shelf/a", "shelf/b"}), work, out, err), 1);
        EXPECT_NE(out.str().find("\"shelf\": null,\n  \"discCount\": 2,"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("\"path\": \"" + (work / "shelf" / "b").string() + "\""), std::string::npos);
        EXPECT_EQ(err.str(), "");
        EXPECT_FALSE(fs::exists(work / "cache" / "discshell" / "shelf.sqlite"));
    }
    {
        std::ostringstream out, err;
        EXPECT_EQ(AnswerWithoutWindow(ReadCommandLine({"Autorun", "--catalogue", "--shelf", "shelf"}), work, out, err),
                  1);
        EXPECT_NE(out.str().find("\"shelf\": \"" + (work / "shelf").string() + "\",\n  \"discCount\": 2,"),
                  std::string::npos)
            << out.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_TRUE(fs::exists(work / "cache" / "discshell" / "shelf.sqlite"));
    }
    {
        std::ostringstream out, err;
        EXPECT_EQ(AnswerWithoutWindow(ReadCommandLine({"Autorun", "--catalogue", "--shelf", "gone"}), work, out, err),
                  2);
        EXPECT_NE(out.str().find("\"error\": "), std::string::npos) << out.str();
    }
    {
        std::ostringstream out, err;
        EXPECT_EQ(AnswerWithoutWindow(ReadCommandLine({"Autorun", "--shelf", "shelf"}), work, out, err), std::nullopt);
        EXPECT_EQ(GivenRoot(ReadCommandLine({"Autorun", "--shelf", "shelf"}), work).exitCode, 2);
    }
    if (cache)
        setenv("XDG_CACHE_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    fs::remove_all(work);
}

}  // namespace

namespace {

// --extract takes its root, the program and the folder, and --language
// goes with it alone; each mistake is said in both languages.
TEST(CommandLineTest, ExtractTakesARootAProgramAndAFolder)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string root, program, dir;
        std::optional<std::string> language;
        std::string error;  // part of the English line; empty for none
        const char* shown;  // part of the Russian text
    };
    const Case cases[] = {
        {{"--extract", "/d", "\\Coll\\faxrelay.sis", "out"}, "/d", "\\Coll\\faxrelay.sis", "out", {}, "", ""},
        {{"/d", "Fax Relay", "--extract", "out", "--language", "ru"}, "/d", "Fax Relay", "out", "ru", "", ""},
        {{"--extract", "--language=en_GB", "/d", "x", "out"}, "/d", "x", "out", "en_GB", "", ""},
        {{"--extract", "--", "/d", "-odd", "out"}, "/d", "-odd", "out", {}, "", ""},
        {{"--extract", "/d", "x"}, "", "", "", {}, "--extract takes ROOT PROGRAM-OR-INSTALLER DIR", "--extract"},
        {{"--extract", "/d", "x", "y", "z"}, "", "", "", {}, "--extract takes ROOT", "папка"},
        {{"--extract", "/d", "x", "y", "--language"}, "", "", "", {}, "--language needs a locale", "--language"},
        {{"--language", "ru", "/d"}, "", "", "", {}, "--language goes with --extract", "--extract"},
        {{"--extract", "--check", "/d", "x", "y"}, "", "", "", {}, "--extract goes alone", "--extract"},
        {{"--catalogue", "--extract", "/d", "x", "y"}, "", "", "", {}, "--extract goes alone", "--catalogue"},
        {{"--extract", "--json", "/d", "x", "y"}, "", "", "", {}, "--json goes with --check", "--json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const CommandLine line = ReadArguments(c.arguments);
        if (!c.error.empty()) {
            EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
            EXPECT_TRUE(line.shownError.contains(QString::fromUtf8(c.shown))) << line.shownError.toStdString();
            continue;
        }
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.action, CommandLine::Action::Extract);
        EXPECT_EQ(line.root, c.root);
        EXPECT_EQ(line.extractProgram, c.program);
        EXPECT_EQ(line.extractDir, c.dir);
        EXPECT_EQ(line.language, c.language);
    }
}

// --extract answers without a window: what it wrote on standard output,
// why not on standard error, its folder relative to the current one.
TEST(CommandLineTest, ExtractAnswersWithoutAWindow)
{
    char pattern[] = "/tmp/clextXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path work = pattern;
    const auto run = [&](std::vector<std::string> arguments, std::string& out, std::string& err) {
        arguments.insert(arguments.begin(), "discshell");
        std::ostringstream said, errors;
        const std::optional<int> status = AnswerWithoutWindow(ReadCommandLine(arguments), work, said, errors);
        out = said.str();
        err = errors.str();
        return status;
    };
    std::string out, err;
    EXPECT_EQ(run({"--extract", SAMPLE_DISC_DIR, "Fax Relay", "fax", "--language", "en"}, out, err), 0) << err;
    EXPECT_NE(out.find("Unpacked Fax Relay"), std::string::npos) << out;
    EXPECT_NE(out.find("into " + (work / "fax").string()), std::string::npos) << out;
    EXPECT_TRUE(fs::is_directory(work / "fax" / "C")) << out;
    EXPECT_EQ(err, "");

    EXPECT_EQ(run({"--extract", "missing", "Fax Relay", "x"}, out, err), 2);
    EXPECT_EQ(err, "discshell: no such folder: 'missing'\n");
    EXPECT_EQ(run({"--extract", SAMPLE_DISC_DIR, "Nothing Such", "x"}, out, err), 1);
    EXPECT_EQ(err, "discshell: no program named \"Nothing Such\" on any list\n");
    EXPECT_EQ(run({"--extract", SAMPLE_DISC_DIR, "Fax Relay", "x", "--language", "xx"}, out, err), 2);
    EXPECT_EQ(err, "discshell: no handheld language for the locale 'xx'\n");
    EXPECT_EQ(run({"--extract", SAMPLE_DISC_DIR, "x"}, out, err), 2);
    EXPECT_EQ(err, "discshell: --extract takes ROOT PROGRAM-OR-INSTALLER DIR\n");
    EXPECT_FALSE(fs::exists(work / "x"));
    EXPECT_EQ(out, "");
    fs::remove_all(work);
}

}  // namespace
