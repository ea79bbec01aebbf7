// Installers and application information files built byte by byte: every
// fact read back, embedded installers, and installers that lie.

#include <gtest/gtest.h>

#include "InstallerTestFiles.h"
#include "installers/Installer.h"
#include "support/InstallerFiles.h"

using namespace installers;
using installer_files::AifPlan;
using installer_files::BitmapPlan;
using installer_files::Bytes;
using installer_files::FilePlan;
using installer_files::InstallerPlan;
using installer_files::Set16;
using installer_files::Set32;
using installer_tests::Over;
using installer_tests::RefusalOf;

namespace {

constexpr uint16_t kEnglish = 1;
constexpr uint16_t kRussian = 0x10;
const std::string kRussianName = "\xCA\xE0\xEB\xFC\xEA\xF3\xEB\xFF\xF2\xEE\xF0";  // "Калькулятор"

// A square colour icon of `side` pixels, its mask showing all but the corners.
installer_files::IconPlan Icon(int side, installer_files::Compression compression)
{
    installer_files::IconPlan icon;
    icon.picture = BitmapPlan{side, side, 8, true, compression, {}};
    icon.mask = BitmapPlan{side, side, 1, false, installer_files::kPlain, {}};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            icon.picture.values.push_back(x < side / 2 ? 0x05 : 0x23);  // red, yellow
            const bool corner = (x == 0 || x == side - 1) && (y == 0 || y == side - 1);
            icon.mask.values.push_back(corner ? 1 : 0);
        }
    }
    return icon;
}

AifPlan Aif()
{
    AifPlan aif;
    aif.uid = 0x10005A03;
    aif.captions = {{kEnglish, "Calculator"}, {kRussian, kRussianName}};
    aif.icons = {Icon(24, installer_files::kPlain), Icon(48, installer_files::kRle8)};
    return aif;
}

// Two languages; a program, its information file, a text per language, a
// file it makes itself and one of no data.
InstallerPlan Calculator()
{
    InstallerPlan plan;
    plan.uid = 0x10005A03;
    plan.languages = {kEnglish, kRussian};
    plan.names = {"Calculator", kRussianName};
    plan.major = 10;
    plan.minor = 3;
    plan.files = {
        {0, 0, "calc.app", "!:\\System\\Apps\\Calc\\Calc.app", {Bytes(300, 0xAA)}},
        {0, 0, "calc.aif", "!:\\System\\Apps\\Calc\\Calc.AIF", {installer_files::AifFile(Aif())}},
        {1, 0, "readme", "", {Bytes(17, 'e'), Bytes(23, 'r')}},
        {4, 0, "", "!:\\System\\Apps\\Calc\\Calc.ini", {}},
        {0, 0, "empty.dat", "!:\\Calc\\empty.dat", {Bytes()}},
    };
    return plan;
}

void ExpectCalculator(const Installer& installer)
{
    EXPECT_EQ(installer.uid, 0x10005A03u);
    EXPECT_EQ(installer.languages, (std::vector<uint16_t>{kEnglish, kRussian}));
    ASSERT_EQ(installer.names.size(), 2u);
    EXPECT_EQ(installer.names[0].bytes, "Calculator");
    EXPECT_EQ(installer.names[1].bytes, kRussianName);
    EXPECT_EQ(ToUtf8(installer.names[1], installer.languages[1]), "Калькулятор");
    EXPECT_EQ(VersionText(installer), "10.03");
    EXPECT_EQ(installer.target, Target::Epoc32);
    ASSERT_EQ(installer.files.size(), 5u);
    EXPECT_TRUE(installer.files[0].Is(FileKind::File));
    EXPECT_EQ(installer.files[0].destination.bytes, "!:\\System\\Apps\\Calc\\Calc.app");
    EXPECT_EQ(installer.files[0].data.size(), 1u);
    EXPECT_EQ(installer.files[0].data[0].length, 300u);
    EXPECT_TRUE(installer.files[2].Is(FileKind::Text));
    EXPECT_TRUE(installer.files[2].perLanguage);
    ASSERT_EQ(installer.files[2].data.size(), 2u);
    EXPECT_EQ(installer.files[2].data[0].length, 17u);
    EXPECT_EQ(installer.files[2].data[1].length, 23u);
    EXPECT_TRUE(installer.files[3].Is(FileKind::Null));
    EXPECT_EQ(installer.files[3].data[0].length, 0u);
    EXPECT_EQ(installer.files[4].data[0].length, 0u);
    // The information file, found by its name whatever its letter case.
    ASSERT_TRUE(installer.aif);
    EXPECT_EQ(*installer.aif, 1u);
    EXPECT_TRUE(installer.problems.empty()) << installer.problems.front();
}

TEST(InstallerTest, Release5FactsReadBack)
{
    const Bytes sis = installer_files::InstallerBytes(Calculator());
    ExpectCalculator(ReadInstaller(Over(sis)));
}

TEST(InstallerTest, Release6FactsReadBack)
{
    InstallerPlan plan = Calculator();
    plan.release6 = true;
    plan.installerVersion = 0xC8;
    const Bytes sis = installer_files::InstallerBytes(plan);
    const Installer installer = ReadInstaller(Over(sis));
    EXPECT_TRUE(installer.release6);
    EXPECT_FALSE(installer.compressed);
    ExpectCalculator(installer);
    EXPECT_EQ(installer.files[2].data[1].originalLength, 23u);
    EXPECT_EQ(ReadInstallerAif(Over(sis), installer).captions.size(), 2u);
}

TEST(InstallerTest, MarkedForSibo)
{
    InstallerPlan plan = Calculator();
    plan.installerVersion = 0x10;
    EXPECT_EQ(ReadInstaller(Over(installer_files::InstallerBytes(plan))).target, Target::Epoc16);
}

TEST(InstallerTest, ItsApplicationInformation)
{
    const Bytes sis = installer_files::InstallerBytes(Calculator());
    const Installer installer = ReadInstaller(Over(sis));
    const installers::Aif aif = ReadInstallerAif(Over(sis), installer);
    EXPECT_EQ(aif.uid, 0x10005A03u);
    ASSERT_EQ(aif.captions.size(), 2u);
    EXPECT_EQ(aif.captions[0].language, kEnglish);
    EXPECT_EQ(aif.captions[0].text.bytes, "Calculator");
    EXPECT_EQ(ToUtf8(aif.captions[1].text, aif.captions[1].language), "Калькулятор");
    ASSERT_EQ(aif.icons.size(), 2u);
    const AifIcon* icon = LargestIcon(aif);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->picture.width, 48);
    EXPECT_EQ(icon->bitmap.compression, BitmapCompression::Rle8);
    EXPECT_EQ(icon->picture.At(0, 0) >> 24, 0x00u);  // a corner the mask hides
    EXPECT_EQ(icon->picture.At(1, 0), 0xFFFF0000u);  // red, shown
    EXPECT_EQ(icon->picture.At(47, 1), 0xFFFFFF00u);
}

TEST(InstallerTest, WithoutApplicationInformation)
{
    InstallerPlan plan = Calculator();
    plan.files.erase(plan.files.begin() + 1);
    const Bytes sis = installer_files::InstallerBytes(plan);
    const Installer installer = ReadInstaller(Over(sis));
    EXPECT_FALSE(installer.aif);
    EXPECT_EQ(RefusalOf([&] { ReadInstallerAif(Over(sis), installer); }), "installs no application information file");
}

TEST(InstallerTest, AifColourIconRanksAboveALargerGreyOne)
{
    AifPlan plan = Aif();
    installer_files::IconPlan grey = Icon(64, installer_files::kPlain);
    grey.picture.colour = false;
    plan.icons.push_back(grey);
    const installers::Aif aif = ReadAif(Over(installer_files::AifFile(plan)));
    ASSERT_EQ(aif.icons.size(), 3u);
    EXPECT_EQ(LargestIcon(aif)->picture.width, 48);
}

struct AifDamage {
    const char* name;
    void (*damage)(Bytes&);
    const char* refusal;
};

void PrintTo(const AifDamage& c, std::ostream* out)
{
    *out << c.name;
}

using installer_files::Get32;

const AifDamage kAifDamage[] = {
    {"another kind of file", [](Bytes& b) { b[4] = 0x42; }, "not an application information file"},
    {"UID checksum", [](Bytes& b) { b[15] ^= 0x80; }, "UID checksum does not match"},
    {"trailer past the end", [](Bytes& b) { Set32(b, 16, 0xFFFFFFF0); }, "caption list runs past the end of the file"},
    // 1000 as a two-byte count.
    {"a thousand captions", [](Bytes& b) { Set16(b, Get32(b, 16), 1000 << 2 | 1); },
     "claims 1000 captions (at most 512)"},
    {"a caption past the end", [](Bytes& b) { Set32(b, Get32(b, 16) + 1, 0x7FFFFFFF); },
     "caption runs past the end of the file"},
    {"icons past the end", [](Bytes& b) { Set32(b, Get32(b, 16) + 1 + 12 + 1, 0x7FFFFFFF); },
     "bitmap header runs past the end of the file"},
    // The first icon's bitmap claims all the rest of the file: no room is
    // left for its mask.
    {"no room for a mask", [](Bytes& b) { Set32(b, 20, static_cast<uint32_t>(b.size() - 20)); },
     "bitmap header runs past the end of the file"},
};

TEST(InstallerTest, DamagedAifIsRefusedWithItsReason)
{
    for (const AifDamage& c : kAifDamage) {
        SCOPED_TRACE(testing::PrintToString(c));
        Bytes aif = installer_files::AifFile(Aif());
        ASSERT_EQ(RefusalOf([&] { ReadAif(Over(aif)); }), "");
        c.damage(aif);
        EXPECT_EQ(RefusalOf([&] { ReadAif(Over(aif)); }), c.refusal);
    }
}

// ---- Embedded installers ----

TEST(InstallerTest, EmbeddedInstallerReadWithItsOwnFacts)
{
    InstallerPlan inner;
    inner.uid = 0x10001111;
    inner.names = {"Library"};
    inner.files = {{0, 0, "lib.dll", "!:\\System\\Libs\\lib.dll", {Bytes(40, 1)}}};
    InstallerPlan outer = Calculator();
    outer.files.push_back({2, 0, "lib.sis", "", {installer_files::InstallerBytes(inner)}});
    const Installer installer = ReadInstaller(Over(installer_files::InstallerBytes(outer)));
    EXPECT_TRUE(installer.problems.empty()) << installer.problems.front();
    const FileRecord& record = installer.files.back();
    EXPECT_TRUE(record.Is(FileKind::Installer));
    ASSERT_EQ(record.embedded.size(), 1u);
    EXPECT_EQ(record.embedded[0].uid, 0x10001111u);
    EXPECT_EQ(record.embedded[0].names[0].bytes, "Library");
    EXPECT_EQ(record.embedded[0].files[0].destination.bytes, "!:\\System\\Libs\\lib.dll");
}

// Where the last file record keeps its data's place, in an installer whose
// last file is of one language: the component name follows the records, and
// the length comes just before the place.
size_t LastDataPlace(const Bytes& sis)
{
    return Get32(sis, installer_files::kNamesPlaceAt) - 4;
}

TEST(InstallerTest, EmbeddedInstallerThatIsItselfIsAProblemNotALoop)
{
    InstallerPlan plan = Calculator();
    plan.files.push_back({2, 0, "self.sis", "", {Bytes(8, 0)}});
    Bytes sis = installer_files::InstallerBytes(plan);
    const size_t place = LastDataPlace(sis);
    Set32(sis, place - 4, static_cast<uint32_t>(sis.size()));
    Set32(sis, place, 0);
    installer_files::SetChecksum(sis);
    const Installer installer = ReadInstaller(Over(sis));
    ASSERT_EQ(installer.problems.size(), 1u);
    EXPECT_EQ(installer.problems[0], "embedded installer 6 is the installer itself");
    EXPECT_TRUE(installer.files.back().embedded.empty());
}

TEST(InstallerTest, EmbeddedInstallerNestingStopsAtItsDepth)
{
    InstallerPlan plan;
    Bytes sis = installer_files::InstallerBytes(plan);
    for (int depth = 0; depth < kMaxNesting + 2; ++depth) {
        InstallerPlan outer;
        outer.files = {{2, 0, "inner.sis", "", {sis}}};
        sis = installer_files::InstallerBytes(outer);
    }
    const Installer installer = ReadInstaller(Over(sis));
    int depth = 0;
    const Installer* level = &installer;
    const Installer* deepest = level;
    while (level != nullptr) {
        deepest = level;
        level = level->files.empty() || level->files[0].embedded.empty() ? nullptr : &level->files[0].embedded[0];
        depth += level != nullptr;
    }
    EXPECT_EQ(depth, kMaxNesting);
    EXPECT_EQ(deepest->problems, std::vector<std::string>{"embedded installer 1 is nested too deep"});
}

// One installer embedded again and again: the reads stop at a total, so a
// file cannot make the reader's work grow without end.
TEST(InstallerTest, EmbeddedInstallerManyEmbeddedStopAtATotal)
{
    const Bytes inner = installer_files::InstallerBytes(InstallerPlan{});
    InstallerPlan outer;
    outer.files.assign(kMaxEmbeddedInstallers + 3, FilePlan{2, 0, "inner.sis", "", {inner}});
    const Installer installer = ReadInstaller(Over(installer_files::InstallerBytes(outer)));
    size_t read = 0;
    for (const FileRecord& file : installer.files)
        read += file.embedded.size();
    EXPECT_EQ(read, static_cast<size_t>(kMaxEmbeddedInstallers));
    ASSERT_EQ(installer.problems.size(), 3u);
    EXPECT_EQ(installer.problems[0],
              "embedded installer " + std::to_string(kMaxEmbeddedInstallers + 1) + " is one too many");
}

TEST(InstallerTest, EmbeddedInstallerUnreadableIsAProblemOfTheOuterOne)
{
    InstallerPlan outer = Calculator();
    outer.files.push_back({2, 0, "broken.sis", "", {Bytes(20, 0x19)}});
    const Installer installer = ReadInstaller(Over(installer_files::InstallerBytes(outer)));
    EXPECT_EQ(installer.problems, std::vector<std::string>{"embedded installer 6: not an EPOC installer"});
    EXPECT_EQ(VersionText(installer), "10.03");
}

// ---- Installers that lie ----

struct InstallerDamage {
    const char* name;
    void (*damage)(Bytes&);
    const char* refusal;  // "" when the facts still read
    const char* problem;  // the first problem then, "" for none
};

void PrintTo(const InstallerDamage& c, std::ostream* out)
{
    *out << c.name;
}

const InstallerDamage kInstallerDamage[] = {
    {"nothing at all", [](Bytes& b) { b.clear(); }, "installer header runs past the end of the file", ""},
    {"header cut short", [](Bytes& b) { b.resize(40); }, "installer header runs past the end of the file", ""},
    {"not an installer", [](Bytes& b) { b[8] = 0x18; }, "not an EPOC installer", ""},
    {"another second UID", [](Bytes& b) { b[4] = 0x6E; }, "not an EPOC installer", ""},
    {"sixty thousand languages", [](Bytes& b) { Set16(b, installer_files::kLanguageCountAt, 60000); },
     "claims 60000 languages (at most 256)", ""},
    // Counts within the limits fail at the first list that does not fit.
    {"two hundred languages in a small file", [](Bytes& b) { Set16(b, installer_files::kLanguageCountAt, 200); },
     "component name runs past the end of the file", ""},
    {"no language", [](Bytes& b) { Set16(b, installer_files::kLanguageCountAt, 0); }, "lists no language", ""},
    {"sixty thousand files", [](Bytes& b) { Set16(b, installer_files::kFileCountAt, 60000); },
     "claims 60000 files (at most 8192)", ""},
    {"five thousand files in a small file", [](Bytes& b) { Set16(b, installer_files::kFileCountAt, 5000); },
     "file list holds a record of unknown kind 10", ""},
    {"languages past the end", [](Bytes& b) { Set32(b, installer_files::kLanguagesPlaceAt, 0xFFFFFFF0); },
     "language list runs past the end of the file", ""},
    {"files past the end", [](Bytes& b) { Set32(b, installer_files::kFilesPlaceAt, 0xFFFFFFF0); },
     "file list runs past the end of the file", ""},
    {"name past the end", [](Bytes& b) { Set32(b, installer_files::kNamesPlaceAt, 0xFFFFFFF0); },
     "component name runs past the end of the file", ""},
    {"a name longer than the file", [](Bytes& b) { Set32(b, Get32(b, installer_files::kNamesPlaceAt), 0x7FFFFFFF); },
     "component name runs past the end of the file", ""},
    {"a record of unknown kind", [](Bytes& b) { Set32(b, Get32(b, installer_files::kFilesPlaceAt), 9); },
     "file list holds a record of unknown kind 9", ""},
    {"a destination past the end",
     [](Bytes& b) { Set32(b, Get32(b, installer_files::kFilesPlaceAt) + 24, 0xFFFFFFF0); },
     "destination runs past the end of the file", ""},
    {"a file's data past the end",
     [](Bytes& b) { Set32(b, Get32(b, installer_files::kFilesPlaceAt) + 32, 0xFFFFFFF0); }, "",
     "file 1's data runs past the end of the installer"},
    {"a file's length past the end",
     [](Bytes& b) { Set32(b, Get32(b, installer_files::kFilesPlaceAt) + 28, 0x7FFFFFFF); }, "",
     "file 1's data runs past the end of the installer"},
    {"the UID checksum", [](Bytes& b) { b[13] ^= 0x10; }, "", "UID checksum 0x"},
};

TEST(InstallerTest, DamagedInstallerIsRefusedOrReportedWithItsReason)
{
    for (const InstallerDamage& c : kInstallerDamage) {
        SCOPED_TRACE(testing::PrintToString(c));
        Bytes sis = installer_files::InstallerBytes(Calculator());
        c.damage(sis);
        if (sis.size() > 18)
            installer_files::SetChecksum(sis);  // only the damage itself is wrong
        Installer installer;
        EXPECT_EQ(RefusalOf([&] { installer = ReadInstaller(Over(sis)); }), c.refusal);
        if (*c.refusal == '\0') {
            ASSERT_FALSE(installer.problems.empty());
            EXPECT_EQ(installer.problems[0].rfind(c.problem, 0), 0u) << installer.problems[0];
            EXPECT_EQ(installer.names[0].bytes, "Calculator");
        }
    }
}

TEST(InstallerTest, AWrongChecksumIsAProblem)
{
    Bytes sis = installer_files::InstallerBytes(Calculator());
    sis[sis.size() - 1] ^= 0xFF;
    const Installer installer = ReadInstaller(Over(sis));
    ASSERT_EQ(installer.problems.size(), 1u);
    EXPECT_EQ(installer.problems[0].rfind("checksum 0x", 0), 0u);
}

}  // namespace

namespace {

// ---- Requisites, conditions and the installer's own records ----

TEST(InstallerTest, RequisitesReadBackInEachLanguage)
{
    InstallerPlan plan = Calculator();
    plan.requisites = {{0x10003A3B, 1, 20, 0, {"OPL runtime", kRussianName}}, {0x10005555, 0, 5, 7, {"Lib", "Lib"}}};
    const Installer installer = ReadInstaller(Over(installer_files::InstallerBytes(plan)));
    EXPECT_TRUE(installer.problems.empty()) << installer.problems.front();
    ASSERT_EQ(installer.requisites.size(), 2u);
    EXPECT_EQ(installer.requisites[0].uid, 0x10003A3Bu);
    EXPECT_EQ(installer.requisites[0].versionMajor, 1);
    EXPECT_EQ(installer.requisites[0].versionMinor, 20);
    ASSERT_EQ(installer.requisites[0].names.size(), 2u);
    EXPECT_EQ(installer.requisites[0].names[0].bytes, "OPL runtime");
    EXPECT_EQ(installer.requisites[0].names[1].bytes, kRussianName);
    EXPECT_EQ(installer.requisites[1].variant, 7u);
    ExpectCalculator(installer);
}

TEST(InstallerTest, RequisitesPastTheEndAreRefused)
{
    InstallerPlan plan = Calculator();
    plan.requisites = {{0x10003A3B, 1, 20, 0, {"OPL runtime", "OPL"}}};
    Bytes sis = installer_files::InstallerBytes(plan);
    Set32(sis, installer_files::kRequisitesPlaceAt, 0xFFFFFF00);
    installer_files::SetChecksum(sis);
    EXPECT_EQ(RefusalOf([&] { ReadInstaller(Over(sis)); }), "requisite list runs past the end of the file");
}

TEST(InstallerTest, FilesInsideAConditionAreMarked)
{
    InstallerPlan plan = Calculator();
    // IF before the third file, ELSE before the fourth, ENDIF before the fifth.
    plan.otherRecords = {{2, installer_files::IfRecord(Bytes(12, 0x33))},
                         {3, installer_files::ElseRecord()},
                         {4, installer_files::EndIfRecord()}};
    const Installer installer = ReadInstaller(Over(installer_files::InstallerBytes(plan)));
    EXPECT_TRUE(installer.problems.empty()) << installer.problems.front();
    EXPECT_EQ(installer.conditions, 1u);
    ASSERT_EQ(installer.files.size(), 5u);
    std::vector<bool> conditional;
    for (const FileRecord& file : installer.files)
        conditional.push_back(file.conditional);
    EXPECT_EQ(conditional, (std::vector<bool>{false, false, true, true, false}));
    EXPECT_EQ(installer.files[4].destination.bytes, "!:\\Calc\\empty.dat");
}

// The records end where the files' data begins (the writer puts the data
// last), and each destination's place is where its text is.
TEST(InstallerTest, WhereTheRecordsEndAndTheDestinationsLie)
{
    const Bytes sis = installer_files::InstallerBytes(Calculator());
    const Installer installer = ReadInstaller(Over(sis));
    uint32_t firstData = static_cast<uint32_t>(sis.size());
    for (const FileRecord& file : installer.files) {
        for (const FileData& data : file.data)
            if (data.length > 0)
                firstData = std::min(firstData, data.offset);
        EXPECT_EQ(std::string(sis.begin() + file.destinationAt,
                              sis.begin() + file.destinationAt + file.destination.bytes.size()),
                  file.destination.bytes);
    }
    EXPECT_EQ(installer.recordEnd, firstData);
}

}  // namespace
