// A program's facts as the card, the search, the checker and the export read
// them: from installers, SIBO programs and folders the tests write, and from
// files that are missing, damaged or of no kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disc/DiscRoot.h"
#include "installers/ProgramDetails.h"
#include "support/InstallerFiles.h"
#include "support/TempDisc.h"

using namespace installers;
using installer_files::BitmapPlan;
using installer_files::Bytes;

namespace {

constexpr uint16_t kEnglish = 0x01;
constexpr uint16_t kFrench = 0x02;
constexpr uint16_t kGerman = 0x03;
constexpr uint16_t kAmerican = 0x0A;
constexpr uint16_t kRussian = 0x10;
const std::string kChessRu = "\xD8\xE0\xF5\xEC\xE0\xF2\xFB";  // "Шахматы" in Windows-1251
const std::string kChessFr =
    "\xC9"
    "checs";  // "Échecs" in Windows-1252

std::string AsString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

installer_files::IconPlan Icon(int side)
{
    installer_files::IconPlan icon;
    icon.picture = BitmapPlan{side, side, 8, true, installer_files::kPlain, {}};
    icon.mask = BitmapPlan{side, side, 1, false, installer_files::kPlain, {}};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            icon.picture.values.push_back(0x23);
            icon.mask.values.push_back(x == 0 && y == 0 ? 1 : 0);  // the corner hidden
        }
    }
    return icon;
}

installer_files::InstallerPlan Chess()
{
    installer_files::AifPlan aif;
    aif.uid = 0x10005A03;
    aif.captions = {{kEnglish, "Chess"}, {kRussian, kChessRu}};
    aif.icons = {Icon(24), Icon(48)};

    installer_files::InstallerPlan plan;
    plan.uid = 0x10005A03;
    plan.languages = {kEnglish, kFrench, kRussian};
    plan.names = {"Chess", kChessFr, kChessRu};
    plan.major = 2;
    plan.minor = 7;
    plan.files = {
        {0, 0, "chess.app", "!:\\System\\Apps\\Chess\\Chess.app", {Bytes(300, 0x11)}},
        {0, 0, "chess.aif", "!:\\System\\Apps\\Chess\\Chess.aif", {installer_files::AifFile(aif)}},
        {4, 0, "", "!:\\System\\Apps\\Chess\\Chess.ini", {}},
    };
    return plan;
}

TEST(ProgramDetailsTest, AnInstallerGivesItsFactsNamesAndIcon)
{
    const Bytes sis = installer_files::InstallerBytes(Chess());
    const ProgramDetails details = ReadProgramDetails(sis, Hashing::Sha256);

    EXPECT_EQ(details.kind, ProgramKind::EpocInstaller);
    EXPECT_STREQ(ProgramKindKey(details.kind), "epoc-sis");
    EXPECT_TRUE(details.error.empty()) << details.error;
    EXPECT_TRUE(details.HasFacts());
    EXPECT_EQ(details.size, sis.size());
    EXPECT_EQ(details.sha256.size(), 64u);
    ASSERT_TRUE(details.uid.has_value());
    EXPECT_EQ(*details.uid, 0x10005A03u);
    EXPECT_EQ(details.version, "2.07");
    EXPECT_EQ(details.languages, (std::vector<uint16_t>{kEnglish, kFrench, kRussian}));
    ASSERT_TRUE(details.target.has_value());
    EXPECT_EQ(*details.target, Target::Epoc32);

    // Each name decoded in its own language's code page.
    ASSERT_EQ(details.names.size(), 3u);
    EXPECT_EQ(details.names[0].utf8, "Chess");
    EXPECT_EQ(details.names[1].utf8,
              "\xC3\x89"
              "checs");
    EXPECT_EQ(details.names[2].utf8, "\xD0\xA8\xD0\xB0\xD1\x85\xD0\xBC\xD0\xB0\xD1\x82\xD1\x8B");
    EXPECT_EQ(details.names[2].text.bytes, kChessRu);
    EXPECT_EQ(NameLocale(details.names[1]), "fr_FR");

    ASSERT_EQ(details.files.size(), 3u);
    EXPECT_EQ(details.files[0].destination, "!:\\System\\Apps\\Chess\\Chess.app");
    EXPECT_EQ(details.files[0].length, 300u);
    EXPECT_EQ(details.files[2].length, 0u);
    ASSERT_TRUE(details.embeddedInstallers.has_value());
    EXPECT_EQ(*details.embeddedInstallers, 0u);

    // The larger icon, with the mask's hidden corner.
    EXPECT_EQ(details.icon.width, 48);
    EXPECT_EQ(details.icon.height, 48);
    EXPECT_EQ(details.icon.At(0, 0) >> 24, 0u);
    EXPECT_EQ(details.icon.At(1, 0) >> 24, 0xFFu);
    EXPECT_TRUE(details.problems.empty());
}

TEST(ProgramDetailsTest, TheNameShownFirstIsRussianThenEnglishThenTheFirst)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> languages;
        std::vector<std::string> names;
        std::string expected;
    };
    const Case cases[] = {
        {"Russian among others", {kEnglish, kFrench, kRussian}, {"Chess", kChessFr, kChessRu}, kChessRu},
        {"English when no Russian", {kFrench, kEnglish}, {kChessFr, "Chess"}, "Chess"},
        {"American English counts", {kGerman, kAmerican}, {"Schach", "Chess (US)"}, "Chess (US)"},
        {"else the first", {kGerman, kFrench}, {"Schach", kChessFr}, "Schach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installer_files::InstallerPlan plan;
        plan.languages = c.languages;
        plan.names = c.names;
        const ProgramDetails details = ReadProgramDetails(installer_files::InstallerBytes(plan));
        const ProgramName* name = PreferredName(details);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text.bytes, c.expected);
    }
    EXPECT_EQ(PreferredName(ProgramDetails{}), nullptr);
}

// Which names are Windows-1251 bytes as they stand, like the disc's lists.
TEST(ProgramDetailsTest, NamesInTheDiscsCodePageAreTheCyrillicAndSiboOnes)
{
    const struct {
        const char* what;
        ProgramName name;
        bool inDiscCodePage;
    } cases[] = {
        {"Russian 8-bit", {kRussian, {kChessRu, false}, ""}, true},
        {"Ukrainian 8-bit", {0x5D, {"x", false}, ""}, true},
        {"English 8-bit", {kEnglish, {"Chess", false}, ""}, false},
        {"French 8-bit (Windows-1252)", {kFrench, {kChessFr, false}, ""}, false},
        {"Russian in UTF-16", {kRussian, {std::string("\x28\x04", 2), true}, ""}, false},
        {"a SIBO program's, without a language", {0, {kChessRu, false}, ""}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InDiscCodePage(c.name), c.inDiscCodePage);
    }
}

TEST(ProgramDetailsTest, DamageIsToldAndWhatCanBeReadIsKept)
{
    const Bytes good = installer_files::InstallerBytes(Chess());

    Bytes badChecksum = good;
    badChecksum[installer_files::kChecksumAt] ^= 0xFF;
    const ProgramDetails checksum = ReadProgramDetails(badChecksum);
    EXPECT_EQ(checksum.kind, ProgramKind::EpocInstaller);
    EXPECT_TRUE(checksum.error.empty());
    EXPECT_TRUE(checksum.HasFacts());
    ASSERT_EQ(checksum.problems.size(), 1u);
    EXPECT_NE(checksum.problems[0].find("checksum"), std::string::npos) << checksum.problems[0];

    // Cut inside the header: nothing can be read, yet it is an installer.
    const Bytes cut(good.begin(), good.begin() + 40);
    const ProgramDetails shortFile = ReadProgramDetails(cut);
    EXPECT_EQ(shortFile.kind, ProgramKind::EpocInstaller);
    EXPECT_FALSE(shortFile.error.empty());
    EXPECT_FALSE(shortFile.HasFacts());
    EXPECT_EQ(shortFile.size, 40u);

    // Not a file of the handhelds at all, nor of any kind read here (a text
    // is a document: ForeignFileTest).
    const std::string binary("Sample\0\x01\x02 installer\x7F", 17);
    const ProgramDetails unknown = ReadProgramDetails(Bytes(binary.begin(), binary.end()));
    EXPECT_EQ(unknown.kind, ProgramKind::Unknown);
    EXPECT_STREQ(ProgramKindKey(unknown.kind), "unknown");
    EXPECT_TRUE(unknown.error.empty());
    EXPECT_FALSE(unknown.HasFacts());
}

TEST(ProgramDetailsTest, DamageOfAnEmbeddedInstallerIsTheOuterOnes)
{
    installer_files::InstallerPlan library;
    library.files = {{0, 0, "lib.dll", "!:\\System\\Libs\\lib.dll", {Bytes(40, 1)}}};
    Bytes inner = installer_files::InstallerBytes(library);
    inner.back() ^= 0x01;
    installer_files::InstallerPlan middle;
    middle.files = {{0, 0, "a", "!:\\a", {Bytes(3, 2)}}, {2, 0, "lib.sis", "", {inner}}};
    installer_files::InstallerPlan outer = Chess();
    outer.files.push_back({2, 0, "middle.sis", "", {installer_files::InstallerBytes(middle)}});
    const ProgramDetails details = ReadProgramDetails(installer_files::InstallerBytes(outer));
    ASSERT_EQ(details.problems.size(), 1u);
    EXPECT_EQ(details.problems[0].rfind("embedded installer 4: embedded installer 2: checksum 0x", 0), 0u)
        << details.problems[0];
    EXPECT_EQ(details.names[0].text.bytes, "Chess");
}

TEST(ProgramDetailsTest, SiboProgramsGiveTheirNameIconAndTarget)
{
    installer_files::PlanePlan plane{16, 16, std::vector<uint8_t>(256, 0)};
    plane.bits[17] = 1;
    const Bytes opl =
        installer_files::OplApplication("LOC::M:\\OPL\\CHESS.OPL", "Chess3.app", installer_files::PicFile({plane}));
    const ProgramDetails details = ReadProgramDetails(opl);
    EXPECT_EQ(details.kind, ProgramKind::SiboOpl);
    EXPECT_STREQ(ProgramKindKey(details.kind), "sibo-opl");
    ASSERT_TRUE(details.target.has_value());
    EXPECT_EQ(*details.target, Target::Epoc16);
    ASSERT_EQ(details.names.size(), 1u);
    EXPECT_EQ(NameLocale(details.names[0]), "und");
    EXPECT_FALSE(details.uid.has_value());
    EXPECT_EQ(details.icon.width, 16);
    EXPECT_EQ(details.icon.At(1, 1), 0xFF000000u);
    EXPECT_EQ(details.icon.At(0, 0), 0xFFFFFFFFu);

    std::string native = "ImageFileType**";
    native.push_back('\0');
    native.append(64, '\0');
    const ProgramDetails app = ReadProgramDetails(Bytes(native.begin(), native.end()));
    EXPECT_EQ(app.kind, ProgramKind::SiboApp);
    EXPECT_STREQ(ProgramKindKey(app.kind), "sibo-app");
}

TEST(ProgramDetailsTest, FilesOnTheDiscFoldersAndMissingOnes)
{
    TempDisc disc;
    const Bytes sis = installer_files::InstallerBytes(Chess());
    disc.Write("\\Coll\\chess.sis", AsString(sis));
    disc.Write("\\Coll\\Old\\0042\\0042.opo", std::string(1000, 'x'));
    disc.Write("\\Coll\\Old\\0042\\data\\board.dat", std::string(24, 'y'));
    const disc::DiscRoot root = disc.Disc();

    const ProgramDetails installer =
        ReadProgramDetails("\\Coll\\chess.sis", root.File("\\coll\\CHESS.SIS"), Hashing::Sha256);
    EXPECT_EQ(installer.kind, ProgramKind::EpocInstaller);
    EXPECT_EQ(installer.size, sis.size());
    EXPECT_EQ(installer.sha256, ReadProgramDetails(sis, Hashing::Sha256).sha256);

    const ProgramDetails folder = ReadProgramDetails("\\Coll\\Old\\0042\\", root.File("\\Coll\\Old\\0042\\"));
    EXPECT_EQ(folder.kind, ProgramKind::Folder);
    EXPECT_EQ(folder.fileCount, 2u);
    EXPECT_EQ(folder.size, 1024u);
    EXPECT_TRUE(folder.sha256.empty());
    EXPECT_FALSE(folder.HasFacts());

    const ProgramDetails missing = ReadProgramDetails("\\Coll\\gone.sis", root.File("\\Coll\\gone.sis"));
    EXPECT_EQ(missing.kind, ProgramKind::Unknown);
    EXPECT_EQ(missing.error, "Cannot open file \\Coll\\gone.sis");
    EXPECT_TRUE(missing.cannotOpen);
    EXPECT_FALSE(missing.HasFacts());
    // Only a file that cannot be opened says so: one read and refused does not.
    EXPECT_FALSE(installer.cannotOpen);
    EXPECT_FALSE(folder.cannotOpen);
}

}  // namespace
