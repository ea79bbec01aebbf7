// The card's decisions: which file it is for (the one Install opens, or the
// old program's folder) and what it says, from the facts of that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browsing/ProgramCard.h"
#include "catalogue/Lookups.h"
#include "disc/DiscRoot.h"
#include "support/DiscRoots.h"
#include "support/InstallerFiles.h"
#include "support/TempDisc.h"

using installer_files::Bytes;
using installers::ProgramDetails;
using installers::ProgramKind;
using installers::ProgramName;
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
