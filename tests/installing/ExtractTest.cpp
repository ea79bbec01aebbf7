// --extract's work on a disc: a program found by its name on the lists or by
// its disc path, unpacked with each file's bytes the installer's own; every
// refusal said, with nothing written.

#include <gtest/gtest.h>

#include <sstream>

#include "disc/DiscRoot.h"
#include "installers/Installer.h"
#include "installing/Extract.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/TempDisc.h"
#include "UnpackFixtures.h"

using namespace installing;
using namespace unpack_fixtures;
namespace fs = std::filesystem;

namespace {

const fs::path kSampleDisc = SAMPLE_DISC_DIR;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

Outcome Extract(const disc::DiscRoot& disc, ExtractRequest request)
{
    std::ostringstream out;
    std::ostringstream err;
    Outcome run;
    run.code = RunExtract(disc, request, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

ExtractRequest Request(const std::string& program, const fs::path& dir)
{
    ExtractRequest request;
    request.program = program;
    request.dir = dir;
    return request;
}

disc::DiscRoot SampleDisc()
{
    return test_support::FolderDisc(kSampleDisc, kSampleDisc);
}

// Each file of the installer's chosen language compared with its record's
// bytes, read here through the reader.
void ExpectInstallersFiles(const fs::path& sis, std::size_t language, const fs::path& dir)
{
    const Bytes bytes = HostFile(sis);
    const installers::Installer installer = installers::ReadInstaller(base::ByteReader(bytes.data(), bytes.size()));
    std::size_t compared = 0;
    for (const installers::FileRecord& record : installer.files) {
        if (!record.Is(installers::FileKind::File))
            continue;
        std::string path = record.destination.bytes.substr(3);
        std::replace(path.begin(), path.end(), '\\', '/');
        const installers::FileData& data = record.data[record.perLanguage ? language : 0];
        SCOPED_TRACE(path);
        EXPECT_EQ(HostFile(dir / "C" / path),
                  Bytes(bytes.begin() + data.offset, bytes.begin() + data.offset + data.length));
        ++compared;
    }
    EXPECT_GT(compared, 0u);
}

TEST(ExtractTest, AProgramByItsListNameInTheInstallersFirstLanguage)
{
    TempFolder temp;
    const Outcome run = Extract(SampleDisc(), Request("Fax Relay", temp.Path() / "out"));
    ASSERT_EQ(run.code, kExtracted) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Tree(temp.Path() / "out"), (std::vector<std::string>{
                                             "C/",
                                             "C/System/",
                                             "C/System/Apps/",
                                             "C/System/Apps/FaxRelay/",
                                             "C/System/Apps/FaxRelay/FaxRelay.aif",
                                             "C/System/Apps/FaxRelay/FaxRelay.app",
                                             "C/System/Apps/FaxRelay/FaxRelay.rsc",
                                             "C/System/Install/",
                                             "C/System/Install/Fax Relay.sis",
                                         }));
    ExpectInstallersFiles(kSampleDisc / "Coll/faxrelay.sis", 0, temp.Path() / "out");
    EXPECT_EQ(run.out.rfind("Unpacked Fax Relay 2.03 (\\Coll\\faxrelay.sis) in EN (en_GB), \"!:\" as C:, into " +
                                (temp.Path() / "out").string() + "\n",
                            0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find("  C:\\System\\Apps\\FaxRelay\\FaxRelay.app: " +
                           (temp.Path() / "out/C/System/Apps/FaxRelay/FaxRelay.app").string() + " (written)\n"),
              std::string::npos)
        << run.out;
}

TEST(ExtractTest, TheLanguageAskedForByItsLocale)
{
    TempFolder temp;
    ExtractRequest request = Request("Fax Relay", temp.Path());
    request.locale = "ru_RU.UTF-8";
    const Outcome run = Extract(SampleDisc(), request);
    ASSERT_EQ(run.code, kExtracted) << run.err;
    ExpectInstallersFiles(kSampleDisc / "Coll/faxrelay.sis", 1, temp.Path());
    EXPECT_TRUE(fs::exists(temp.Path() / "C/System/Install/Пересылка факсов.sis"));

    // A language the installer lacks, asked for: refused, nothing written.
    request.locale = "fr";
    request.dir = temp.Path() / "fr";
    const Outcome french = Extract(SampleDisc(), request);
    EXPECT_EQ(french.code, kNotExtracted);
    EXPECT_EQ(french.err,
              "discshell: nothing unpacked: \\Coll\\faxrelay.sis has no language asked for (its languages: EN, RU)\n");
    EXPECT_FALSE(fs::exists(temp.Path() / "fr"));

    // A locale no handheld knows is the caller's mistake.
    request.locale = "tlh";
    const Outcome unknown = Extract(SampleDisc(), request);
    EXPECT_EQ(unknown.code, kExtractUsage);
    EXPECT_EQ(unknown.err, "discshell: no handheld language for the locale 'tlh'\n");
}

TEST(ExtractTest, TheDesktopsLanguageWhenTheInstallerHasIt)
{
    TempFolder temp;
    ExtractRequest request = Request("Fax Relay", temp.Path() / "ru");
    request.userLocale = "ru_RU.UTF-8";
    ASSERT_EQ(Extract(SampleDisc(), request).code, kExtracted);
    ExpectInstallersFiles(kSampleDisc / "Coll/faxrelay.sis", 1, temp.Path() / "ru");
    request.userLocale = "de_DE.UTF-8";
    request.dir = temp.Path() / "de";
    ASSERT_EQ(Extract(SampleDisc(), request).code, kExtracted);
    ExpectInstallersFiles(kSampleDisc / "Coll/faxrelay.sis", 0, temp.Path() / "de");
}

TEST(ExtractTest, ADiscPathGivesTheSameTreeAsTheName)
{
    TempFolder temp;
    ASSERT_EQ(Extract(SampleDisc(), Request("Lucky Sevens", temp.Path() / "name")).code, kExtracted);
    for (const std::string path : {"\\Coll\\lucky7.sis", "/coll/LUCKY7.SIS"}) {
        SCOPED_TRACE(path);
        const fs::path dir = temp.Path() / std::to_string(path[0]);
        const Outcome run = Extract(SampleDisc(), Request(path, dir));
        ASSERT_EQ(run.code, kExtracted) << run.err;
        EXPECT_EQ(Tree(dir), Tree(temp.Path() / "name"));
        for (const std::string& file : Tree(dir)) {
            if (file.back() != '/') {
                EXPECT_EQ(HostFile(dir / file), HostFile(temp.Path() / "name" / file)) << file;
            }
        }
    }
    // Its text is shown while installing, never written.
    const Outcome run = Extract(SampleDisc(), Request("Lucky Sevens", temp.Path() / "again"));
    EXPECT_NE(run.out.find("  shown while installing, not written: file 1 of \\Coll\\lucky7.sis\n"), std::string::npos)
        << run.out;
}

struct SiboCase {
    const char* name;
    const char* discFile;
    const char* placed;
};

TEST(ExtractTest, SiboProgramsWhereTheHandheldPutsThem)
{
    const SiboCase cases[] = {
        // On a SIBO/Series3 list: \Coll\Series3\ first.
        {"Chess 3", "Coll/Series3/chess3.app", "M/APP/chess3.app"},
        {"go moku", "Coll/Series3/gomoku.app", "M/APP/gomoku.app"},
        {"Currency Pad", "Coll/currency.app", "M/APP/currency.app"},
        // Longer than eight letters: the program's own name.
        {"World Clock", "Coll/worldclock.app", "M/APP/WldClock.app"},
    };
    for (const SiboCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const Outcome run = Extract(SampleDisc(), Request(c.name, temp.Path()));
        ASSERT_EQ(run.code, kExtracted) << run.err;
        EXPECT_EQ(Tree(temp.Path()), (std::vector<std::string>{"M/", "M/APP/", c.placed}));
        EXPECT_EQ(HostFile(temp.Path() / c.placed), HostFile(kSampleDisc / c.discFile));
    }
}

TEST(ExtractTest, AnOldProgramsFoldersAsTheDiscHoldsThem)
{
    TempFolder temp;
    // "Chess" is part of two lines of the old-software index: both folders.
    const Outcome run = Extract(SampleDisc(), Request("Chess", temp.Path()));
    ASSERT_EQ(run.code, kExtracted) << run.err;
    EXPECT_EQ(Tree(temp.Path()), (std::vector<std::string>{"0042/", "0042/0042.opo", "0043/", "0043/0043.opo"}));
    EXPECT_EQ(HostFile(temp.Path() / "0043/0043.opo"), HostFile(kSampleDisc / "Coll/Old/0043/0043.opo"));
    EXPECT_EQ(run.out.rfind("Unpacked \\Coll\\Old\\0042\\, \\Coll\\Old\\0043\\ into ", 0), 0u) << run.out;
}

TEST(ExtractTest, WhatCannotBeFoundIsSaid)
{
    TempFolder temp;
    const Outcome nobody = Extract(SampleDisc(), Request("Nobody", temp.Path() / "a"));
    EXPECT_EQ(nobody.code, kNotExtracted);
    EXPECT_EQ(nobody.err, "discshell: no program named \"Nobody\" on any list\n");
    const Outcome nothing = Extract(SampleDisc(), Request("\\Coll\\nothing.sis", temp.Path() / "a"));
    EXPECT_EQ(nothing.code, kNotExtracted);
    EXPECT_EQ(nothing.err, "discshell: no file or folder \\Coll\\nothing.sis on the disc\n");
    EXPECT_FALSE(fs::exists(temp.Path() / "a"));
}

// ---- Discs of the tests' own ----

TEST(ExtractTest, ANameOnSeveralListsTakesTheFirstInTheTreesOrder)
{
    TempDisc disc;
    disc.Write("\\EpocList\\Communications.txt", "Tool\r\na.sis\r\nTool\r\nc.sis\r\n");
    disc.Write("\\EpocList\\Calculators.txt", "Tool\r\nb.sis\r\n");
    disc.Write("\\EpocList\\Maps.txt", "Tool\r\na.sis\r\n");
    InstallerPlan a = Library();
    a.names = {"A", "A"};
    InstallerPlan b = Library();
    b.names = {"B", "B"};
    const Bytes aBytes = installer_files::InstallerBytes(a);
    const Bytes bBytes = installer_files::InstallerBytes(b);
    disc.Write("\\Coll\\a.sis", std::string(aBytes.begin(), aBytes.end()));
    disc.Write("\\Coll\\b.sis", std::string(bBytes.begin(), bBytes.end()));
    TempFolder temp;
    const Outcome run = Extract(disc.Disc(), Request("Tool", temp.Path()));
    ASSERT_EQ(run.code, kExtracted) << run.err;
    EXPECT_TRUE(fs::exists(temp.Path() / "C/System/Install/A.sis"));
    EXPECT_FALSE(fs::exists(temp.Path() / "C/System/Install/B.sis"));
    // Another list that opens another file is noted; one opening the same is not.
    EXPECT_EQ(run.err,
              "discshell: note: \"Tool\" is also on \\EpocList\\Calculators.txt, where Install opens "
              "\\Coll\\b.sis\n");
}

TEST(ExtractTest, AMissingInstallerIsSaidAsTheCheckerSaysIt)
{
    TempDisc disc;
    disc.Write("\\EpocList\\Maps.txt", "Map\r\nmap.sis\r\nHalf\r\n");
    TempFolder temp;
    EXPECT_EQ(Extract(disc.Disc(), Request("Map", temp.Path())).err,
              "discshell: no installer: \\Coll\\map.sis does not exist\n");
    EXPECT_EQ(Extract(disc.Disc(), Request("Half", temp.Path())).err, "discshell: List index out of bounds (3)\n");
    EXPECT_EQ(Tree(temp.Path()), std::vector<std::string>{});
}

TEST(ExtractTest, ADamagedOrHostileInstallerWritesNothingAnywhere)
{
    TempDisc disc;
    disc.Write("\\EpocList\\Maps.txt", "Broken\r\nbroken.sis\r\nHostile\r\nhostile.sis\r\n");
    Bytes broken = installer_files::InstallerBytes(Foxes());
    broken[broken.size() / 2] ^= 0x20;
    disc.Write("\\Coll\\broken.sis", std::string(broken.begin(), broken.end()));
    InstallerPlan hostile = Foxes();
    hostile.files[1].destination = "!:\\..\\..\\..\\escaped.app";
    const Bytes hostileBytes = installer_files::InstallerBytes(hostile);
    disc.Write("\\Coll\\hostile.sis", std::string(hostileBytes.begin(), hostileBytes.end()));
    TempFolder temp;
    const fs::path dir = temp.Path() / "a" / "b" / "c";
    const Outcome damaged = Extract(disc.Disc(), Request("Broken", dir));
    EXPECT_EQ(damaged.code, kNotExtracted);
    EXPECT_EQ(damaged.err.rfind("discshell: nothing unpacked: \\Coll\\broken.sis is damaged: checksum 0x", 0), 0u)
        << damaged.err;
    const Outcome escaping = Extract(disc.Disc(), Request("Hostile", dir));
    EXPECT_EQ(escaping.code, kNotExtracted);
    EXPECT_EQ(escaping.err,
              "discshell: nothing unpacked: \\Coll\\hostile.sis: file 2 (\"!:\\..\\..\\..\\escaped.app\"): "
              "refused for the name \"..\", which leaves its folder\n");
    EXPECT_EQ(Tree(temp.Path()), std::vector<std::string>{});
}

TEST(ExtractTest, TheRealInstallerOfAnotherMaker)
{
    TempDisc disc;
    disc.Write("\\EpocList\\Maps.txt", "Hello\r\nhello.sis\r\n");
    const Bytes hello = HostFile(fs::path(INSTALLER_TESTDATA_DIR) / "hello.sis");
    disc.Write("\\Coll\\hello.sis", std::string(hello.begin(), hello.end()));
    TempFolder temp;
    ExtractRequest request = Request("Hello", temp.Path());
    request.locale = "de";
    const Outcome run = Extract(disc.Disc(), request);
    ASSERT_EQ(run.code, kExtracted) << run.err;
    EXPECT_EQ(Tree(temp.Path()), (std::vector<std::string>{"C/", "C/System/", "C/System/Apps/", "C/System/Apps/Hello/",
                                                           "C/System/Apps/Hello/Hello.app", "C/System/Install/",
                                                           "C/System/Install/Hallo Tasche.sis"}));
    ExpectInstallersFiles(fs::path(INSTALLER_TESTDATA_DIR) / "hello.sis", 1, temp.Path());
    // Its record: the installer's own records, without the program's 5556 bytes.
    const Bytes record = HostFile(temp.Path() / "C/System/Install/Hallo Tasche.sis");
    EXPECT_EQ(record.size(), hello.size() - 5556);
    const installers::Installer read = installers::ReadInstaller(base::ByteReader(record.data(), record.size()));
    EXPECT_EQ(read.files[0].destination.bytes, "C:\\System\\Apps\\Hello\\Hello.app");
    EXPECT_EQ(record[24], 1);  // German, the second language
}

// ---- Disc images ----

// The sample disc as an ISO image in `temp`, opened.
disc::DiscRoot SampleImage(const TempFolder& temp)
{
    disc_images::MakeIso(kSampleDisc, temp.Path() / "disc.iso");
    std::string why;
    std::optional<disc::DiscRoot> image = test_support::OpenDisc(temp.Path() / "disc.iso", temp.Path(), why);
    if (!image)
        throw std::runtime_error(why);
    return std::move(*image);
}

TEST(ExtractTest, FromTheDiscsImageTheSameTree)
{
    TempFolder temp;
    const disc::DiscRoot image = SampleImage(temp);
    ASSERT_EQ(Extract(image, Request("Street Finder", temp.Path() / "image")).code, kExtracted);
    ASSERT_EQ(Extract(SampleDisc(), Request("Street Finder", temp.Path() / "folder")).code, kExtracted);
    EXPECT_EQ(Tree(temp.Path() / "image"), Tree(temp.Path() / "folder"));
    ExpectInstallersFiles(kSampleDisc / "Coll/streetfinder.sis", 0, temp.Path() / "image");
}

// The image cut short after it was opened, where the installer lies: the
// shell's own error, nothing written.
TEST(ExtractTest, AnImageThatCanNoLongerBeReadWhereTheInstallerLies)
{
    TempFolder temp;
    const disc::DiscRoot image = SampleImage(temp);
    const fs::path iso = temp.Path() / "disc.iso";
    const std::string bytes = disc_images::ReadAll(iso);
    const Bytes installer = HostFile(kSampleDisc / "Coll/modemtool.sis");
    const std::size_t at = bytes.find(std::string(installer.begin(), installer.end()));
    ASSERT_NE(at, std::string::npos);
    fs::resize_file(iso, at + installer.size() / 2);
    // By its disc path: the lists may lie past the cut too.
    const Outcome run = Extract(image, Request("\\Coll\\modemtool.sis", temp.Path() / "out"));
    EXPECT_EQ(run.code, kNotExtracted);
    EXPECT_EQ(run.err, "discshell: nothing unpacked: Cannot open file \\Coll\\modemtool.sis\n");
    EXPECT_FALSE(fs::exists(temp.Path() / "out"));
}

}  // namespace
