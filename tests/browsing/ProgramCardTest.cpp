// The card's decisions: which file it is for (the one Install opens, or the
// old program's folder) and what it says, from the facts of that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "browsing/ProgramCard.h"
#include "browsing/ProgramFinderLogic.h"
#include "catalogue/Lookups.h"
#include "disc/DiscRoot.h"
#include "support/DiscRoots.h"
#include "support/InstallerFiles.h"
#include "support/TempDisc.h"

using installer_files::Bytes;
using installers::ProgramDetails;
using installers::ProgramKind;
using installers::ProgramName;
using installers::Release;
using installers::Target;

namespace {

using Strings = std::vector<std::string>;

constexpr uint16_t kEnglish = 0x01;
constexpr uint16_t kFrench = 0x02;
constexpr uint16_t kRussian = 0x10;
const std::string kChessRu = "\xD8\xE0\xF5\xEC\xE0\xF2\xFB";  // "Шахматы" in Windows-1251
const std::string kChessRuUtf8 = "Шахматы";

std::string AsString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A colour icon of `side` pixels whose every pixel differs, with its mask
// hiding the top-left corner.
installer_files::IconPlan Icon(int side)
{
    installer_files::IconPlan icon;
    icon.picture = installer_files::BitmapPlan{side, side, 24, true, installer_files::kPlain, {}};
    icon.mask = installer_files::BitmapPlan{side, side, 1, false, installer_files::kPlain, {}};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            icon.picture.values.push_back(static_cast<uint32_t>(x * 8) << 16 | static_cast<uint32_t>(y * 8) << 8 |
                                          0x40);
            icon.mask.values.push_back(x == 0 && y == 0 ? 1 : 0);
        }
    return icon;
}

Bytes ChessInstaller()
{
    installer_files::AifPlan aif;
    aif.uid = 0x10005A03;
    aif.captions = {{kEnglish, "Chess"}, {kRussian, kChessRu}};
    aif.icons = {Icon(24), Icon(32)};
    installer_files::InstallerPlan plan;
    plan.uid = 0x10005A03;
    plan.languages = {kEnglish, kFrench, kRussian};
    plan.names = {"Chess", "Echecs", kChessRu};
    plan.major = 1;
    plan.minor = 2;
    plan.files = {
        {0, 0, "chess.app", "!:\\System\\Apps\\Chess\\Chess.app", {Bytes(3000, 0x11)}},
        {0, 0, "chess.aif", "!:\\System\\Apps\\Chess\\Chess.aif", {installer_files::AifFile(aif)}},
    };
    return installer_files::InstallerBytes(plan);
}

class ProgramCardTest : public ::testing::Test {
protected:
    // The category list as choosing the category reads it.
    std::shared_ptr<const catalogue::Lines> List(const std::string& listPath) const
    {
        return std::make_shared<const catalogue::Lines>(catalogue::CategoryListLines(disc, listPath));
    }

    TempDisc tmp;
    disc::DiscRoot disc = test_support::FolderDisc(tmp.Root(), tmp.CurrentDir());
};

TEST_F(ProgramCardTest, TheCardIsForTheFileInstallOpens)
{
    tmp.Write("\\EpocList\\Games.txt", "Chess\r\nChess\\chess.sis\r\nGo\r\ngo.sis\r\nOrphan\r\n");
    tmp.Write("\\S3List\\Games.txt", "Patience\r\npat.opa\r\n");
    tmp.Write("\\Coll\\Chess\\chess.sis", "x");
    tmp.Write("\\Coll\\Series3\\pat.opa", "x");
    tmp.Write("\\Coll\\pat.opa", "x");
    tmp.Write("\\Coll\\Old\\old.txt", "0042  OldWord\r\n0050 Calc\r\n0051 CalcPlus\r\n");

    struct Case {
        const char* label;
        browsing::CardChoice choice;
        browsing::CardSubject::Kind kind;
        std::string discPath;
    };
    const Case cases[] = {
        {"an installer below \\Coll",
         {1, false, List("\\EpocList\\Games.txt"), "Chess", {}},
         browsing::CardSubject::Kind::Installer,
         "\\Coll\\Chess\\chess.sis"},
        {"Series 3 looks in its own folder first",
         {2, false, List("\\S3List\\Games.txt"), "Patience", {}},
         browsing::CardSubject::Kind::Installer,
         "\\Coll\\Series3\\pat.opa"},
        {"a target that does not exist",
         {1, false, List("\\EpocList\\Games.txt"), "Go", {}},
         browsing::CardSubject::Kind::NoInstaller,
         ""},
        {"a name without a target line",
         {1, false, List("\\EpocList\\Games.txt"), "Orphan", {}},
         browsing::CardSubject::Kind::NoInstaller,
         ""},
        {"a list that does not exist",
         {1, false, List("\\EpocList\\Maps.txt"), "Chess", {}},
         browsing::CardSubject::Kind::NoInstaller,
         ""},
        {"no category selected", {1, false, nullptr, "Chess", {}}, browsing::CardSubject::Kind::NoInstaller, ""},
        {"an old program's folder",
         {3, true, nullptr, "OldWord", {}},
         browsing::CardSubject::Kind::Folder,
         "\\Coll\\Old\\0042\\"},
        {"the first of the old folders named",
         {3, true, nullptr, "Calc", {}},
         browsing::CardSubject::Kind::Folder,
         "\\Coll\\Old\\0050\\"},
        {"an old program the index does not name",
         {3, true, nullptr, "Gone", {}},
         browsing::CardSubject::Kind::NoFolder,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const browsing::CardSubject subject = CardSubjectOf(disc, c.choice);
        EXPECT_EQ(subject.kind, c.kind);
        EXPECT_EQ(subject.discPath, c.discPath);
    }
}

TEST_F(ProgramCardTest, AMissingOldSoftIndexIsACardWithoutAFolder)
{
    // Install would report the index it cannot read; the card says there is no folder.
    tmp.MakeDir("\\Coll\\Old\\0042");
    const browsing::CardSubject subject = browsing::CardSubjectOf(disc, {3, true, nullptr, "OldWord", {}});
    EXPECT_EQ(subject.kind, browsing::CardSubject::Kind::NoFolder);
    EXPECT_TRUE(subject.discPath.empty());
}

// The card reads no list: its installer comes from the list as the category's
// choice read it, whatever the file says since; an old program's folders from
// the index as the click read it.
TEST_F(ProgramCardTest, TheCardTakesWhatTheChoiceRead)
{
    tmp.Write("\\EpocList\\Games.txt", "Chess\r\nchess.sis\r\n");
    tmp.Write("\\Coll\\chess.sis", "x");
    tmp.Write("\\Coll\\other.sis", "x");
    const std::shared_ptr<const catalogue::Lines> list = List("\\EpocList\\Games.txt");
    tmp.Write("\\EpocList\\Games.txt", "Chess\r\nother.sis\r\n");
    const browsing::CardSubject installer = browsing::CardSubjectOf(disc, {1, false, list, "Chess", {}});
    EXPECT_EQ(installer.kind, browsing::CardSubject::Kind::Installer);
    EXPECT_EQ(installer.discPath, "\\Coll\\chess.sis");
    std::filesystem::remove(tmp.Host("\\EpocList\\Games.txt"));
    EXPECT_EQ(browsing::CardSubjectOf(disc, {1, false, list, "Chess", {}}).discPath, "\\Coll\\chess.sis");

    // No index on the disc: the click's folders alone decide.
    const browsing::CardSubject folder = browsing::CardSubjectOf(disc, {3, true, nullptr, "Calc", {{"0050", "0051"}}});
    EXPECT_EQ(folder.kind, browsing::CardSubject::Kind::Folder);
    EXPECT_EQ(folder.discPath, "\\Coll\\Old\\0050\\");
    const browsing::CardSubject none = browsing::CardSubjectOf(disc, {3, true, nullptr, "Calc", catalogue::Lines{}});
    EXPECT_EQ(none.kind, browsing::CardSubject::Kind::NoFolder);
    EXPECT_TRUE(none.discPath.empty());
}

ProgramDetails Installer()
{
    ProgramDetails details;
    details.kind = ProgramKind::EpocInstaller;
    details.size = 20480;
    details.names = {ProgramName{kEnglish, {"Chess", false}, "Chess"},
                     ProgramName{kRussian, {kChessRu, false}, kChessRuUtf8}};
    details.uid = 0x10005A03;
    details.version = "1.02";
    details.languages = {kEnglish, kRussian};
    details.target = Target::Epoc32;
    details.files = {{"!:\\System\\Apps\\Chess\\Chess.app", 300}};
    return details;
}

TEST_F(ProgramCardTest, WhatTheCardSaysOfEachFile)
{
    const browsing::CardSubject installer{browsing::CardSubject::Kind::Installer, "\\Coll\\chess.sis"};
    const browsing::CardSubject folder{browsing::CardSubject::Kind::Folder, "\\Coll\\Old\\Chess\\"};
    struct Case {
        const char* label;
        browsing::CardSubject subject;
        ProgramDetails details;
        std::string name;
        Strings lines;
        std::string status;
    };
    std::vector<Case> cases;
    cases.push_back({"a sound installer",
                     installer,
                     Installer(),
                     kChessRuUtf8,
                     {"Версия: 1.02", "Языки: EN, RU", "Размер: 20 КБ", "Система: EPOC32"},
                     ""});
    {
        ProgramDetails english = Installer();
        english.names.pop_back();
        english.languages = {kEnglish, 0x7777, kRussian, 0x0A};
        cases.push_back({"English when Russian is missing; unknown codes left out",
                         installer,
                         english,
                         "Chess",
                         {"Версия: 1.02", "Языки: EN, RU, AM", "Размер: 20 КБ", "Система: EPOC32"},
                         ""});
    }
    {
        ProgramDetails damaged = Installer();
        damaged.problems = {"checksum does not match"};
        cases.push_back({"damage that left the facts",
                         installer,
                         damaged,
                         kChessRuUtf8,
                         {"Версия: 1.02", "Языки: EN, RU", "Размер: 20 КБ", "Система: EPOC32"},
                         "Файл повреждён"});
    }
    {
        ProgramDetails unreadable;
        unreadable.kind = ProgramKind::EpocInstaller;
        unreadable.size = 700;
        unreadable.error = "installer header: cut short";
        cases.push_back({"an installer that cannot be read",
                         installer,
                         unreadable,
                         "Chess (list)",
                         {"Размер: 700 Б"},
                         "Файл повреждён"});
    }
    {
        ProgramDetails empty = Installer();
        empty.files.clear();
        cases.push_back({"an installer that carries nothing",
                         installer,
                         empty,
                         kChessRuUtf8,
                         {"Версия: 1.02", "Языки: EN, RU", "Размер: 20 КБ", "Система: EPOC32"},
                         "Установщик пуст"});
    }
    {
        ProgramDetails zero;
        cases.push_back({"a file of no bytes", installer, zero, "Chess (list)", {"Размер: 0 Б"}, "Установщик пуст"});
    }
    {
        ProgramDetails text;
        text.size = 3;
        cases.push_back({"a file of no kind", installer, text, "Chess (list)", {"Размер: 3 Б"}, "Не установщик"});
    }
    {
        ProgramDetails missing;
        missing.error = "Cannot open file \\Coll\\chess.sis";
        missing.cannotOpen = true;
        cases.push_back({"a file that cannot be opened", installer, missing, "Chess (list)", {}, "Нет установщика"});
    }
    {
        ProgramDetails sibo;
        sibo.kind = ProgramKind::SiboOpl;
        sibo.size = 2100;
        sibo.names = {ProgramName{0, {"Patience", false}, "Patience"}};
        sibo.target = Target::Epoc16;
        cases.push_back({"a SIBO program: a name and its platform",
                         installer,
                         sibo,
                         "Patience",
                         {"Размер: 2,1 КБ", "Система: EPOC16"},
                         ""});
    }
    {
        ProgramDetails old;
        old.kind = ProgramKind::Folder;
        old.size = 3 * 1024 * 1024 / 2;
        old.fileCount = 12;
        cases.push_back({"an old program's folder", folder, old, "Chess (list)", {"Размер: 1,5 МБ", "Файлов: 12"}, ""});
    }
    {
        ProgramDetails emptyFolder;
        emptyFolder.kind = ProgramKind::Folder;
        cases.push_back(
            {"an empty folder", folder, emptyFolder, "Chess (list)", {"Размер: 0 Б", "Файлов: 0"}, "Папка пуста"});
    }
    {
        ProgramDetails notFolder;
        notFolder.error = "Cannot open file \\Coll\\Old\\Chess\\";
        notFolder.cannotOpen = true;
        cases.push_back({"a folder that is not there", folder, notFolder, "Chess (list)", {}, "Нет папки"});
    }
    {
        ProgramDetails windows;
        windows.kind = ProgramKind::PcProgram;
        windows.foreign = installers::ForeignFormat::WindowsProgram;
        windows.size = 1024;
        cases.push_back({"a program for Windows: it says what it is",
                         installer,
                         windows,
                         "Chess (list)",
                         {"Размер: 1,0 КБ"},
                         "Программа для Windows"});
        ProgramDetails pdf = windows;
        pdf.kind = ProgramKind::Document;
        pdf.foreign = installers::ForeignFormat::Pdf;
        cases.push_back({"a PDF manual", installer, pdf, "Chess (list)", {"Размер: 1,0 КБ"}, "Документ PDF"});
    }
    {
        // The card of a zipped program is its installer's, the one the list
        // names when another comes first.
        ProgramDetails zip;
        zip.kind = ProgramKind::Archive;
        zip.foreign = installers::ForeignFormat::Zip;
        zip.size = 50000;
        zip.archive.format = "zip";
        zip.archive.entries = 3;
        ProgramDetails other = Installer();
        other.names = {ProgramName{kEnglish, {"Chess Extra", false}, "Chess Extra"}};
        other.version = "9.99";
        ProgramDetails chess = Installer();
        chess.names.front() = ProgramName{kEnglish, {"Chess (list)", false}, "Chess (list)"};
        zip.archive.programs = {{"extra.sis", other}, {"chess.sis", chess}};
        cases.push_back({"an archive of installers",
                         installer,
                         zip,
                         kChessRuUtf8,
                         {"Версия: 1.02", "Языки: EN, RU", "Размер: 20 КБ", "Система: EPOC32"},
                         "Архив ZIP: 2 установщика"});
        ProgramDetails mixed = zip;
        mixed.archive.programs.push_back({"chess.app", ProgramDetails{}});
        mixed.archive.programs.back().details.kind = ProgramKind::SiboOpl;
        for (int i = 0; i < 2; ++i)
            mixed.archive.programs.push_back(mixed.archive.programs.back());
        cases.push_back({"an archive of five programs, not all installers",
                         installer,
                         mixed,
                         kChessRuUtf8,
                         {"Версия: 1.02", "Языки: EN, RU", "Размер: 20 КБ", "Система: EPOC32"},
                         "Архив ZIP: 5 программ"});
        ProgramDetails empty = zip;
        empty.archive.programs.clear();
        cases.push_back({"an archive without programs",
                         installer,
                         empty,
                         "Chess (list)",
                         {"Размер: 49 КБ"},
                         "Архив ZIP без программ"});
    }
    cases.push_back({"no installer",
                     {browsing::CardSubject::Kind::NoInstaller, ""},
                     Installer(),
                     "Chess (list)",
                     {},
                     "Нет установщика"});
    cases.push_back(
        {"no folder", {browsing::CardSubject::Kind::NoFolder, ""}, Installer(), "Chess (list)", {}, "Нет папки"});

    const browsing::CardChoice choice{1, false, List("\\EpocList\\Games.txt"), "Chess (list)", {}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const browsing::ProgramCard card = CardOf(choice, c.subject, c.details);
        EXPECT_EQ(card.name, c.name);
        EXPECT_EQ(card.lines, c.lines);
        EXPECT_EQ(card.status, c.status);
    }
}

// The needs line and why, for each kind of code and each release, from the
// facts the installers' reader gives.
TEST_F(ProgramCardTest, TheNeedsLineAndWhyOfEachKind)
{
    using installers::MachineReach;
    using installers::ReachRule;
    using installers::Release;
    struct Case {
        const char* what;
        bool opl, native;
        Release release;
        bool siboProgram;
        std::string line;
        std::vector<std::string> starts;  // each sentence's first words
    };
    const Case cases[] = {
        {"OPL for the 8-bit releases",
         true,
         false,
         Release::R3,
         false,
         "OPL · любая машина EPOC",
         {"Установщик выпусков EPOC R3–R5", "Код только на OPL"}},
        {"native for release 5",
         false,
         true,
         Release::R5,
         false,
         "Нативная · EPOC R5",
         {"Установщик выпусков EPOC R3–R5", "Есть машинный код"}},
        {"both for release 5 Unicode",
         true,
         true,
         Release::R5Unicode,
         false,
         "OPL и нативная · EPOC R5U и R6",
         {"Установщик EPOC R5 с Юникодом", "Есть машинный код"}},
        {"native for release 6",
         false,
         true,
         Release::R6,
         false,
         "Нативная · EPOC R6",
         {"Установщик EPOC R6", "Есть машинный код"}},
        {"native for R3 to R5",
         false,
         true,
         Release::R3,
         false,
         "Нативная · EPOC R3–R5",
         {"Установщик выпусков EPOC R3–R5", "Есть машинный код"}},
        {"no code in a release 5 installer",
         false,
         false,
         Release::R5,
         false,
         "EPOC R5",
         {"Установщик выпусков EPOC R3–R5", "Среди файлов нет распознанного кода"}},
        {"a SIBO OPL program",
         true,
         false,
         Release::Epoc16,
         true,
         "OPL · любая машина SIBO",
         {"Программа SIBO", "Код только на OPL"}},
        {"a SIBO native image",
         false,
         true,
         Release::Epoc16,
         true,
         "Нативная · машины SIBO",
         {"Программа SIBO", "Есть машинный код"}},
        {"an installer for SIBO",
         true,
         false,
         Release::Epoc16,
         false,
         "OPL · любая машина SIBO",
         {"Установщик для SIBO", "Код только на OPL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDetails details = Installer();
        details.code.opl = c.opl;
        details.code.native = c.native;
        details.release = c.release;
        details.machines = installers::ReachOf(c.release, details.code, c.siboProgram);
        EXPECT_EQ(browsing::NeedsLine(details), c.line);
        const std::string why = browsing::NeedsWhy(details);
        std::vector<std::string> sentences;
        for (std::size_t at = 0; at <= why.size();) {
            const std::size_t end = std::min(why.find('\n', at), why.size());
            sentences.push_back(why.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_EQ(sentences.size(), c.starts.size()) << why;
        for (std::size_t i = 0; i < sentences.size(); ++i)
            EXPECT_EQ(sentences[i].rfind(c.starts[i], 0), 0u) << sentences[i];
        const browsing::CardChoice choice{1, false, List("\\EpocList\\Games.txt"), "Chess", {}};
        const browsing::ProgramCard card =
            CardOf(choice, {browsing::CardSubject::Kind::Installer, "\\Coll\\chess.sis"}, details);
        EXPECT_EQ(card.needs, c.line);
        EXPECT_EQ(card.needsWhy, why);
    }
    // No needs for what is no program, or cannot be read.
    ProgramDetails unread = Installer();
    unread.machines = installers::ReachOf(Release::R5, {});
    unread.error = "cut short";
    EXPECT_EQ(browsing::NeedsLine(unread), "");
    EXPECT_EQ(browsing::NeedsWhy(ProgramDetails{}), "");
}

TEST_F(ProgramCardTest, ARequisiteIsNamedAndTheDiscsAnswerAdded)
{
    installers::RequiredProgram required;
    required.uid = 0x1000B001;
    required.version = "1.05";
    required.names = {ProgramName{kEnglish, {"Graph Library", false}, "Graph Library"},
                      ProgramName{kRussian, {"\xC3\xF0\xE0\xF4\xE8\xEA\xE8", false}, "Графики"}};
    EXPECT_EQ(browsing::RequisiteText(required), "Сначала нужна программа «Графики» 1.05 (UID 0x1000b001).");
    EXPECT_EQ(browsing::RequisiteText(required, "Graph Library"),
              "Сначала нужна программа «Графики» 1.05 (UID 0x1000b001): есть на диске, «Graph Library».");
    EXPECT_EQ(browsing::RequisiteText(required, ""),
              "Сначала нужна программа «Графики» 1.05 (UID 0x1000b001): на этом диске её нет.");
    required.names.clear();
    EXPECT_EQ(browsing::RequisiteText(required), "Сначала нужна программа 1.05 (UID 0x1000b001).");

    // On the card: the requisites kept for the disc's answer, and told last in why.
    ProgramDetails details = Installer();
    details.release = Release::R5;
    details.machines = installers::ReachOf(Release::R5, details.code);
    details.requisites = {required};
    const browsing::CardChoice choice{1, false, List("\\EpocList\\Games.txt"), "Chess", {}};
    const browsing::ProgramCard card =
        CardOf(choice, {browsing::CardSubject::Kind::Installer, "\\Coll\\chess.sis"}, details);
    ASSERT_EQ(card.requisites.size(), 1u);
    EXPECT_EQ(card.requisites[0].uid, 0x1000B001u);
    EXPECT_EQ(card.needsWhy.substr(card.needsWhy.rfind('\n') + 1), browsing::RequisiteText(required));
}

TEST_F(ProgramCardTest, TheListsNameIsShownInUtf8WithoutAnInstallersName)
{
    const browsing::CardChoice choice{1, false, List("\\EpocList\\Games.txt"), kChessRu, {}};
    EXPECT_EQ(CardOf(choice, {browsing::CardSubject::Kind::NoInstaller, ""}, {}).name, kChessRuUtf8);
}

TEST_F(ProgramCardTest, SizesAsTheCardWritesThem)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 Б"},
        {1023, "1023 Б"},
        {1024, "1,0 КБ"},
        {1536, "1,5 КБ"},
        {10188, "9,9 КБ"},
        {10189, "10 КБ"},  // 9.95 KB
        {20480, "20 КБ"},
        {1048063, "1023 КБ"},
        {1048064, "1,0 МБ"},  // would round to 1024 KB
        {1024 * 1024 * 3 / 2, "1,5 МБ"},
        {uint64_t{64} << 20, "64 МБ"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(browsing::CardSizeText(bytes), text) << bytes;
}

TEST_F(ProgramCardTest, IconsScaleByWholeDevicePixels)
{
    struct Case {
        int width, height, box;
        double ratio;
        int scale;
    };
    const Case cases[] = {
        {24, 24, 64, 1, 2},
        {32, 32, 64, 1, 2},
        {48, 48, 64, 1, 1},
        {16, 16, 64, 1, 4},
        {64, 64, 64, 1, 1},
        {96, 32, 64, 1, 1},
        {20, 40, 64, 1, 1},
        {0, 0, 64, 1, 1},
        // Twice the density: twice the device pixels, the same logical size.
        {24, 24, 64, 2, 4},
        {48, 48, 64, 2, 2},
        {96, 96, 64, 2, 2},
        // Between the two: whole device pixels, a little smaller.
        {24, 24, 64, 1.5, 3},
        {48, 48, 64, 1.25, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browsing::CardIconScale(c.width, c.height, c.box, c.ratio), c.scale)
            << c.width << "x" << c.height << " in " << c.box << " at " << c.ratio;
}

TEST_F(ProgramCardTest, ReadingTheCardOfARealInstaller)
{
    const Bytes sis = ChessInstaller();
    tmp.Write("\\EpocList\\Games.txt", "Chess\r\nchess.sis\r\n");
    tmp.Write("\\Coll\\chess.sis", AsString(sis));

    const browsing::ProgramCard card =
        browsing::ReadProgramCard(disc, {1, false, List("\\EpocList\\Games.txt"), "Chess", {}});
    EXPECT_EQ(card.name, kChessRuUtf8);
    EXPECT_EQ(card.lines, (Strings{"Версия: 1.02", "Языки: EN, FR, RU", "Размер: " + browsing::CardSizeText(sis.size()),
                                   "Система: EPOC32"}));
    EXPECT_EQ(card.status, "");
    // The larger colour icon, its masked corner transparent.
    ASSERT_EQ(card.icon.width, 32);
    ASSERT_EQ(card.icon.height, 32);
    EXPECT_EQ(card.icon.At(0, 0) >> 24, 0u);
    EXPECT_EQ(card.icon.At(5, 3), 0xFF000000u | (5 * 8) << 16 | (3 * 8) << 8 | 0x40);
}

TEST_F(ProgramCardTest, ReadingTheCardOfADamagedOrMissingFile)
{
    Bytes cut = ChessInstaller();
    cut.resize(60);
    tmp.Write("\\EpocList\\Games.txt", "Cut\r\ncut.sis\r\nGone\r\ngone.sis\r\nOld\r\nOld\r\n");
    tmp.Write("\\Coll\\cut.sis", AsString(cut));
    tmp.Write("\\Coll\\Old\\old.txt", "0007 Old\r\n");
    tmp.Write("\\Coll\\Old\\0007\\a.opo", "12345");
    tmp.Write("\\Coll\\Old\\0007\\sub\\b.opo", "123");

    const browsing::ProgramCard damaged =
        browsing::ReadProgramCard(disc, {1, false, List("\\EpocList\\Games.txt"), "Cut", {}});
    EXPECT_EQ(damaged.status, "Файл повреждён");
    EXPECT_EQ(damaged.lines, Strings{"Размер: 60 Б"});
    EXPECT_EQ(damaged.name, "Cut");

    const browsing::ProgramCard missing =
        browsing::ReadProgramCard(disc, {1, false, List("\\EpocList\\Games.txt"), "Gone", {}});
    EXPECT_EQ(missing.status, "Нет установщика");
    EXPECT_TRUE(missing.lines.empty());

    const browsing::ProgramCard old = browsing::ReadProgramCard(disc, {3, true, nullptr, "Old", {}});
    EXPECT_EQ(old.status, "");
    EXPECT_EQ(old.lines, (Strings{"Размер: 8 Б", "Файлов: 2"}));
}

}  // namespace

namespace {

// The sample disc's programs as their cards give what they need (the
// closing table of scripts/SAMPLE_DISC.md): the needs line, and what a file
// that is no handheld's says in its place.
TEST(SampleDiscCardTest, EachProgramsNeedsAsTheCardGivesThem)
{
    const disc::DiscRoot disc = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const struct {
        int32_t platform;
        const char* list;
        const char* name;  // UTF-8
        const char* needs;
        const char* status;
    } cases[] = {
        {1, "\\EpocList\\Jotters & Note Takers.txt", "Quick Notes", "OPL · любая машина EPOC", ""},
        {1, "\\EpocList\\Battery Monitors.txt", "Power Meter", "Нативная · EPOC R5", ""},
        {1, "\\EpocList\\Synchronisation Software.txt", "Agenda Sync", "Нативная · EPOC R6", ""},
        {1, "\\EpocList\\Programming.txt", "Graph Library", "Нативная · EPOC R5", ""},
        {1, "\\EpocList\\Drawing Tools.txt", "Chart Maker", "OPL и нативная · EPOC R5", ""},
        {1, "\\EpocList\\Internet.txt", "Mail Check", "OPL · любая машина EPOC", ""},
        {1, "\\EpocList\\Tile Games.txt", "Mahjong Tiles", "OPL · любая машина EPOC", "Архив ZIP: 2 установщика"},
        {1, "\\EpocList\\Desktop Connectivity.txt", "PC Sync", "", "Программа для Windows"},
        {1, "\\EpocList\\Other Files.txt", "Руководство к диску", "", "Документ PDF"},
        // The older programs' stand-ins hold no code: their installer alone says.
        {1, "\\EpocList\\Arcade Games.txt", "Space Dash", "EPOC R5", ""},
        {1, "\\EpocList\\Maps.txt", "Street Finder", "EPOC R6", ""},
        {2, "\\Series3List\\Board Games.txt", "Chess 3", "OPL · любая машина SIBO", ""},
        {2, "\\Series3List\\Board Games.txt", "go moku", "Нативная · машины SIBO", ""},
        {3, "\\SienaList\\Time.txt", "World Clock", "OPL · любая машина SIBO", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = std::make_shared<const catalogue::Lines>(catalogue::CategoryListLines(disc, c.list));
        const browsing::ProgramCard card =
            browsing::ReadProgramCard(disc, {c.platform, false, list, base::Utf8ToCp1251(c.name), {}});
        EXPECT_EQ(card.needs, c.needs);
        EXPECT_EQ(card.status, c.status);
        EXPECT_EQ(card.needsWhy.empty(), std::string(c.needs).empty());
    }
}

// The disc's answer for a card's requisites: the program holding each, by
// its installer's UID, named and offered as a link; one the disc lacks said
// so; the why's requisite lines replaced by the answers, its rules kept.
TEST(SampleDiscCardTest, EachRequisiteIsAnsweredByTheProgramOfTheDiscHoldingIt)
{
    const disc::DiscRoot disc = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const std::unique_ptr<catalogue::ProgramSearch> index = browsing::BuildProgramSearch(disc);
    const auto cardOf = [&](const char* list, const char* name) {
        const auto lines = std::make_shared<const catalogue::Lines>(catalogue::CategoryListLines(disc, list));
        return browsing::ReadProgramCard(disc, {1, false, lines, name, {}});
    };

    const browsing::ProgramCard chartMaker = cardOf("\\EpocList\\Drawing Tools.txt", "Chart Maker");
    ASSERT_EQ(chartMaker.requisites.size(), 1u);
    const std::vector<browsing::CardRequisite> held = browsing::RequisitesOnDisc(*index, chartMaker.requisites);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_TRUE(held[0].program);
    EXPECT_EQ(held[0].program->name, "Graph Library");
    EXPECT_EQ(held[0].program->category, "Programming");
    EXPECT_EQ(held[0].text, browsing::RequisiteText(chartMaker.requisites[0], "Graph Library"));
    EXPECT_EQ(held[0].link, "Нужна: «Graph Library»");
    EXPECT_EQ(held[0].goTo, "Перейти к программе «Graph Library»");
    const std::string why = browsing::NeedsWhyOnDisc(chartMaker, held);
    const std::string rules = chartMaker.needsWhy.substr(0, chartMaker.needsWhy.rfind('\n'));
    EXPECT_EQ(why, rules + "\n" + held[0].text);

    const browsing::ProgramCard mailCheck = cardOf("\\EpocList\\Internet.txt", "Mail Check");
    const std::vector<browsing::CardRequisite> missing = browsing::RequisitesOnDisc(*index, mailCheck.requisites);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_FALSE(missing[0].program);
    EXPECT_EQ(missing[0].text, browsing::RequisiteText(mailCheck.requisites[0], ""));
    EXPECT_TRUE(missing[0].link.empty());

    // Without requisites the why stays as it was; the summary is every text, one a line.
    const browsing::ProgramCard quickNotes = cardOf("\\EpocList\\Jotters & Note Takers.txt", "Quick Notes");
    EXPECT_TRUE(quickNotes.requisites.empty());
    EXPECT_EQ(browsing::NeedsWhyOnDisc(quickNotes, {}), quickNotes.needsWhy);
    std::string summary = quickNotes.name;
    for (const std::string& line : quickNotes.lines)
        summary += "\n" + line;
    summary += "\n" + quickNotes.needs + "\n" + quickNotes.needsWhy;
    EXPECT_EQ(browsing::CardSummary(quickNotes, quickNotes.needsWhy), summary);
}

}  // namespace
