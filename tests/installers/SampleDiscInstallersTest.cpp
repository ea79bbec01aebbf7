// The sample disc's installers read back through the readers: every EPOC
// installer in English and Russian with its version, UID and icons, every
// SIBO program with its kind, name and icon, and the names the disc's lists
// give them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "InstallerTestFiles.h"
#include "base/Cp1251.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "installers/Installer.h"
#include "installers/ProgramDetails.h"
#include "installers/Sibo.h"
#include "support/DiscRoots.h"

using namespace installers;
using installer_tests::FileBytes;
using installer_tests::Over;

namespace {

namespace fs = std::filesystem;

// Each test that reads a language list or a pair of names takes them in this order, so index 0 is
// the English text and index 1 the Russian one.
constexpr uint16_t kEnglish = 0x01;
constexpr uint16_t kRussian = 0x10;

// One row is all that the first test expects of one installer, from its header down to the packing
// of its icons. The colour and mask fields hold for each icon in the file, not just the largest.
struct EpocCase {
    const char* file;  // under Coll, UTF-8
    // Has to differ from the other rows' and to stand both in the installer and in its information
    // file.
    uint32_t uid;
    const char* version;
    bool release6;
    const char* english;
    const char* russian;  // UTF-8
    // Used twice over, as folder and as file name: SpaceDash stands for
    // !:\System\Apps\SpaceDash\SpaceDash.app and its .rsc and .aif.
    const char* folder;   // of \System\Apps\ where it installs
    // In the order the information file holds the icons, since the whole vector is compared. 48
    // must be among them and be the largest.
    std::vector<int> sides;
    int colourBits;
    BitmapCompression colourPacking;
    // 1 or 8. It also picks the check on the icon's edge: no partly opaque pixels with 1, more
    // than 20 with 8.
    int maskBits;
};

constexpr auto kPlain = BitmapCompression::None;
constexpr auto kRle8 = BitmapCompression::Rle8;
constexpr auto kRle12 = BitmapCompression::Rle12;
constexpr auto kRle16 = BitmapCompression::Rle16;

// A row added here is taken up by the read-back, icon and table tests by itself. The count of
// listed programs in the last test is a plain number and has to be changed by hand once a list
// names the new file.
const std::vector<EpocCase> kEpoc = {
    {"spacedash.sis", 0x1000A1F0, "1.02", false, "Space Dash", "Космический рывок", "SpaceDash", {24, 48}, 8, kRle8, 1},
    {"astminer.sis",
     0x1000A2B4,
     "2.10",
     false,
     "asteroid miner",
     "Астероидный шахтёр",
     "AstMiner",
     {24, 48},
     12,
     kRle12,
     8},
    {"babochki.sis", 0x1000A31C, "1.00", false, "Butterflies", "Бабочки", "Babochki", {24, 48}, 16, kRle16, 8},
    {"lucky7.sis", 0x1000A457, "3.01", false, "Lucky Sevens", "Счастливые семёрки", "Lucky7", {24, 48}, 8, kPlain, 1},
    {"cardtower.sis",
     0x1000A5C2,
     "1.15",
     false,
     "Card Tower",
     "Карточная башня",
     "CardTower",
     {24, 32, 48},
     8,
     kRle8,
     1},
    {"patience.sis",
     0x1000A60D,
     "1.20",
     false,
     "patience corner",
     "Уголок пасьянса",
     "Patience",
     {24, 48},
     12,
     kRle12,
     1},
    {"faxrelay.sis", 0x1000A78E, "2.03", false, "Fax Relay", "Пересылка факсов", "FaxRelay", {24, 48}, 16, kPlain, 1},
    {"modemtool.sis", 0x1000A839, "1.07", false, "Modem Tool", "Настройка модема", "ModemTool", {24, 48}, 8, kRle8, 8},
    {"streetfinder.sis",
     0x1000A9A3,
     "4.00",
     true,
     "Street Finder",
     "Поиск улиц",
     "StreetFinder",
     {24, 32, 48},
     16,
     kRle16,
     8},
    {"метро.sis", 0x1000AA41, "1.10", false, "Metro Map", "Карта метро", "Metro", {24, 48}, 8, kRle8, 1},
    {"loancalc.sis",
     0x1000AB68,
     "2.05",
     false,
     "Loan Calculator",
     "Кредитный калькулятор",
     "LoanCalc",
     {24, 48},
     12,
     kRle12,
     8},
    {"unitcalc.sis", 0x1000AC17, "1.31", false, "unit calc", "Перевод единиц", "UnitCalc", {24, 48}, 8, kRle8, 8},
    {"rpndesk.sis", 0x1000AD95, "3.12", true, "RPN Desk", "Стековый калькулятор", "RpnDesk", {24, 48}, 12, kRle12, 1},
};

// With side 0 the test checks that there is no icon and goes on to the next row, so planes is not
// looked at.
struct SiboCase {
    const char* file;  // under Coll
    SiboKind kind;
    const char* name;
    const char* source;
    int side;    // of the icon; 0 for none
    int planes;  // 1: black; 2: black and grey
};

// Paths use forward slashes, as the test that compares the tables with the folder makes its own
// that way. chess3 is there in two builds with the same name and source, told apart by the icon:
// 48 pixels in two planes against 24 in one.
const std::vector<SiboCase> kSibo = {
    {"Series3/chess3.app", SiboKind::OplApplication, "Chess3", "M:\\OPL\\CHESS3.OPL", 48, 2},
    {"chess3.app", SiboKind::OplApplication, "Chess3", "M:\\OPL\\CHESS3.OPL", 24, 1},
    {"Series3/budget.app", SiboKind::OplApplication, "Budget", "M:\\OPL\\BUDGET.OPL", 48, 2},
    {"Series3/reversi.app", SiboKind::OplApplication, "Reversi", "M:\\OPL\\REVERSI.OPL", 48, 2},
    {"Series3/gomoku.app", SiboKind::NativeApplication, "", "", 0, 0},
    {"currency.app", SiboKind::OplApplication, "Currency", "M:\\OPL\\CURRENCY.OPL", 24, 1},
    {"wordchain.app", SiboKind::OplApplication, "WrdChain", "M:\\OPL\\WRDCHAIN.OPL", 48, 2},
    {"anagram.app", SiboKind::OplApplication, "Anagram", "M:\\OPL\\ANAGRAM.OPL", 48, 2},
    {"worldclock.app", SiboKind::OplApplication, "WldClock", "M:\\OPL\\WLDCLOCK.OPL", 48, 2},
    {"alarmpad.app", SiboKind::OplApplication, "AlarmPad", "M:\\OPL\\ALARMPAD.OPL", 48, 2},
};

// The programs that show what a program needs, each read back as the card
// reads it: its code, release and machines, what it requires.
struct NeedsCase {
    const char* file;  // under Coll
    uint32_t uid;
    const char* version;
    const char* english;
    const char* russian;  // UTF-8
    // One of the words CodeOf returns, spelled the same.
    const char* code;     // "opl", "native", "both", "none"
    Release release;
    // Keys as ReachRuleKey spells them, in the order the reader gives the rules; the same keys in
    // another order fail.
    std::vector<std::string> rules;
    // UIDs of the programs it requires, in the installer's order; empty where it requires none.
    std::vector<uint32_t> requisites;
};

// The two rows with requisites cover both cases: Chart Maker asks for 0x1000B154, which is Graph
// Library a row above, while Mail Check asks for 0x1000BFF0, a UID that no row in these tables
// has.
const std::vector<NeedsCase> kNeeds = {
    {"quicknotes.sis",
     0x1000AE21,
     "1.04",
     "Quick Notes",
     "Быстрые заметки",
     "opl",
     Release::R3,
     {"release-3", "opl-any-runtime"},
     {}},
    {"powermeter.sis",
     0x1000AF32,
     "2.01",
     "Power Meter",
     "Заряд батареи",
     "native",
     Release::R5,
     {"release-5", "native-handheld"},
     {}},
    {"agendasync.sis",
     0x1000B043,
     "1.00",
     "Agenda Sync",
     "Синхронизация ежедневника",
     "native",
     Release::R6,
     {"release-6", "native-handheld"},
     {}},
    {"graphlib.sis",
     0x1000B154,
     "1.10",
     "Graph Library",
     "Библиотека графиков",
     "native",
     Release::R5,
     {"release-5", "native-handheld"},
     {}},
    {"chartmaker.sis",
     0x1000B265,
     "1.02",
     "Chart Maker",
     "Диаграммы",
     "both",
     Release::R5,
     {"release-5", "native-handheld"},
     {0x1000B154}},
    {"mailcheck.sis",
     0x1000B376,
     "1.00",
     "Mail Check",
     "Проверка почты",
     "opl",
     Release::R3,
     {"release-3", "opl-any-runtime"},
     {0x1000BFF0}},
};

// What the disc carries beside the handhelds' programs.
const std::vector<std::pair<const char*, ProgramKind>> kOthers = {
    {"tiles.zip", ProgramKind::Archive}, {"pcsync.exe", ProgramKind::PcProgram}, {"manual.pdf", ProgramKind::Document}};

fs::path Coll()
{
    return fs::path(SAMPLE_DISC_DIR) / "Coll";
}

// The test for both codes must come first: with it after the others, a program holding OPL and
// native code would come out as "opl".
std::string CodeOf(const ProgramCode& code)
{
    return code.opl && code.native ? "both" : code.opl ? "opl" : code.native ? "native" : "none";
}

// Details without machines give an empty list, the same as machines without rules, so a row with
// rules fails in either case.
std::vector<std::string> RulesOf(const ProgramDetails& details)
{
    std::vector<std::string> rules;
    if (details.machines)
        for (ReachRule rule : details.machines->rules)
            rules.push_back(ReachRuleKey(rule));
    return rules;
}

// Pixels of the icon by their alpha: none, partly, fully opaque.
struct Opacity {
    // The three add up to the number of pixels, as each pixel is counted once.
    size_t clear = 0, partly = 0, opaque = 0;
};

Opacity OpacityOf(const pictures::Image& picture)
{
    Opacity o;
    for (uint32_t pixel : picture.pixels) {
        // Alpha is the top byte of the pixel: 0x80FF0000 gives 0x80 and counts as partly opaque.
        // The conditional below yields the member itself, not a copy, so the increment lands in
        // the chosen counter.
        const uint32_t alpha = pixel >> 24;
        (alpha == 0 ? o.clear : alpha == 0xFF ? o.opaque : o.partly)++;
    }
    return o;
}

// Follows each installer inwards: the header and names, then the file records, then the
// information file found through them, and last the pixels of its largest icon. A failed ASSERT
// leaves the whole test, so the rows after it are not checked in that run.
TEST(SampleDiscInstallersTest, EpocInstallersReadBackInBothLanguages)
{
    // Kept outside the loop so that a UID is compared with those of all the rows before it.
    std::set<uint32_t> uids;
    for (const EpocCase& c : kEpoc) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = FileBytes(Coll() / c.file);
        const Installer installer = ReadInstaller(Over(bytes));
        // The message is only built when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(installer.problems.empty()) << installer.problems.front();
        EXPECT_EQ(installer.uid, c.uid);
        EXPECT_TRUE(uids.insert(c.uid).second) << "UID shared";
        EXPECT_EQ(VersionText(installer), c.version);
        EXPECT_EQ(installer.release6, c.release6);
        EXPECT_FALSE(installer.compressed);
        EXPECT_EQ(installer.target, Target::Epoc32);
        EXPECT_EQ(installer.languages, (std::vector<uint16_t>{kEnglish, kRussian}));
        // Stops here on another count, as the lines below index both names.
        ASSERT_EQ(installer.names.size(), 2u);
        EXPECT_EQ(installer.names[0].bytes, c.english);
        // The raw bytes are compared first, then the conversion back, so a mistake in one does not
        // hide behind the other. "Карта метро" is 11 bytes in Windows-1251 and 21 in UTF-8.
        EXPECT_EQ(installer.names[1].bytes, base::Utf8ToCp1251(c.russian));
        EXPECT_EQ(ToUtf8(installer.names[1], kRussian), c.russian);

        // The application, its resource in each language and its information file.
        const std::string apps = std::string("!:\\System\\Apps\\") + c.folder + "\\" + c.folder;
        // Only records of kind File count here; records of other kinds may stand among them
        // without failing the comparison.
        std::vector<std::string> destinations;
        for (const FileRecord& file : installer.files)
            if (file.Is(FileKind::File))
                destinations.push_back(file.destination.bytes);
        EXPECT_EQ(destinations, (std::vector<std::string>{apps + ".app", apps + ".rsc", apps + ".aif"}));
        // aif is an optional index into files, so it is tested before the lines below dereference
        // it.
        ASSERT_TRUE(installer.aif);
        EXPECT_EQ(installer.files[*installer.aif].destination.bytes, apps + ".aif");
        // Counts on the .rsc record standing right before the .aif one. Its two data blocks are
        // the English and the Russian resource.
        EXPECT_EQ(installer.files[*installer.aif - 1].data.size(), 2u) << "the resource is one a language";

        const Aif aif = ReadInstallerAif(Over(bytes), installer);
        EXPECT_EQ(aif.uid, c.uid);
        ASSERT_EQ(aif.captions.size(), 2u);
        EXPECT_EQ(aif.captions[0].language, kEnglish);
        EXPECT_EQ(aif.captions[0].text.bytes, c.english);
        EXPECT_EQ(aif.captions[1].language, kRussian);
        EXPECT_EQ(ToUtf8(aif.captions[1].text, aif.captions[1].language), c.russian);

        // Gathered over the loop and compared once, so a missing, extra or reordered icon fails as
        // well as one of the wrong size.
        std::vector<int> sides;
        for (const AifIcon& icon : aif.icons) {
            sides.push_back(icon.picture.width);
            EXPECT_EQ(icon.picture.height, icon.picture.width);
            EXPECT_TRUE(icon.bitmap.colour);
            EXPECT_EQ(icon.bitmap.bitsPerPixel, c.colourBits);
            EXPECT_EQ(icon.bitmap.compression, c.colourPacking);
            EXPECT_FALSE(icon.mask.colour);
            EXPECT_EQ(icon.mask.bitsPerPixel, c.maskBits);
            EXPECT_EQ(icon.mask.image.width, icon.picture.width);
        }
        EXPECT_EQ(sides, c.sides);

        const AifIcon* shown = LargestIcon(aif);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->picture.width, 48);
        // The mask cuts the drawing out: a good part shows, a good part does
        // not, and an 8-bit mask softens the edge between them.
        const Opacity o = OpacityOf(shown->picture);
        // For a 48 by 48 icon this is 2304 pixels, so more than 115 must be clear and more than
        // 576 fully opaque.
        const size_t all = shown->picture.pixels.size();
        EXPECT_GT(o.clear, all / 20);
        EXPECT_GT(o.opaque, all / 4);
        if (c.maskBits == 1)
            EXPECT_EQ(o.partly, 0u);
        else
            EXPECT_GT(o.partly, 20u);
        // More than two colours where it shows.
        std::set<uint32_t> colours;
        // Partly opaque pixels are left out because alpha is part of the value: one colour at two
        // strengths would count as two.
        for (uint32_t pixel : shown->picture.pixels)
            if (pixel >> 24 == 0xFF)
                colours.insert(pixel);
        EXPECT_GE(colours.size(), 3u);
    }
}

// Compares each pair of rows once, 78 pairs for the 13 installers, by the pixels of the largest
// icon.
TEST(SampleDiscInstallersTest, EveryEpocProgramHasAnIconOfItsOwn)
{
    std::vector<std::vector<uint32_t>> icons;
    for (const EpocCase& c : kEpoc) {
        const std::vector<uint8_t> bytes = FileBytes(Coll() / c.file);
        const Aif aif = ReadInstallerAif(Over(bytes), ReadInstaller(Over(bytes)));
        ASSERT_NE(LargestIcon(aif), nullptr) << c.file;
        // Copied, as the information file it comes from is gone at the end of the round. Each row
        // adds exactly one entry, so an index into icons is also the row in kEpoc that the message
        // names.
        icons.push_back(LargestIcon(aif)->picture.pixels);
    }
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b)
            EXPECT_NE(icons[a], icons[b]) << kEpoc[a].file << " and " << kEpoc[b].file;
}

TEST(SampleDiscInstallersTest, SiboProgramsReadBack)
{
    // Holds only the programs with an icon. The native one adds nothing, so from index 4 on the
    // numbers printed below are one behind the rows: 4 is currency.app, row 5 of kSibo.
    std::vector<std::vector<uint32_t>> icons;
    for (const SiboCase& c : kSibo) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = FileBytes(Coll() / c.file);
        ASSERT_TRUE(LooksLikeSiboProgram(Over(bytes)));
        const SiboProgram program = ReadSiboProgram(Over(bytes));
        EXPECT_EQ(program.kind, c.kind);
        EXPECT_EQ(program.name, c.name);
        EXPECT_EQ(program.sourceName, c.source);
        if (c.side == 0) {
            EXPECT_FALSE(program.icon);
            continue;
        }
        ASSERT_TRUE(program.icon);
        ASSERT_EQ(program.icon->planes.size(), static_cast<size_t>(c.planes));
        for (const PicPlane& plane : program.icon->planes) {
            EXPECT_EQ(plane.width, c.side);
            EXPECT_EQ(plane.height, c.side);
        }
        const pictures::Image image = PicToImage(*program.icon);
        std::set<uint32_t> levels(image.pixels.begin(), image.pixels.end());
        // The sets must be equal, so each level has to occur in the drawing: a two-plane icon
        // without a grey pixel fails, as does a one-plane icon with one.
        const std::set<uint32_t> expected = c.planes == 2 ? std::set<uint32_t>{0xFF000000, 0xFF808080, 0xFFFFFFFF}
                                                          : std::set<uint32_t>{0xFF000000, 0xFFFFFFFF};
        EXPECT_EQ(levels, expected);
        // Only the pixels are kept, not the size. The two chess3 builds differ by length alone,
        // 576 values against 2304.
        icons.push_back(image.pixels);
    }
    // Two builds of one program may share a drawing, never a picture.
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b)
            EXPECT_NE(icons[a], icons[b]) << a << " and " << b;
}

// Goes through ReadProgramDetails on the file's bytes, where the first test uses the installer
// reader directly, so it also covers what is worked out from the files inside: code, release and
// machines.
TEST(SampleDiscInstallersTest, WhatEachProgramNeedsReadsBack)
{
    for (const NeedsCase& c : kNeeds) {
        SCOPED_TRACE(c.file);
        const ProgramDetails details = ReadProgramDetails(FileBytes(Coll() / c.file));
        ASSERT_TRUE(details.error.empty()) << details.error;
        EXPECT_TRUE(details.problems.empty()) << ProblemsText(details.problems);
        EXPECT_EQ(details.uid, c.uid);
        EXPECT_EQ(details.version, c.version);
        ASSERT_EQ(details.names.size(), 2u);
        EXPECT_EQ(details.names[0].utf8, c.english);
        EXPECT_EQ(details.names[1].utf8, c.russian);
        EXPECT_EQ(CodeOf(details.code), c.code);
        EXPECT_EQ(details.release, c.release);
        EXPECT_EQ(RulesOf(details), c.rules);
        // Only the UIDs are compared; the versions and names of the required programs are not.
        std::vector<uint32_t> requisites;
        for (const RequiredProgram& required : details.requisites)
            requisites.push_back(required.uid);
        EXPECT_EQ(requisites, c.requisites);
    }
    // Agenda Sync is the Unicode release's: its texts are UTF-16.
    EXPECT_TRUE(ReadInstaller(Over(FileBytes(Coll() / "agendasync.sis"))).unicode);

    // Beside them: a ZIP of two installers (an OPL program and its data),
    // a program for Windows, a manual.
    for (const auto& [file, kind] : kOthers) {
        SCOPED_TRACE(file);
        const ProgramDetails details = ReadProgramDetails(FileBytes(Coll() / file));
        // A file that is no handheld program is still no error: it gets a kind, and below a
        // foreign format.
        EXPECT_TRUE(details.error.empty()) << details.error;
        EXPECT_EQ(details.kind, kind);
    }
    const ProgramDetails zip = ReadProgramDetails(FileBytes(Coll() / "tiles.zip"));
    ASSERT_EQ(zip.archive.programs.size(), 2u);
    EXPECT_EQ(zip.archive.programs[0].path, "mahjong.sis");
    // The number of names is not asserted for zipped programs, so at() is used: an empty list
    // throws and fails the test instead of reading past the end.
    EXPECT_EQ(zip.archive.programs[0].details.names.at(0).utf8, "Mahjong Tiles");
    EXPECT_EQ(CodeOf(zip.archive.programs[0].details.code), "opl");
    EXPECT_EQ(RulesOf(zip.archive.programs[0].details), (std::vector<std::string>{"release-3", "opl-any-runtime"}));
    EXPECT_EQ(zip.archive.programs[1].path, "mjsets.sis");
    EXPECT_EQ(CodeOf(zip.archive.programs[1].details.code), "none");
    EXPECT_EQ(zip.foreign, ForeignFormat::Zip);
    EXPECT_EQ(ReadProgramDetails(FileBytes(Coll() / "pcsync.exe")).foreign, ForeignFormat::WindowsProgram);
    EXPECT_EQ(ReadProgramDetails(FileBytes(Coll() / "manual.pdf")).foreign, ForeignFormat::Pdf);
}

// Works both ways: a file on the disc without a row fails, and so does a row whose file is gone. A
// new sample file therefore needs a row in one of the four tables.
TEST(SampleDiscInstallersTest, EveryInstallerOfTheDiscIsInTheTables)
{
    std::set<std::string> known;
    for (const EpocCase& c : kEpoc)
        known.insert(c.file);
    for (const SiboCase& c : kSibo)
        known.insert(c.file);
    for (const NeedsCase& c : kNeeds)
        known.insert(c.file);
    for (const auto& other : kOthers)
        known.insert(other.first);
    std::set<std::string> onDisc;
    for (const auto& entry : fs::recursive_directory_iterator(Coll())) {
        // generic_string writes forward slashes on each platform, which matches
        // "Series3/chess3.app" in the tables.
        const std::string relative = fs::relative(entry.path(), Coll()).generic_string();
        // Old is left out with all below it, data.txt only directly under Coll: a file of that
        // name in Series3 would need a row.
        if (entry.is_regular_file() && relative.rfind("Old/", 0) != 0 && relative != "data.txt")
            onDisc.insert(relative);
    }
    EXPECT_EQ(onDisc, known);
}

// The names the shell lists are the installers' own: the English one, or
// the Russian one where the list's name is Russian.
TEST(SampleDiscInstallersTest, ListedNamesAreTheInstallersNames)
{
    const disc::DiscRoot disc = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    // Counted so that the test cannot pass on an empty walk, where the loops would check nothing.
    int epoc = 0, sibo = 0, others = 0;
    for (const catalogue::WalkList& list : walk.lists) {
        if (list.oldSoft)
            continue;
        for (const catalogue::WalkProgram& program : list.programs) {
            // List paths and program names are in Windows-1251 and are converted for the message.
            SCOPED_TRACE(base::Cp1251ToUtf8(list.path) + ": " + base::Cp1251ToUtf8(program.name));
            ASSERT_TRUE(program.installer);
            const std::vector<uint8_t> bytes = FileBytes(disc.HostPath(*program.installer));
            if (list.platform != 1) {
                EXPECT_TRUE(LooksLikeSiboProgram(Over(bytes)));
                // For these only the reading is checked, not the name: the listed name is not
                // compared with the program's.
                EXPECT_NO_THROW(ReadSiboProgram(Over(bytes)));
                ++sibo;
                continue;
            }
            // A zipped program's names are its installer's; a program for
            // the PC and a manual name none.
            const ProgramDetails read = ReadProgramDetails(bytes);
            if (read.kind == ProgramKind::PcProgram || read.kind == ProgramKind::Document) {
                ++others;
                continue;
            }
            const ArchivedProgram* archived = ArchivedProgramFor(read, program.name);
            // A reference into read or into one of its archived programs, so read has to live as
            // long as details is used.
            const ProgramDetails& details = archived ? archived->details : read;
            ASSERT_EQ(details.names.size(), 2u);
            // One byte of 0x80 or more makes the name Russian, as the Cyrillic letters of
            // Windows-1251 all lie there. Without the cast, a signed char holding 0xCA would be
            // negative and pass as English.
            const bool english = std::all_of(program.name.begin(), program.name.end(),
                                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            EXPECT_EQ(details.names[english ? 0 : 1].utf8, base::Cp1251ToUtf8(program.name));
            ++epoc;
        }
    }
    // 13 installers, Lucky Sevens, Space Dash and Card Tower listed twice;
    // the six of what programs need, and the zipped one.
    EXPECT_EQ(epoc, 23);
    // These are entries in the lists, not files, so a program listed twice counts twice.
    EXPECT_EQ(sibo, 11);
    EXPECT_EQ(others, 2);
}

}  // namespace
