#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "disc/DiscFolder.h"
#include "catalogue/DiscWalk.h"
#include "checking/CheckReports.h"
#include "checking/DiscCheck.h"
#include "CheckedInstallers.h"
#include "support/CountingFolderHost.h"
#include "support/DiscImages.h"
#include "support/InstallerFiles.h"
#include "support/OtherFiles.h"
#include "support/TempDisc.h"

namespace {

using checked_installers::Epoc16Sis;
using checked_installers::EpocSis;
using checked_installers::NativeSiboApp;
using checked_installers::OplApp;

constexpr uint32_t kSpaceDashUid = 0x10005D01;
const std::string kKarta = "\xCA\xE0\xF0\xF2\xE0";  // Карта

// A ZIP of two installers and a text, stored.
std::string ZipOfTwo()
{
    const std::string tiles = EpocSis(0x10007001, "Mahjong Tiles");
    const std::string extra = EpocSis(0x10007002, "Mahjong Extra");
    return disc_images::RawZip({{"readme.txt", 0, 0, "Read me", "Read me"},
                                {"tiles.sis", 0, 0, tiles, tiles},
                                {"extra.sis", 0, 0, extra, extra}});
}

// A small disc with nothing wrong: one program on each platform, one old
// program, every installer (real ones, named as the lists name them) and
// screenshot present and decodable.
void WriteCleanDisc(const TempDisc& temp)
{
    temp.Write("\\EpocList\\Arcade Games.txt", "Space Dash\r\nspacedash.sis\r\n");
    temp.Write("\\Coll\\spacedash.sis", EpocSis(kSpaceDashUid, "SPACE DASH"));
    // A group's list: its node text ends in a blank.
    temp.Write("\\EpocList\\Games .txt", "Space Dash\r\nspacedash.sis\r\n");
    temp.Write("\\Series3List\\Finance.txt", "Budget Book\r\nbudget.app\r\n");
    // A module without a name: nothing to compare the list's name with.
    temp.Write("\\Coll\\Series3\\budget.app", OplApp(""));
    temp.Write("\\SienaList\\Time.txt", kKarta + "\r\nkarta.app\r\n");
    // Its own name in small letters: letter case is no mismatch.
    temp.Write("\\Coll\\karta.app", OplApp("\xEA\xE0\xF0\xF2\xE0"));
    temp.Write("\\Coll\\data.txt", "Space Dash\r\nspacedash.bmp\r\nBudget Book\r\nbudget.jpg\r\n");
    temp.CopyTestPicture("bmp/good/pal8.bmp", "\\images\\spacedash.bmp");
    temp.CopyTestPicture("jpeg/hopper.jpg", "\\images\\budget.jpg");
    temp.Write("\\EpocList\\Old Soft.txt", "Chess Classic\r\nold\r\n");
    temp.Write("\\Coll\\Old\\old.txt", "0042  Chess Classic\r\n");
    temp.Write("\\Coll\\Old\\0042\\chess.opo", "x");
    temp.CopyTestPicture("jpeg/hopper.jpg", "\\Coll\\Old\\screen\\0042.jpg");
}

checking::CheckReport Check(const TempDisc& temp, bool decode = true)
{
    const disc::DiscRoot disc = temp.Disc();
    return checking::CheckDisc(disc, catalogue::WalkDisc(disc), decode);
}

// A finding as a test names it: its group, file, line and message.
struct Expected {
    checking::FindingKind kind;
    std::string file;
    std::size_t line;  // 0: none
    std::string message;

    bool operator==(const Expected&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Expected& e)
{
    return os << FindingKey(e.kind) << " " << e.file << ":" << e.line << " " << e.message;
}

std::vector<Expected> Found(const checking::CheckReport& report)
{
    std::vector<Expected> found;
    for (const checking::Finding& f : report.findings)
        found.push_back({f.kind, f.file, f.line.value_or(0), f.message});
    return found;
}

struct MistakeCase {
    const char* what;
    std::function<void(const TempDisc&)> mistake;
    std::vector<Expected> expected;
};

TEST(DiscCheckTest, ACleanDiscHasNoFindingAndExitsZero)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    const checking::CheckReport report = Check(temp);
    EXPECT_EQ(Found(report), std::vector<Expected>{});
    EXPECT_EQ(report.lists, 5u);
    EXPECT_EQ(report.programs, 5u);
    EXPECT_EQ(report.screenshotPairs, 2u);
    EXPECT_EQ(report.picturesDecoded, 3u);

    std::ostringstream out, err;
    EXPECT_EQ(checking::RunDiscCheck(temp.Root(), false, true, out, err), 0);
    EXPECT_NE(out.str().find("No problems found."), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");
}

const std::string kLong(40000, 'a');

// Space Dash's screenshot indexed as "Шахматы.bmp" instead, and its picture
// gone: the disc path of the picture the index now names.
std::string IndexChess(const TempDisc& t)
{
    const std::string chess = "\xD8\xE0\xF5\xEC\xE0\xF2\xFB.bmp";
    t.Write("\\Coll\\data.txt", "Space Dash\r\n" + chess + "\r\nBudget Book\r\nbudget.jpg\r\n");
    std::filesystem::remove(t.Host("\\images\\spacedash.bmp"));
    return "\\images\\" + chess;
}

const MistakeCase kMistakes[] = {
    MistakeCase{"list over the line limit",
                [](const TempDisc& t) { t.Write("\\EpocList\\Card Games.txt", kLong + "\r\nx.sis\r\n"); },
                {{checking::FindingKind::UnreadableList, "\\EpocList\\Card Games.txt", 0,
                  "Cannot open file \\EpocList\\Card Games.txt"}}},
    MistakeCase{
        "list that is a named pipe",
        [](const TempDisc& t) { TempDisc::MakeFifoAt(t.Host("\\EpocList\\Maps.txt")); },
        {{checking::FindingKind::UnreadableList, "\\EpocList\\Maps.txt", 0, "Cannot open file \\EpocList\\Maps.txt"}}},
    MistakeCase{"screenshot index missing",
                [](const TempDisc& t) { std::filesystem::remove(t.Host("\\Coll\\data.txt")); },
                {{checking::FindingKind::UnreadableList, "\\coll\\data.txt", 0, "Cannot open file \\coll\\data.txt"}}},
    MistakeCase{
        "old-software index unreadable",
        [](const TempDisc& t) {
            std::filesystem::remove(t.Host("\\Coll\\Old\\old.txt"));
            t.MakeDir("\\Coll\\Old\\old.txt");
        },
        {{checking::FindingKind::UnreadableList, "\\Coll\\Old\\old.txt", 0, "Cannot open file \\Coll\\Old\\old.txt"}}},
    MistakeCase{"installer missing",
                [](const TempDisc& t) {
                    t.Write("\\EpocList\\Arcade Games.txt", "Space Dash\r\nspacedash.sis\r\nRock\r\nrock.sis\r\n");
                },
                {{checking::FindingKind::MissingInstaller, "\\EpocList\\Arcade Games.txt", 3,
                  "no installer: \\Coll\\rock.sis does not exist"}}},
    MistakeCase{"Series3 installer missing from both folders",
                [](const TempDisc& t) {
                    t.Write("\\Series3List\\Finance.txt", "Budget Book\r\nbudget.app\r\nTax\r\ntax.app\r\n");
                },
                {{checking::FindingKind::MissingInstaller, "\\Series3List\\Finance.txt", 3,
                  "no installer: neither \\Coll\\Series3\\tax.app nor \\Coll\\tax.app exists"}}},
    MistakeCase{"Series3 installer in Coll as well: that copy is never opened",
                [](const TempDisc& t) { t.Write("\\Coll\\budget.app", "x"); },
                {{checking::FindingKind::UnreachedFile, "\\Coll\\budget.app", 0, "no list reaches it"}}},
    MistakeCase{
        "name without a target line",
        [](const TempDisc& t) { t.Write("\\EpocList\\Arcade Games.txt", "Space Dash\r\nspacedash.sis\r\nRock\r\n"); },
        {{checking::FindingKind::MissingInstaller, "\\EpocList\\Arcade Games.txt", 3, "List index out of bounds (3)"}}},
    MistakeCase{"indexed picture missing",
                [](const TempDisc& t) {
                    t.Write("\\Coll\\data.txt",
                            "Space Dash\r\nspacedash.bmp\r\nBudget Book\r\nbudget.jpg\r\nSpace Dash\r\ndash2.bmp\r\n");
                },
                {{checking::FindingKind::BadScreenshot, "\\coll\\data.txt", 6, "no picture \\images\\dash2.bmp"}}},
    MistakeCase{"indexed bitmap damaged",
                [](const TempDisc& t) { t.Write("\\images\\spacedash.bmp", "BM" + std::string(60, '\0')); },
                {{checking::FindingKind::BadScreenshot, "\\coll\\data.txt", 2, "Bitmap image is not valid"}}},
    MistakeCase{
        "indexed picture of an unknown kind",
        [](const TempDisc& t) {
            t.Write("\\Coll\\data.txt", "Space Dash\r\nspacedash.gif\r\nBudget Book\r\nbudget.jpg\r\n");
            std::filesystem::rename(t.Host("\\images\\spacedash.bmp"), t.Host("\\images\\spacedash.gif"));
        },
        {{checking::FindingKind::BadScreenshot, "\\coll\\data.txt", 2, "Unknown picture file extension (.gif)"}}},
    // The messages quote the disc's Windows-1251 names in UTF-8, as the report is.
    MistakeCase{"indexed picture of an unknown kind, its extension in Cyrillic",
                [](const TempDisc& t) {
                    t.Write("\\Coll\\data.txt", "Space Dash\r\nspacedash.\xE3\xE8\xF4\r\nBudget Book\r\nbudget.jpg\r\n");
                    std::filesystem::rename(t.Host("\\images\\spacedash.bmp"), t.Host("\\images\\spacedash.\xE3\xE8\xF4"));
                },
                {{checking::FindingKind::BadScreenshot, "\\coll\\data.txt", 2,
                  "Unknown picture file extension (.гиф)"}}},
    MistakeCase{"indexed picture named in Cyrillic that cannot be opened",
                [](const TempDisc& t) { TempDisc::MakeFifoAt(t.Host(IndexChess(t))); },
                {{checking::FindingKind::BadScreenshot, "\\coll\\data.txt", 2,
                  "Cannot open file \\images\\Шахматы.bmp"}}},
    MistakeCase{"indexed picture named in Cyrillic that is a folder",
                [](const TempDisc& t) { t.MakeDir(IndexChess(t)); },
                {{checking::FindingKind::BadScreenshot, "\\coll\\data.txt", 2, "no picture \\images\\Шахматы.bmp"}}},
    MistakeCase{"JPEG whose data fails only when drawn",
                [](const TempDisc& t) { t.CopyTestPicture("jpeg/truncated_jpeg.jpg", "\\images\\budget.jpg"); },
                {{checking::FindingKind::BadScreenshot, "\\coll\\data.txt", 4,
                  "JPEG error #" + std::to_string(JWRN_JPEG_EOF)}}},
    MistakeCase{"old program's screenshot missing",
                [](const TempDisc& t) { std::filesystem::remove(t.Host("\\Coll\\Old\\screen\\0042.jpg")); },
                {{checking::FindingKind::BadScreenshot, "\\EpocList\\Old Soft.txt", 1,
                  "Cannot open file \\Coll\\Old\\screen\\0042.jpg"}}},
    MistakeCase{
        "index ends in a name without a picture line",
        [](const TempDisc& t) {
            t.Write("\\Coll\\data.txt", "Space Dash\r\nspacedash.bmp\r\nBudget Book\r\nbudget.jpg\r\n\r\n");
        },
        {{checking::FindingKind::OddIndex, "\\coll\\data.txt", 5, "5 lines: the last name has no picture line"}}},
    MistakeCase{"old program with no line in the old-software index",
                [](const TempDisc& t) { t.Write("\\EpocList\\Old Soft.txt", "Chess Classic\r\nold\r\nGo\r\nold\r\n"); },
                {{checking::FindingKind::OldSoftFolder, "\\EpocList\\Old Soft.txt", 3,
                  "no line of \\Coll\\Old\\old.txt holds the name"}}},
    MistakeCase{"old program matching two lines",
                [](const TempDisc& t) {
                    t.Write("\\Coll\\Old\\old.txt", "0042  Chess Classic\r\n0043  Chess Classic II\r\n");
                    t.MakeDir("\\Coll\\Old\\0043");
                    t.CopyTestPicture("jpeg/hopper.jpg", "\\Coll\\Old\\screen\\0043.jpg");
                },
                {{checking::FindingKind::OldSoftFolder, "\\EpocList\\Old Soft.txt", 1,
                  "2 lines of \\Coll\\Old\\old.txt hold the name: 0042, 0043"}}},
    MistakeCase{
        "old program's folder missing",
        [](const TempDisc& t) { std::filesystem::remove_all(t.Host("\\Coll\\Old\\0042")); },
        {{checking::FindingKind::OldSoftFolder, "\\EpocList\\Old Soft.txt", 1, "no folder \\Coll\\Old\\0042\\"}}},
    MistakeCase{"name saved as UTF-8",
                [](const TempDisc& t) { t.Write("\\SienaList\\Time.txt", "Карта\r\nkarta.app\r\n"); },
                // A SIBO program's name is its file's: no note that it differs.
                {{checking::FindingKind::NotCp1251, "\\SienaList\\Time.txt", 1, "not Windows-1251 text"}}},
    MistakeCase{"control byte in the old-software index",
                [](const TempDisc& t) { t.Write("\\Coll\\Old\\old.txt", "0042  Chess Classic\x01\r\n"); },
                {{checking::FindingKind::NotCp1251, "\\Coll\\Old\\old.txt", 1, "not Windows-1251 text"}}},
    MistakeCase{"host file name outside the code page",
                [](const TempDisc& t) { TempDisc::WriteAt(t.Root() / "Coll" / "\xE2\x9C\x93.sis", "x"); },
                {{checking::FindingKind::NotCp1251, "\\Coll\\\xE2\x9C\x93.sis", 0,
                  "the name cannot be written in Windows-1251, so the shell cannot name it"},
                 {checking::FindingKind::UnreachedFile, "\\Coll\\\xE2\x9C\x93.sis", 0, "no list reaches it"}}},
    MistakeCase{"installer that no list names",
                [](const TempDisc& t) { t.Write("\\Coll\\sub\\extra.sis", "x"); },
                {{checking::FindingKind::UnreachedFile, "\\Coll\\sub\\extra.sis", 0, "no list reaches it"}}},
    MistakeCase{"picture that the index does not name",
                [](const TempDisc& t) { t.CopyTestPicture("jpeg/hopper.jpg", "\\images\\extra.jpg"); },
                {{checking::FindingKind::UnreachedFile, "\\images\\extra.jpg", 0, "no list reaches it"}}},
    MistakeCase{"picture indexed for a name no list shows",
                [](const TempDisc& t) {
                    t.Write("\\Coll\\data.txt",
                            "Space Dash\r\nspacedash.bmp\r\nBudget Book\r\nbudget.jpg\r\nGhost\r\nghost.jpg\r\n");
                    t.CopyTestPicture("jpeg/hopper.jpg", "\\images\\ghost.jpg");
                },
                {{checking::FindingKind::UnreachedFile, "\\images\\ghost.jpg", 0,
                  "indexed for \"Ghost\", which no list shows"}}},
    MistakeCase{"old folder that no program reaches",
                [](const TempDisc& t) { t.MakeDir("\\Coll\\Old\\0099"); },
                {{checking::FindingKind::UnreachedFile, "\\Coll\\Old\\0099", 0, "no list reaches it"}}},
    MistakeCase{
        "misspelt list name",
        [](const TempDisc& t) { t.Write("\\EpocList\\Arcade Gmes.txt", "Rock\r\nspacedash.sis\r\n"); },
        {{checking::FindingKind::UnreachedList, "\\EpocList\\Arcade Gmes.txt", 0, "no node of the tree reaches it"}}},
    MistakeCase{"group list without its trailing blank",
                [](const TempDisc& t) {
                    std::filesystem::rename(t.Host("\\EpocList\\Games .txt"), t.Host("\\EpocList\\Games.txt"));
                },
                {{checking::FindingKind::UnreachedList, "\\EpocList\\Games.txt", 0, "no node of the tree reaches it"}}},
    MistakeCase{"list in another platform's folder",
                [](const TempDisc& t) { t.Write("\\SienaList\\Internet.txt", "Space Dash\r\nspacedash.sis\r\n"); },
                // Reached by choosing Siena, then an EPOC category: Siena's list.
                {{checking::FindingKind::WrongPlatform, "\\SienaList\\Internet.txt", 1,
                  "an EPOC32 installer in SIBO/Siena's list"},
                 {checking::FindingKind::UnreachedList, "\\SienaList\\Internet.txt", 0,
                  "only a category of another platform's tree names it"}}},
    MistakeCase{"installer whose checksum does not match",
                [](const TempDisc& t) {
                    std::string sis = EpocSis(kSpaceDashUid, "Space Dash");
                    sis.back() = static_cast<char>(sis.back() ^ 0x01);
                    t.Write("\\Coll\\spacedash.sis", sis);
                },
                {{checking::FindingKind::DamagedInstaller, "\\Coll\\spacedash.sis", 0,
                  "checksum 0xc6a1 does not match the contents (0xd680)"}}},
    MistakeCase{
        "installer cut short",
        [](const TempDisc& t) { t.Write("\\Coll\\spacedash.sis", EpocSis(kSpaceDashUid, "Space Dash").substr(0, 40)); },
        {{checking::FindingKind::DamagedInstaller, "\\Coll\\spacedash.sis", 0,
          "installer header runs past the end of the file"}}},
    MistakeCase{"installer whose file record points outside it",
                [](const TempDisc& t) {
                    installer_files::Bytes sis =
                        installer_files::InstallerBytes(checked_installers::EpocPlan(kSpaceDashUid, {"Space Dash"}));
                    // The first record's data: after its kind, details, two names and one length.
                    const size_t records = sis[installer_files::kFilesPlaceAt] | sis[installer_files::kFilesPlaceAt + 1]
                                                                                     << 8;
                    installer_files::Set32(sis, records + 4 * 8, 0x7FFFFF00);
                    installer_files::SetChecksum(sis);
                    t.Write("\\Coll\\spacedash.sis", checked_installers::AsString(sis));
                },
                {{checking::FindingKind::DamagedInstaller, "\\Coll\\spacedash.sis", 0,
                  "file 1's data runs past the end of the installer"}}},
    MistakeCase{"installer that cannot be opened",
                [](const TempDisc& t) {
                    std::filesystem::remove(t.Host("\\Coll\\spacedash.sis"));
                    TempDisc::MakeFifoAt(t.Host("\\Coll\\spacedash.sis"));
                },
                {{checking::FindingKind::DamagedInstaller, "\\Coll\\spacedash.sis", 0,
                  "Cannot open file \\Coll\\spacedash.sis"}}},
    MistakeCase{"a placeholder text for an installer",
                [](const TempDisc& t) { t.Write("\\Coll\\Series3\\budget.app", "Budget Book installer\r\n"); },
                {{checking::FindingKind::NotAnInstaller, "\\Coll\\Series3\\budget.app", 0,
                  "neither an EPOC installer nor a SIBO program but a plain text (23 bytes)"}}},
    MistakeCase{"a Windows program named as an installer",
                [](const TempDisc& t) {
                    t.Write("\\Coll\\spacedash.sis", checked_installers::AsString(other_files::WindowsProgram()));
                },
                {{checking::FindingKind::NotAnInstaller, "\\Coll\\spacedash.sis", 0,
                  "neither an EPOC installer nor a SIBO program but a Windows program (1024 bytes)"}}},
    MistakeCase{"an archive of installers named as a SIBO application",
                [](const TempDisc& t) {
                    t.Write("\\Coll\\Series3\\budget.app",
                            disc_images::RawZip({{"budget.sis", 0, 0, EpocSis(0x10005D02, "Budget Book"),
                                                  EpocSis(0x10005D02, "Budget Book")}}));
                },
                {{checking::FindingKind::NotAnInstaller, "\\Coll\\Series3\\budget.app", 0,
                  "neither an EPOC installer nor a SIBO program but a ZIP archive of 1 file, 1 of them a handheld's "
                  "program (" +
                      std::to_string(disc_images::RawZip({{"budget.sis", 0, 0, EpocSis(0x10005D02, "Budget Book"),
                                                           EpocSis(0x10005D02, "Budget Book")}})
                                         .size()) +
                      " bytes)"},
                 // Its installer is read as a list's own would be.
                 {checking::FindingKind::WrongPlatform, "\\Series3List\\Finance.txt", 1,
                  "an EPOC32 installer in SIBO/Series3's list"}}},
    MistakeCase{"EPOC32 installer in a SIBO list",
                [](const TempDisc& t) { t.Write("\\Coll\\Series3\\budget.app", EpocSis(0x10005D02, "Budget Book")); },
                {{checking::FindingKind::WrongPlatform, "\\Series3List\\Finance.txt", 1,
                  "an EPOC32 installer in SIBO/Series3's list"}}},
    MistakeCase{
        "EPOC16 installer in the EPOC lists",
        [](const TempDisc& t) { t.Write("\\Coll\\spacedash.sis", Epoc16Sis(kSpaceDashUid, "Space Dash")); },
        // Each list that opens it, in the order the walk reads them.
        {{checking::FindingKind::WrongPlatform, "\\EpocList\\Games .txt", 1, "an EPOC16 installer in EPOC's list"},
         {checking::FindingKind::WrongPlatform, "\\EpocList\\Arcade Games.txt", 1,
          "an EPOC16 installer in EPOC's list"}}},
    MistakeCase{"SIBO OPL program in an EPOC list",
                [](const TempDisc& t) {
                    t.Write("\\EpocList\\Arcade Games.txt",
                            "Space Dash\r\nspacedash.sis\r\nBudget\r\nSeries3\\budget.app\r\n");
                },
                {{checking::FindingKind::WrongPlatform, "\\EpocList\\Arcade Games.txt", 3,
                  "a SIBO OPL program in EPOC's list"}}},
    MistakeCase{"SIBO application image in an EPOC list",
                [](const TempDisc& t) {
                    t.Write("\\EpocList\\Arcade Games.txt", "Space Dash\r\nspacedash.sis\r\nClock\r\nclock.img\r\n");
                    t.Write("\\Coll\\clock.img", NativeSiboApp());
                },
                {{checking::FindingKind::WrongPlatform, "\\EpocList\\Arcade Games.txt", 3,
                  "a SIBO application image in EPOC's list"}}},
};

TEST(DiscCheckTest, EachHiddenMistakeGivesExactlyItsFinding)
{
    for (const MistakeCase& c : kMistakes) {
        SCOPED_TRACE(c.what);
        TempDisc temp;
        WriteCleanDisc(temp);
        c.mistake(temp);
        EXPECT_EQ(Found(Check(temp)), c.expected);

        std::ostringstream out, err;
        EXPECT_EQ(checking::RunDiscCheck(temp.Root(), false, true, out, err), 1);
    }
}

// Notes: worth a publisher's look, and reported, but a disc with nothing
// else checks clean.
const MistakeCase kNotes[] = {
    MistakeCase{"list name that is none of the installer's",
                [](const TempDisc& t) { t.Write("\\Coll\\spacedash.sis", EpocSis(kSpaceDashUid, "Star Dash")); },
                {{checking::FindingKind::NameMismatch, "\\EpocList\\Games .txt", 1,
                  "the installer's name is \"Star Dash\" (en_GB)"},
                 {checking::FindingKind::NameMismatch, "\\EpocList\\Arcade Games.txt", 1,
                  "the installer's name is \"Star Dash\" (en_GB)"}}},
    MistakeCase{"Russian installer whose names are none of the list's",
                [](const TempDisc& t) {
                    t.Write("\\Coll\\spacedash.sis",
                            checked_installers::AsString(installer_files::InstallerBytes(
                                checked_installers::EpocPlan(kSpaceDashUid, {"Star Dash", kKarta}, {0x01, 0x10}))));
                },
                {{checking::FindingKind::NameMismatch, "\\EpocList\\Games .txt", 1,
                  "the installer's names are \"Star Dash\" (en_GB), \"Карта\" (ru_RU)"},
                 {checking::FindingKind::NameMismatch, "\\EpocList\\Arcade Games.txt", 1,
                  "the installer's names are \"Star Dash\" (en_GB), \"Карта\" (ru_RU)"}}},
    // Companion software and documents beside the installers are the disc's own.
    MistakeCase{"a program for the PC and a manual in the lists",
                [](const TempDisc& t) {
                    t.Write("\\EpocList\\Desktop Connectivity.txt", "PC Sync\r\npcsync.exe\r\n");
                    t.Write("\\Coll\\pcsync.exe", checked_installers::AsString(other_files::WindowsProgram()));
                    t.Write("\\EpocList\\Other Files.txt", "Manual\r\nmanual.pdf\r\n");
                    t.Write("\\Coll\\manual.pdf", checked_installers::AsString(other_files::PdfDocument("Manual")));
                },
                {{checking::FindingKind::NotAHandheldFile, "\\Coll\\pcsync.exe", 0,
                  "a Windows program, no handheld's file (1024 bytes)"},
                 {checking::FindingKind::NotAHandheldFile, "\\Coll\\manual.pdf", 0,
                  "a PDF document, no handheld's file (" + std::to_string(other_files::PdfDocument("Manual").size()) +
                      " bytes)"}}},
    MistakeCase{"an archive of installers",
                [](const TempDisc& t) {
                    t.Write("\\EpocList\\Tile Games.txt", "Mahjong Tiles\r\nmahjong.zip\r\n");
                    t.Write("\\Coll\\mahjong.zip", ZipOfTwo());
                },
                {{checking::FindingKind::NotAHandheldFile, "\\Coll\\mahjong.zip", 0,
                  "a ZIP archive of 3 files, 2 of them handhelds' programs (" + std::to_string(ZipOfTwo().size()) +
                      " bytes)"}}},
    MistakeCase{"a requisite the disc does not carry",
                [](const TempDisc& t) {
                    installer_files::InstallerPlan plan = checked_installers::EpocPlan(kSpaceDashUid, {"Space Dash"});
                    plan.requisites = {{0x1000B002, 2, 0, 0, {"Net Stack"}}};
                    t.Write("\\Coll\\spacedash.sis",
                            checked_installers::AsString(installer_files::InstallerBytes(plan)));
                },
                {{checking::FindingKind::MissingRequisite, "\\Coll\\spacedash.sis", 0,
                  "requires UID 0x1000b002 \"Net Stack\" 2.00, which no installer of the disc is"}}},
    MistakeCase{"two installers of one UID",
                [](const TempDisc& t) {
                    t.Write("\\EpocList\\Card Games.txt", "Rock\r\nrock.sis\r\n");
                    t.Write("\\Coll\\rock.sis", EpocSis(kSpaceDashUid, "Rock"));
                },
                // One note for the UID, naming them in the order the lists first open them.
                {{checking::FindingKind::SharedUid, "\\Coll\\spacedash.sis", 0,
                  "UID 0x10005d01 is shared by 2 installers: \\Coll\\spacedash.sis, \\Coll\\rock.sis"}}},
    MistakeCase{"a copy of an installer under another name",
                [](const TempDisc& t) {
                    t.Write("\\EpocList\\Card Games.txt", "Space Dash\r\ndash-copy.sis\r\n");
                    t.Write("\\Coll\\dash-copy.sis", EpocSis(kSpaceDashUid, "Space Dash"));
                },
                {{checking::FindingKind::SharedUid, "\\Coll\\spacedash.sis", 0,
                  "UID 0x10005d01 is shared by 2 installers: \\Coll\\spacedash.sis, \\Coll\\dash-copy.sis"}}},
};

TEST(DiscCheckTest, NotesAreReportedAndLeaveTheExitCodeAtZero)
{
    for (const MistakeCase& c : kNotes) {
        SCOPED_TRACE(c.what);
        TempDisc temp;
        WriteCleanDisc(temp);
        c.mistake(temp);
        const checking::CheckReport report = Check(temp);
        EXPECT_EQ(Found(report), c.expected);
        EXPECT_EQ(report.Problems(), 0u);
        EXPECT_EQ(report.Notes(), c.expected.size());

        std::ostringstream out, err;
        EXPECT_EQ(checking::RunDiscCheck(temp.Root(), false, true, out, err), 0);
        EXPECT_NE(out.str().find("\nNotes (they leave the exit status at 0):\n"), std::string::npos) << out.str();
        const std::size_t notes = c.expected.size();
        EXPECT_NE(out.str().find("\nNo problems found (" + std::to_string(notes) + (notes == 1 ? " note" : " notes") +
                                 ").\n"),
                  std::string::npos)
            << out.str();

        std::ostringstream json, jsonErr;
        EXPECT_EQ(checking::RunDiscCheck(temp.Root(), true, true, json, jsonErr), 0);
        const QJsonObject top = QJsonDocument::fromJson(QByteArray::fromStdString(json.str())).object();
        EXPECT_EQ(top["problems"].toInt(), 0);
        EXPECT_EQ(top["noteCount"].toInt(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(top["notes"].toObject()[FindingKey(c.expected.front().kind)].toArray().size(),
                  static_cast<qsizetype>(c.expected.size()))
            << json.str();
    }
}

// A requisite is carried when an installer a list opens has its UID, or an
// installer in an archive a list opens; an archive's installer's own
// requisites are checked as its own would be.
TEST(DiscCheckTest, ARequisiteIsCarriedByAnyInstallerOrArchiveOfTheDisc)
{
    const auto requiring = [](uint32_t uid, const std::string& name, uint32_t required) {
        installer_files::InstallerPlan plan = checked_installers::EpocPlan(uid, {name});
        plan.requisites = {{required, 1, 0, 0, {"Library"}}};
        return checked_installers::AsString(installer_files::InstallerBytes(plan));
    };
    TempDisc temp;
    WriteCleanDisc(temp);
    // Space Dash needs the library, which the disc lists; the archive's
    // program needs what only the archive itself carries, and one more.
    temp.Write("\\Coll\\spacedash.sis", requiring(kSpaceDashUid, "Space Dash", 0x1000B001));
    temp.Write("\\EpocList\\General Utilities.txt", "Library\r\nlib.sis\r\nTiles\r\ntiles.zip\r\n");
    temp.Write("\\Coll\\lib.sis", EpocSis(0x1000B001, "Library"));
    const std::string tiles = requiring(0x10007001, "Tiles", 0x10007002);
    const std::string extra = requiring(0x10007002, "Tiles Extra", 0x1000B003);
    temp.Write("\\Coll\\tiles.zip",
               disc_images::RawZip({{"tiles.sis", 0, 0, tiles, tiles}, {"extra.sis", 0, 0, extra, extra}}));
    std::vector<Expected> found = Found(Check(temp));
    std::erase_if(found, [](const Expected& e) { return e.kind == checking::FindingKind::NotAHandheldFile; });
    EXPECT_EQ(found, (std::vector<Expected>{{checking::FindingKind::MissingRequisite, "\\Coll\\tiles.zip", 0,
                                             "in the archive, extra.sis requires UID 0x1000b003 \"Library\" 1.00, "
                                             "which no installer of the disc is"}}));
}

// A damaged archive in a list is a problem as a damaged installer is.
TEST(DiscCheckTest, AnArchiveThatCannotBeReadIsDamaged)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    temp.Write("\\EpocList\\Tile Games.txt", "Mahjong Tiles\r\nmahjong.zip\r\n");
    temp.Write("\\Coll\\mahjong.zip", ZipOfTwo().substr(0, 20));
    const std::vector<Expected> found = Found(Check(temp));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, checking::FindingKind::DamagedInstaller);
    EXPECT_EQ(found[0].file, "\\Coll\\mahjong.zip");
    EXPECT_EQ(found[0].message.rfind("archive cannot be read", 0), 0u) << found[0].message;
}

// What the installers' names may be and still match the list's.
TEST(DiscCheckTest, ANameMatchesInAnyLanguageAndLetterCase)
{
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::vector<uint16_t> languages;
    } cases[] = {
        {"the second language's name", {"Rymdstreck", "Space Dash"}, {0x06, 0x01}},
        {"letter case", {"sPACE dASH"}, {0x01}},
        {"Cyrillic letters of the code page, in capitals", {"\xCA\xC0\xD0\xD2\xC0"}, {0x10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDisc temp;
        WriteCleanDisc(temp);
        if (std::string(c.what).find("Cyrillic") != std::string::npos)
            temp.Write("\\EpocList\\Arcade Games.txt", kKarta + "\r\nspacedash.sis\r\n");
        temp.Write("\\Coll\\spacedash.sis", checked_installers::AsString(installer_files::InstallerBytes(
                                                checked_installers::EpocPlan(kSpaceDashUid, c.names, c.languages))));
        std::vector<Expected> found = Found(Check(temp));
        // The group's list still says "Space Dash".
        std::erase_if(found, [](const Expected& e) { return e.file == "\\EpocList\\Games .txt"; });
        EXPECT_EQ(found, std::vector<Expected>{});
    }
}

// A finding about programs names each of them in the JSON report, by list
// and line; a finding about a file alone names none.
TEST(DiscCheckTest, JsonFindingsNameTheirPrograms)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    temp.Write("\\Coll\\spacedash.sis", "placeholder");
    temp.Write("\\Coll\\extra.sis", "x");
    std::ostringstream out, err;
    ASSERT_EQ(checking::RunDiscCheck(temp.Root(), true, true, out, err), 1);
    const QJsonObject findings =
        QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object()["findings"].toObject();
    const QJsonArray placeholder = findings["not-an-installer"].toArray();
    ASSERT_EQ(placeholder.size(), 1) << out.str();
    const QJsonArray programs = placeholder[0].toObject()["programs"].toArray();
    ASSERT_EQ(programs.size(), 2) << out.str();
    std::set<std::pair<std::string, int>> named;
    for (const QJsonValue& program : programs)
        named.emplace(program.toObject()["list"].toString().toStdString(), program.toObject()["line"].toInt());
    EXPECT_EQ(named, (std::set<std::pair<std::string, int>>{{"\\EpocList\\Arcade Games.txt", 1},
                                                            {"\\EpocList\\Games .txt", 1}}));
    const QJsonArray unreached = findings["unreached-file"].toArray();
    ASSERT_EQ(unreached.size(), 1) << out.str();
    EXPECT_TRUE(unreached[0].toObject()["programs"].toArray().isEmpty());
}

// Hundreds of installers of one UID give one note, about every program that
// opens one of them, naming each installer once: the reports grow with the
// installers, not with their square.
TEST(DiscCheckTest, ManyInstallersOfOneUidGiveOneNoteNamingEachOnce)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    constexpr int kMany = 300;
    std::string list;
    for (int i = 0; i < kMany; ++i) {
        const std::string name = "Tile " + std::to_string(i);
        list += name + "\r\nt" + std::to_string(i) + ".sis\r\n";
        temp.Write("\\Coll\\t" + std::to_string(i) + ".sis", EpocSis(0x10300000, name));
    }
    list += "Tile 7 again\r\nt7.sis\r\n";  // two programs, one installer
    temp.Write("\\EpocList\\Card Games.txt", list);
    const disc::DiscRoot disc = temp.Disc();
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    const checking::CheckReport report = checking::CheckDisc(disc, walk, true);

    // Tile 7 again's name is none of its installer's: that note aside, one.
    const std::vector<checking::Finding> shared = report.OfKind(checking::FindingKind::SharedUid);
    ASSERT_EQ(shared.size(), 1u);
    ASSERT_EQ(report.findings.size(), 2u);
    const checking::Finding& note = shared.front();
    EXPECT_EQ(note.file, "\\Coll\\t0.sis");
    EXPECT_EQ(note.name, "Tile 0");
    EXPECT_EQ(note.summary, "UID 0x10300000 is shared by 300 installers");
    ASSERT_EQ(note.files.size(), static_cast<std::size_t>(kMany));
    std::string named;
    for (int i = 0; i < kMany; ++i) {
        EXPECT_EQ(note.files[i], "\\Coll\\t" + std::to_string(i) + ".sis");
        named += (i ? ", " : "") + note.files[i];
    }
    EXPECT_EQ(note.message, note.summary + ": " + named);
    // Every program, in list order.
    ASSERT_EQ(note.entries.size(), static_cast<std::size_t>(kMany + 1));
    EXPECT_TRUE(std::is_sorted(note.entries.begin(), note.entries.end()));

    // The text report: the note in one line, naming each installer once.
    std::ostringstream text;
    checking::WriteTextReport(temp.Root(), report, text);
    EXPECT_NE(text.str().find("\n  \\Coll\\t0.sis, \"Tile 0\": " + note.message + "\n"), std::string::npos)
        << text.str();
    EXPECT_LT(text.str().size(), note.message.size() + 1000) << text.str();

    // The JSON report: the one note, with every program.
    std::ostringstream json;
    checking::WriteJsonReport(temp.Root(), report, json, &walk);
    const QJsonObject top = QJsonDocument::fromJson(QByteArray::fromStdString(json.str())).object();
    const QJsonArray notes = top["notes"].toObject()["shared-uid"].toArray();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].toObject()["programs"].toArray().size(), kMany + 1);
    EXPECT_EQ(top["noteCount"].toInt(), 2);
}

// Hundreds of installers are looked for and read several at a time: each
// still once, each program given its own, the findings in list order.
TEST(DiscCheckTest, ManyInstallersAreEachReadOnceInListOrder)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    std::string list;
    constexpr int kMany = 500;
    for (int i = 0; i < kMany; ++i) {
        const std::string name = "Game " + std::to_string(i);
        list += name + "\r\ng" + std::to_string(i) + ".sis\r\n";
        // Every seventh a placeholder; the others real, named as listed.
        temp.Write("\\Coll\\g" + std::to_string(i) + ".sis",
                   i % 7 == 0 ? "placeholder" : EpocSis(0x10200000u + static_cast<uint32_t>(i), name));
    }
    // Twice in one list: one installer for both.
    list += "Game 1\r\ng1.sis\r\n";
    temp.Write("\\EpocList\\Card Games.txt", list);
    const disc::DiscRoot disc = temp.Disc();
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    const checking::CheckReport report = checking::CheckDisc(disc, walk, true);

    std::vector<std::string> placeholders;
    for (const checking::Finding& finding : report.findings) {
        ASSERT_EQ(finding.kind, checking::FindingKind::NotAnInstaller) << finding.file << ": " << finding.message;
        placeholders.push_back(finding.file);
    }
    std::vector<std::string> expected;
    for (int i = 0; i < kMany; i += 7)
        expected.push_back("\\Coll\\g" + std::to_string(i) + ".sis");
    EXPECT_EQ(placeholders, expected);

    // The clean disc's three and the list's.
    ASSERT_EQ(report.installers.size(), 3u + kMany);
    const auto card = std::find_if(walk.lists.begin(), walk.lists.end(),
                                   [](const catalogue::WalkList& l) { return l.path == "\\EpocList\\Card Games.txt"; });
    ASSERT_NE(card, walk.lists.end());
    const std::size_t cardList = static_cast<std::size_t>(card - walk.lists.begin());
    for (const checking::CheckedInstaller& installer : report.installers) {
        for (const checking::EntryRef& entry : installer.entries) {
            const catalogue::WalkProgram& program = walk.lists[entry.list].programs[entry.program];
            ASSERT_TRUE(program.installer.has_value());
            EXPECT_EQ(*program.installer, installer.path);
            if (entry.list == cardList && installer.details.kind == installers::ProgramKind::EpocInstaller) {
                ASSERT_EQ(installer.details.names.size(), 1u);
                EXPECT_EQ(installer.details.names[0].utf8, program.name);
            }
        }
    }
    // In the order the lists first open them.
    const auto game0 = std::find_if(report.installers.begin(), report.installers.end(),
                                    [](const checking::CheckedInstaller& i) { return i.path == "\\Coll\\g0.sis"; });
    ASSERT_LE(game0 + kMany, report.installers.end());
    for (int i = 0; i < kMany; ++i)
        EXPECT_EQ(game0[i].path, "\\Coll\\g" + std::to_string(i) + ".sis");
    EXPECT_EQ(game0[1].entries, (std::vector<checking::EntryRef>{{cardList, 1}, {cardList, kMany}}));
}

TEST(DiscCheckTest, JpegDataIsOnlyCheckedWhenDecoding)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    temp.CopyTestPicture("jpeg/truncated_jpeg.jpg", "\\images\\budget.jpg");
    EXPECT_EQ(Found(Check(temp, false)), std::vector<Expected>{});
    EXPECT_EQ(Found(Check(temp, true)).size(), 1u);
}

TEST(DiscCheckTest, ListNamedWithOtherLetterCaseIsReached)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    std::filesystem::rename(temp.Host("\\EpocList\\Arcade Games.txt"), temp.Host("\\EpocList\\ARCADE games.txt"));
    EXPECT_EQ(Found(Check(temp)), std::vector<Expected>{});
}

// A root that is missing, a file that is no image, or a folder that holds
// no disc (no Coll folder, only lists) cannot be checked: the error goes to
// standard error, or with JSON into a report of its own.
TEST(DiscCheckTest, RootThatCannotBeUsedExitsTwo)
{
    TempDisc temp;
    const std::filesystem::path file = TempDisc::WriteAt(temp.Base() / "file", "x");
    const std::filesystem::path noDisc = temp.Base() / "no disc";
    TempDisc::WriteAt(noDisc / "EpocList" / "Games.txt", "Chess\r\nchess.sis\r\n");
    for (const std::filesystem::path& root : {temp.Base() / "missing", file, noDisc}) {
        std::ostringstream out, err;
        EXPECT_EQ(checking::RunDiscCheck(root, false, true, out, err), 2) << root;
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(root.string()), std::string::npos) << err.str();

        std::ostringstream jsonOut, jsonErr;
        EXPECT_EQ(checking::RunDiscCheck(root, true, true, jsonOut, jsonErr), 2) << root;
        EXPECT_EQ(jsonErr.str(), "");
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(jsonOut.str()), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << jsonOut.str();
        EXPECT_EQ(doc.object()["root"].toString().toStdString(), root.string());
        // The same reason as the line on standard error gives.
        const std::string why = doc.object()["error"].toString().toStdString();
        EXPECT_FALSE(why.empty()) << jsonOut.str();
        EXPECT_NE(err.str().find(": " + why + "\n"), std::string::npos) << err.str();
        EXPECT_FALSE(doc.object().contains("findings")) << jsonOut.str();
    }
}

TEST(DiscCheckTest, TextReportGroupsFindingsUnderTheirHeadings)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    temp.Write("\\EpocList\\Arcade Games.txt", "Space Dash\r\nspacedash.sis\r\nRock\r\nrock.sis\r\n");
    temp.Write("\\Coll\\extra.sis", "x");
    std::ostringstream out, err;
    ASSERT_EQ(checking::RunDiscCheck(temp.Root(), false, true, out, err), 1);
    const std::string text = out.str();
    const auto installers = text.find(
        "Programs whose installer is missing (1):\n"
        "  \\EpocList\\Arcade Games.txt, line 3, \"Rock\": "
        "no installer: \\Coll\\rock.sis does not exist\n");
    const auto unreached = text.find(
        "Installers and pictures that no list reaches (1):\n"
        "  \\Coll\\extra.sis: no list reaches it\n");
    EXPECT_NE(installers, std::string::npos) << text;
    EXPECT_NE(unreached, std::string::npos) << text;
    EXPECT_LT(installers, unreached);
    EXPECT_NE(text.find("\n2 problems found.\n"), std::string::npos) << text;
}

TEST(DiscCheckTest, JsonReportParsesAndCarriesEveryFinding)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    // A quote, a backslash, a tab and Cyrillic in one name.
    temp.Write("\\EpocList\\Arcade Games.txt", "Space Dash\r\nspacedash.sis\r\n\"Q\\\t\xCA\xE0\r\nq.sis\r\n");
    std::ostringstream out, err;
    ASSERT_EQ(checking::RunDiscCheck(temp.Root(), true, true, out, err), 1);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.str();
    const QJsonObject top = doc.object();
    EXPECT_EQ(top["problems"].toInt(), 1);
    EXPECT_EQ(top["programs"].toInt(), 6);
    EXPECT_EQ(top["root"].toString().toStdString(), temp.Root().string());
    const QJsonObject findings = top["findings"].toObject();
    const QJsonObject notes = top["notes"].toObject();
    // Problems under "findings", notes under "notes", every kind in one of them.
    for (checking::FindingKind kind : checking::kFindingKinds) {
        const bool note = FindingSeverity(kind) == checking::Severity::Note;
        EXPECT_TRUE((note ? notes : findings)[FindingKey(kind)].isArray()) << FindingKey(kind);
        EXPECT_FALSE((note ? findings : notes).contains(FindingKey(kind))) << FindingKey(kind);
    }
    const QJsonArray missing = findings["missing-installer"].toArray();
    ASSERT_EQ(missing.size(), 1);
    const QJsonObject finding = missing[0].toObject();
    EXPECT_EQ(finding["file"].toString().toStdString(), "\\EpocList\\Arcade Games.txt");
    EXPECT_EQ(finding["line"].toInt(), 3);
    EXPECT_EQ(finding["name"].toString().toStdString(), "\"Q\\\tКа");
    EXPECT_EQ(finding["message"].toString().toStdString(), "no installer: \\Coll\\q.sis does not exist");
    EXPECT_TRUE(findings["unreached-file"].toArray().isEmpty());
}

TEST(DiscCheckTest, CleanJsonReport)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    std::ostringstream out, err;
    ASSERT_EQ(checking::RunDiscCheck(temp.Root(), true, true, out, err), 0);
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()));
    ASSERT_TRUE(doc.isObject()) << out.str();
    EXPECT_EQ(doc.object()["problems"].toInt(), 0);
    EXPECT_EQ(doc.object()["picturesDecoded"].toInt(), 3);
}

// The walk and the check after it, decoding every picture, list each
// folder of the disc once and ask the host about no path twice: whether a
// file is there and what it is come from its folder's listing.
TEST(DiscCheckTest, TheWalkAndTheCheckListEachFolderOnce)
{
    TempDisc temp;
    WriteCleanDisc(temp);
    temp.Write("\\EpocList\\Card Games.txt", "Lost\r\nLOST.SIS\r\nSpace Dash\r\nSPACEDASH.SIS\r\n");
    temp.Write("\\Coll\\unreached.sis", "x");
    const auto host = std::make_shared<CountingFolderHost>();
    const disc::DiscRoot disc(temp.Root(), temp.CurrentDir(), OpenDiscFolder(temp.Root(), host));
    const checking::CheckReport report = checking::CheckDisc(disc, catalogue::WalkDisc(disc), true);
    EXPECT_EQ(Found(report), Found(Check(temp)));
    EXPECT_EQ(Found(report),
              (std::vector<Expected>{
                  {checking::FindingKind::MissingInstaller, "\\EpocList\\Card Games.txt", 1,
                   "no installer: \\Coll\\LOST.SIS does not exist"},
                  {checking::FindingKind::UnreachedFile, "\\Coll\\unreached.sis", 0, "no list reaches it"},
              }));
    EXPECT_EQ(report.picturesDecoded, 3u);

    const CountingFolderHost::Counts lists = host->Lists();
    EXPECT_EQ(CountingFolderHost::MostOften(lists), 1);
    for (const char* folder : {"", "/Coll", "/Coll/Series3", "/Coll/Old", "/Coll/Old/screen", "/images", "/EpocList"})
        EXPECT_EQ(lists.count(temp.Root().native() + folder), 1u) << folder;
    EXPECT_LE(CountingFolderHost::MostOften(host->Kinds()), 1);
    EXPECT_TRUE(host->Existences().empty());
}

}  // namespace
