// The command line read before the application exists: its actions, its
// roots and its mistakes, and what it answers without a window.
#include <algorithm>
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

#include "checking/Manifest.h"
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
// --shelf goes with --catalogue, or alone for the window.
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
        {{"--shelf", "/s"}, {}, "/s", "", ""},
        {{"--check", "--shelf", "/s"}, {}, std::nullopt, "--shelf goes with --catalogue or alone", "--shelf"},
        {{"--shelf", "/s", "/d"}, {}, std::nullopt, "--shelf takes no disc root, not '/d'", "«/d»"},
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
        // --shelf alone opens the window on the shelf.
        const bool catalogue = std::find(c.arguments.begin(), c.arguments.end(), "--catalogue") != c.arguments.end();
        EXPECT_EQ(line.action, catalogue ? CommandLine::Action::Catalogue : CommandLine::Action::Open);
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

namespace {

// --manifest takes one root and --format; --check takes --against; each
// goes with its own action alone, and --json not with --against.
TEST(CommandLineTest, TheManifestAndTheCheckAgainstOne)
{
    using Action = CommandLine::Action;
    using Format = checking::ManifestFormat;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        Format format;
        std::optional<std::string> root;
        std::optional<std::string> against;
        std::string error;  // part of the English line; empty for none
        const char* shown;  // part of the Russian text
    };
    const Case cases[] = {
        // A DAT unless asked: it alone carries every figure.
        {{"--manifest"}, Action::Manifest, Format::Dat, std::nullopt, std::nullopt, "", ""},
        {{"--manifest", "/d.iso"}, Action::Manifest, Format::Dat, "/d.iso", std::nullopt, "", ""},
        {{"/d", "--format", "sha256sum", "--manifest"},
         Action::Manifest,
         Format::Sha256Sum,
         "/d",
         std::nullopt,
         "",
         ""},
        {{"--manifest", "--format=dat", "/d"}, Action::Manifest, Format::Dat, "/d", std::nullopt, "", ""},
        {{"--format=sha256sum", "--format", "dat", "--manifest"}, Action::Manifest, Format::Dat, {}, {}, "", ""},
        {{"--check", "/d", "--against", "d.dat"}, Action::Check, Format::Dat, "/d", "d.dat", "", ""},
        {{"--against=/m/d.sha256", "--check"}, Action::Check, Format::Dat, std::nullopt, "/m/d.sha256", "", ""},
        {{"--check", "--against", "-odd.dat", "/d"}, Action::Check, Format::Dat, "/d", "-odd.dat", "", ""},
        {{"--manifest", "--format"},
         Action::Manifest,
         Format::Dat,
         {},
         {},
         "--format needs dat or sha256sum",
         "После --format нужен формат: dat или sha256sum"},
        {{"--manifest", "--format="}, Action::Manifest, Format::Dat, {}, {}, "not ''", "«»"},
        {{"--manifest", "--format", "xml"},
         Action::Manifest,
         Format::Dat,
         {},
         {},
         "--format takes dat or sha256sum, not 'xml'",
         "«xml»"},
        {{"--manifest", "--format=SHA256SUM"}, Action::Manifest, Format::Dat, {}, {}, "not 'SHA256SUM'", "«SHA256SUM»"},
        {{"--format", "dat", "/d"}, Action::Open, Format::Dat, {}, {}, "--format goes with --manifest", "--manifest"},
        {{"--check", "--format", "dat"},
         Action::Check,
         Format::Dat,
         {},
         {},
         "--format goes with --manifest",
         "--format"},
        {{"--check", "--against"}, Action::Check, Format::Dat, {}, {}, "--against needs a manifest file", "--against"},
        {{"--check", "--against="}, Action::Check, Format::Dat, {}, {}, "--against needs a manifest file", "манифеста"},
        {{"--against", "d.dat", "/d"}, Action::Open, Format::Dat, {}, {}, "--against goes with --check", "--check"},
        {{"--manifest", "--against", "d.dat"},
         Action::Manifest,
         Format::Dat,
         {},
         {},
         "--against goes with --check",
         "--against"},
        {{"--catalogue", "--against", "d.dat"},
         Action::Catalogue,
         Format::Dat,
         {},
         {},
         "--against goes with --check",
         "--check"},
        {{"--check", "--json", "--against", "d.dat"},
         Action::Check,
         Format::Dat,
         {},
         {},
         "--json goes with --check alone, not with --against",
         "--json"},
        {{"--manifest", "--json"}, Action::Manifest, Format::Dat, {}, {}, "--json goes with --check", "--json"},
        {{"--manifest", "--check"}, Action::Manifest, Format::Dat, {}, {}, "--manifest goes alone", "--check"},
        {{"--catalogue", "--manifest"}, Action::Catalogue, Format::Dat, {}, {}, "--manifest goes alone", "--catalogue"},
        {{"--manifest", "--extract", "/d", "x", "y"},
         Action::Manifest,
         Format::Dat,
         {},
         {},
         "--extract goes alone",
         "--manifest"},
        {{"--manifest", "/a", "/b"}, Action::Manifest, Format::Dat, {}, {}, "not also '/b'", "«/b»"},
        {{"--check", "/a", "/b", "--against", "d.dat"}, Action::Check, Format::Dat, {}, {}, "not also '/b'", "«/b»"},
        {{"--manifest", "--check", "-h"}, Action::Help, Format::Dat, {}, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.arguments));
        const CommandLine line = ReadArguments(c.arguments);
        if (!c.error.empty()) {
            EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
            EXPECT_TRUE(line.shownError.contains(QString::fromUtf8(c.shown))) << line.shownError.toStdString();
            // The mistake is told the way its action tells it: alone on
            // standard error, or for the window as the other roots are.
            EXPECT_EQ(line.action, c.action);
            continue;
        }
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Help)
            continue;
        EXPECT_EQ(line.manifestFormat, c.format);
        EXPECT_EQ(line.root, c.root);
        EXPECT_EQ(line.against, c.against);
    }
}

// --manifest and --check --against answer without a window, their paths
// from the current folder; against a manifest only the copy is judged, so
// a disc with problems that matches its manifest exits with 0.
TEST(CommandLineTest, TheManifestAndTheCheckAgainstItAnswerWithoutAWindow)
{
    char pattern[] = "/tmp/clmanXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path work = pattern;
    // A disc with one program whose installer is missing: a problem for --check.
    fs::create_directories(work / "disc" / "Coll");
    std::ofstream(work / "disc" / "Coll" / "data.txt").flush();
    fs::create_directories(work / "disc" / "EpocList");
    std::ofstream(work / "disc" / "EpocList" / "Maps.txt") << "Atlas\r\natlas.sis\r\n";
    const auto run = [&](std::vector<std::string> arguments, std::string& out, std::string& err) {
        arguments.insert(arguments.begin(), "discshell");
        std::ostringstream said, errors;
        const std::optional<int> status = AnswerWithoutWindow(ReadCommandLine(arguments), work, said, errors);
        out = said.str();
        err = errors.str();
        return status;
    };
    std::string out, err;
    EXPECT_EQ(run({"--manifest", "--format", "sha256sum", "disc"}, out, err), 0) << err;
    EXPECT_EQ(out,
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  Coll/data.txt\n"
              "3dd681413e4b089efcd3b0d89d5007a9110530903ec6a0b552abc0f6438891f8  EpocList/Maps.txt\n");
    EXPECT_EQ(err, "");
    std::ofstream(work / "disc.sha256") << out;
    EXPECT_EQ(run({"--manifest", "disc"}, out, err), 0) << err;
    EXPECT_NE(out.find("<rom name=\"EpocList/Maps.txt\" size=\"18\" "), std::string::npos) << out;
    std::ofstream(work / "disc.dat") << out;

    EXPECT_EQ(run({"--check", "disc"}, out, err), 1);
    for (const char* manifest : {"disc.sha256", "disc.dat"}) {
        SCOPED_TRACE(manifest);
        EXPECT_EQ(run({"--check", "disc", "--against", manifest}, out, err), 0) << err;
        EXPECT_EQ(out, "No differences\n");
        EXPECT_EQ(err, "");
    }
    std::ofstream(work / "disc" / "Coll" / "atlas.sis") << "added";
    EXPECT_EQ(run({"--check", "disc", "--against", "disc.dat"}, out, err), 1);
    EXPECT_EQ(out, "Extra: Coll/atlas.sis\n1 difference\n");

    EXPECT_EQ(run({"--check", "disc", "--against", "none.dat"}, out, err), 2);
    EXPECT_EQ(err, "Cannot read the manifest " + (work / "none.dat").string() + ": it cannot be opened\n");
    EXPECT_EQ(run({"--manifest", "--format", "xml", "disc"}, out, err), 2);
    EXPECT_EQ(err, "discshell: --format takes dat or sha256sum, not 'xml'\n");
    EXPECT_EQ(run({"--check", "--json", "--against", "disc.dat"}, out, err), 2);
    EXPECT_EQ(err, "discshell: --json goes with --check alone, not with --against\n");
    EXPECT_EQ(out, "");
    // Mistakes of the window's arguments are the window's to tell.
    EXPECT_EQ(run({"--against", "disc.dat", "disc"}, out, err), std::nullopt);
    EXPECT_EQ(GivenRoot(ReadCommandLine({"discshell", "--against", "disc.dat", "disc"}), work).exitCode, 2);
    fs::remove_all(work);
}

}  // namespace
