// The catalogue export: one object a list entry, with what its installer
// says of it and the checker's texts about it, from discs the tests write.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/DiscWalk.h"
#include "base/Cp1251.h"
#include "base/Sha256.h"
#include "checking/CatalogueExport.h"
#include "checking/CheckReports.h"
#include "checking/DiscCheck.h"
#include "installers/ProgramDetails.h"
#include "pictures/PngImage.h"
#include "CheckedInstallers.h"
#include "support/Base64Decode.h"
#include "support/DiscImages.h"
#include "support/InstallerFiles.h"
#include "support/OtherFiles.h"
#include "support/TempDisc.h"

namespace {

using checked_installers::AsString;
using installer_files::BitmapPlan;
using installer_files::Bytes;

const std::string kChessRu = "\xD8\xE0\xF5\xEC\xE0\xF2\xFB";  // "Шахматы" in Windows-1251

std::string Str(const QJsonValue& value)
{
    return value.toString().toStdString();
}

installer_files::IconPlan Icon(int side)
{
    installer_files::IconPlan icon;
    icon.picture = BitmapPlan{side, side, 8, true, installer_files::kPlain, {}};
    icon.mask = BitmapPlan{side, side, 1, false, installer_files::kPlain, {}};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            icon.picture.values.push_back(static_cast<uint32_t>(x * 7 + y) & 0xFF);
            icon.mask.values.push_back(x == 0 ? 1 : 0);  // the left column hidden
        }
    }
    return icon;
}

// An EPOC installer in English and Russian with an icon.
Bytes ChessSis()
{
    installer_files::AifPlan aif;
    aif.uid = 0x10005A03;
    aif.captions = {{0x01, "Chess"}, {0x10, kChessRu}};
    aif.icons = {Icon(24), Icon(32)};
    installer_files::InstallerPlan plan;
    plan.uid = 0x10005A03;
    plan.languages = {0x01, 0x10};
    plan.names = {"Chess", kChessRu};
    plan.major = 10;
    plan.minor = 3;
    plan.files = {
        {0, 0, "chess.app", "!:\\System\\Apps\\Chess\\Chess.app", {Bytes(300, 0x11)}},
        {0, 0, "chess.aif", "!:\\System\\Apps\\Chess\\Chess.aif", {installer_files::AifFile(aif)}},
    };
    return installer_files::InstallerBytes(plan);
}

Bytes BudgetOpl()
{
    installer_files::PlanePlan plane{16, 16, std::vector<uint8_t>(256, 0)};
    plane.bits[17] = 1;
    return installer_files::OplApplication("LOC::M:\\OPL\\BUDGET.OPL", "Budget.app", installer_files::PicFile({plane}));
}

// Chess (EPOC, two languages, icon), Rock (installer missing), Budget (a
// SIBO OPL application), Chess Classic (an old program's folder).
void WriteDisc(const TempDisc& temp)
{
    temp.Write("\\EpocList\\Card Games.txt", "Chess\r\nchess.sis\r\nRock\r\nrock.sis\r\n");
    temp.Write("\\Coll\\chess.sis", AsString(ChessSis()));
    temp.Write("\\Series3List\\Finance.txt", "Budget\r\nbudget.app\r\n");
    temp.Write("\\Coll\\Series3\\budget.app", AsString(BudgetOpl()));
    temp.Write("\\Coll\\data.txt", "");
    temp.Write("\\EpocList\\Old Soft.txt", "Chess Classic\r\nold\r\n");
    temp.Write("\\Coll\\Old\\old.txt", "0042  Chess Classic\r\n");
    temp.Write("\\Coll\\Old\\0042\\chess.opo", "12345");
    temp.Write("\\Coll\\Old\\0042\\help\\chess.txt", "1234567");
    temp.CopyTestPicture("jpeg/hopper.jpg", "\\Coll\\Old\\screen\\0042.jpg");
}

struct Exported {
    int exitCode = 0;
    QJsonObject top;
    std::string text;

    QJsonObject Program(const std::string& name) const
    {
        for (const QJsonValue& program : top["programs"].toArray()) {
            if (Str(program.toObject()["name"]) == name)
                return program.toObject();
        }
        ADD_FAILURE() << "no program " << name << " in\n" << text;
        return {};
    }
};

Exported Export(const std::filesystem::path& root)
{
    std::ostringstream out, err;
    Exported exported;
    exported.exitCode = checking::RunCatalogueExport(root, out, err);
    exported.text = out.str();
    QJsonParseError error{};
    exported.top = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out.str();
    EXPECT_EQ(err.str(), "");
    return exported;
}

TEST(CatalogueExportTest, AnEpocInstallerWithTwoLanguagesAndAnIcon)
{
    TempDisc temp;
    WriteDisc(temp);
    const Exported exported = Export(temp.Root());
    const QJsonObject chess = exported.Program("Chess");
    const Bytes sis = ChessSis();

    EXPECT_EQ(chess["platform"].toInt(), 1);
    EXPECT_EQ(chess["category"].toArray(), (QJsonArray{"EPOC", "Games ", "Card Games"}));
    EXPECT_EQ(chess["list"], "\\EpocList\\Card Games.txt");
    EXPECT_EQ(chess["line"].toInt(), 1);
    EXPECT_EQ(chess["installer"], "\\Coll\\chess.sis");
    EXPECT_EQ(chess["kind"], "epoc-sis");
    EXPECT_EQ(chess["size"].toInteger(), static_cast<qint64>(sis.size()));
    EXPECT_EQ(Str(chess["sha256"]), base::Sha256Hex(sis.data(), sis.size()));
    EXPECT_TRUE(chess["problems"].toArray().isEmpty()) << exported.text;

    const QJsonObject details = chess["details"].toObject();
    EXPECT_EQ(details["names"].toObject(), (QJsonObject{{"en_GB", "Chess"}, {"ru_RU", "Шахматы"}}));
    EXPECT_EQ(details["version"], "10.03");
    EXPECT_EQ(details["uid"], "0x10005a03");
    EXPECT_EQ(details["languages"].toArray(), (QJsonArray{"en_GB", "ru_RU"}));
    EXPECT_EQ(details["target"], "epoc32");
    const QJsonArray files = details["files"].toArray();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toObject()["destination"], "!:\\System\\Apps\\Chess\\Chess.app");
    EXPECT_EQ(files[0].toObject()["length"].toInt(), 300);
    EXPECT_EQ(files[1].toObject()["destination"], "!:\\System\\Apps\\Chess\\Chess.aif");

    // The card's icon, the larger one, at its own size with its mask's alpha.
    const std::string icon = Str(details["icon"]);
    const std::string prefix = "data:image/png;base64,";
    ASSERT_EQ(icon.rfind(prefix, 0), 0u) << icon.substr(0, 40);
    const std::optional<std::vector<uint8_t>> png = DecodeBase64(icon.substr(prefix.size()));
    ASSERT_TRUE(png.has_value());
    const pictures::Image decoded = pictures::DecodePngImage(base::ByteReader(*png));
    const pictures::Image expected = installers::ReadProgramDetails(sis).icon;
    EXPECT_EQ(decoded.width, 32);
    EXPECT_EQ(decoded.height, 32);
    EXPECT_EQ(decoded.pixels, expected.pixels);
    EXPECT_EQ(decoded.At(0, 5) >> 24, 0u);
    EXPECT_EQ(decoded.At(1, 5) >> 24, 0xFFu);
}

// What each program needs, and the kind of what is no handheld's file, under
// `details`: an OPL program whose requisite the disc holds (in an archive)
// and one it lacks, a Windows program, the archive with its installers.
TEST(CatalogueExportTest, TheNeedsAndWhatIsNoHandheldsFile)
{
    TempDisc temp;
    WriteDisc(temp);
    installer_files::InstallerPlan notes = checked_installers::EpocPlan(0x10007010, {"Notes"});
    notes.installerVersion = 0x44;
    notes.files = {{0,
                    0,
                    "n.app",
                    "!:\\System\\Apps\\Notes\\Notes.app",
                    {installer_files::EpocOplFile(installer_files::kOplApp8, 0x10007010, 0x10000168, 0x200A, "N")}}};
    notes.requisites = {{0x10007011, 1, 2, 0, {"Tiles"}}, {0x1000B002, 2, 0, 0, {"Net Stack"}}};
    temp.Write("\\EpocList\\Jotters & Note Takers.txt", "Notes\r\nnotes.sis\r\n");
    temp.Write("\\Coll\\notes.sis", AsString(installer_files::InstallerBytes(notes)));
    temp.Write("\\EpocList\\Desktop Connectivity.txt", "PC Sync\r\npcsync.exe\r\n");
    temp.Write("\\Coll\\pcsync.exe", AsString(other_files::WindowsProgram()));
    const std::string tiles = checked_installers::EpocSis(0x10007011, "Tiles");
    temp.Write("\\EpocList\\Tile Games.txt", "Tiles\r\ntiles.zip\r\n");
    temp.Write("\\Coll\\tiles.zip", disc_images::RawZip({{"t/tiles.sis", 0, 0, tiles, tiles}}));
    const Exported exported = Export(temp.Root());
    // Rock's missing installer stays the one problem; the rest are notes.
    EXPECT_EQ(exported.top["problems"].toInt(), 1) << exported.text;
    EXPECT_EQ(exported.top["noteCount"].toInt(), 3) << exported.text;

    const QJsonObject needs = exported.Program("Notes")["details"].toObject();
    EXPECT_EQ(needs["code"], "opl");
    EXPECT_EQ(needs["oplRuntime"].toObject(), (QJsonObject{{"uid", "0x10000168"}, {"version", 0x200A}}));
    EXPECT_EQ(needs["release"], "r3-r4");
    EXPECT_EQ(needs["machines"].toObject(), (QJsonObject{{"family", "8-bit"},
                                                         {"from", "r3-r4"},
                                                         {"anyOplRuntime", true},
                                                         {"rules", QJsonArray{"release-3", "opl-any-runtime"}}}));
    EXPECT_EQ(needs["requisites"].toArray(), (QJsonArray{QJsonObject{{"uid", "0x10007011"},
                                                                     {"version", "1.02"},
                                                                     {"names", QJsonObject{{"en_GB", "Tiles"}}},
                                                                     {"onDisc", QJsonArray{"\\Coll\\tiles.zip"}}},
                                                         QJsonObject{{"uid", "0x1000b002"},
                                                                     {"version", "2.00"},
                                                                     {"names", QJsonObject{{"en_GB", "Net Stack"}}},
                                                                     {"onDisc", QJsonArray{}}}}));
    EXPECT_TRUE(needs["format"].isNull());
    EXPECT_TRUE(needs["archive"].isNull());
    const QJsonArray notesProblems = exported.Program("Notes")["problems"].toArray();
    ASSERT_EQ(notesProblems.size(), 1) << exported.text;
    EXPECT_EQ(notesProblems[0].toObject()["kind"], "missing-requisite");
    EXPECT_TRUE(notesProblems[0].toObject()["note"].toBool());

    const QJsonObject pc = exported.Program("PC Sync");
    EXPECT_EQ(pc["kind"], "pc-program");
    EXPECT_EQ(pc["details"].toObject()["format"], "windows-program");
    EXPECT_TRUE(pc["details"].toObject()["code"].isNull());
    EXPECT_TRUE(pc["details"].toObject()["machines"].isNull());
    EXPECT_EQ(pc["problems"].toArray()[0].toObject()["kind"], "not-a-handheld-file");

    const QJsonObject zip = exported.Program("Tiles");
    EXPECT_EQ(zip["kind"], "archive");
    const QJsonObject archive = zip["details"].toObject()["archive"].toObject();
    EXPECT_EQ(zip["details"].toObject()["format"], "zip");
    EXPECT_EQ(archive["format"], "zip");
    EXPECT_EQ(archive["entries"].toInt(), 1);
    const QJsonArray programs = archive["programs"].toArray();
    ASSERT_EQ(programs.size(), 1);
    EXPECT_EQ(programs[0].toObject()["path"], "t/tiles.sis");
    EXPECT_EQ(programs[0].toObject()["kind"], "epoc-sis");
    EXPECT_EQ(programs[0].toObject()["details"].toObject()["uid"], "0x10007011");
    EXPECT_EQ(programs[0].toObject()["details"].toObject()["release"], "r5");

    // Where nothing new applies, the keys are there and null or empty.
    const QJsonObject chess = exported.Program("Chess")["details"].toObject();
    EXPECT_EQ(chess["code"], "none");
    EXPECT_EQ(chess["requisites"].toArray(), QJsonArray{});
    EXPECT_TRUE(chess["format"].isNull());
    const QJsonObject budget = exported.Program("Budget")["details"].toObject();
    EXPECT_EQ(budget["code"], "opl");
    EXPECT_EQ(budget["release"], "epoc16");
}

TEST(CatalogueExportTest, ASiboOplApplication)
{
    TempDisc temp;
    WriteDisc(temp);
    const Exported exported = Export(temp.Root());
    const QJsonObject budget = exported.Program("Budget");
    const Bytes opl = BudgetOpl();
    EXPECT_EQ(budget["platform"].toInt(), 2);
    EXPECT_EQ(budget["category"].toArray(), (QJsonArray{"SIBO/Series3", "Productivity ", "Finance"}));
    EXPECT_EQ(budget["installer"], "\\Coll\\Series3\\budget.app");
    EXPECT_EQ(budget["kind"], "sibo-opl");
    EXPECT_EQ(budget["size"].toInteger(), static_cast<qint64>(opl.size()));
    EXPECT_EQ(Str(budget["sha256"]), base::Sha256Hex(opl.data(), opl.size()));
    const QJsonObject details = budget["details"].toObject();
    EXPECT_EQ(details["names"].toObject(), (QJsonObject{{"und", "Budget"}}));
    EXPECT_TRUE(details["version"].isNull());
    EXPECT_TRUE(details["uid"].isNull());
    EXPECT_TRUE(details["languages"].toArray().isEmpty());
    EXPECT_EQ(details["target"], "epoc16");
    EXPECT_TRUE(details["files"].toArray().isEmpty());
    const std::string icon = Str(details["icon"]);
    ASSERT_EQ(icon.rfind("data:image/png;base64,", 0), 0u);
    const pictures::Image decoded = pictures::DecodePngImage(base::ByteReader(*DecodeBase64(icon.substr(22))));
    EXPECT_EQ(decoded.width, 16);
    EXPECT_EQ(decoded.At(1, 1), 0xFF000000u);
    EXPECT_EQ(decoded.At(0, 0), 0xFFFFFFFFu);
    // Its name is the list's: no note.
    EXPECT_TRUE(budget["problems"].toArray().isEmpty()) << exported.text;
}

TEST(CatalogueExportTest, AMissingInstallerHasNoDetailsAndItsProblem)
{
    TempDisc temp;
    WriteDisc(temp);
    const Exported exported = Export(temp.Root());
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_EQ(exported.top["problems"].toInt(), 1);
    const QJsonObject rock = exported.Program("Rock");
    EXPECT_EQ(rock["line"].toInt(), 3);
    EXPECT_TRUE(rock["installer"].isNull());
    EXPECT_TRUE(rock["details"].isNull());
    EXPECT_TRUE(rock["size"].isNull());
    EXPECT_TRUE(rock["sha256"].isNull());
    EXPECT_EQ(rock["kind"], "unknown");
    EXPECT_EQ(rock["problems"].toArray(),
              (QJsonArray{QJsonObject{{"kind", "missing-installer"},
                                      {"note", false},
                                      {"message", "no installer: \\Coll\\rock.sis does not exist"}}}));
}

TEST(CatalogueExportTest, AnOldSoftEntryIsItsFolder)
{
    TempDisc temp;
    WriteDisc(temp);
    const QJsonObject old = Export(temp.Root()).Program("Chess Classic");
    EXPECT_EQ(old["category"].toArray(), (QJsonArray{"EPOC", "Old Soft"}));
    EXPECT_EQ(old["kind"], "folder");
    EXPECT_EQ(old["installer"], "\\Coll\\Old\\0042\\");
    EXPECT_EQ(old["folders"].toArray(), (QJsonArray{"\\Coll\\Old\\0042\\"}));
    EXPECT_EQ(old["size"].toInt(), 12);  // both files below it
    EXPECT_EQ(old["fileCount"].toInt(), 2);
    EXPECT_TRUE(old["sha256"].isNull());
    EXPECT_TRUE(old["details"].isNull());
    EXPECT_TRUE(old["problems"].toArray().isEmpty());
}

// Every finding about a program is among that program's problems, and
// every problem there is a finding about it: on a disc with one of each.
TEST(CatalogueExportTest, TheProblemsAreTheCheckersOwn)
{
    TempDisc temp;
    WriteDisc(temp);
    // Rock still missing, a damaged installer opened by two lists, a placeholder, an EPOC32
    // installer in a SIBO list, a name the installer does not give, two of
    // one UID, a bad screenshot, a name that is no Windows-1251 text, and an
    // old program of two folders.
    std::string damaged = AsString(ChessSis());
    damaged[200] = static_cast<char>(damaged[200] ^ 0x40);
    temp.Write("\\Coll\\chess.sis", damaged);
    temp.Write("\\EpocList\\Arcade Games.txt",
               "Chess\r\nchess.sis\r\nDash\r\ndash.sis\r\nGo\xEF\xBB\xBF\r\ngo.sis\r\n");
    temp.Write("\\Coll\\dash.sis", "placeholder");
    temp.Write("\\Coll\\go.sis", checked_installers::EpocSis(0x10005A03, "Go"));
    temp.Write("\\SienaList\\Time.txt", "Clock\r\nclock.app\r\n");
    temp.Write("\\Coll\\clock.app", checked_installers::EpocSis(0x10005B00, "Alarm"));
    temp.Write("\\Coll\\data.txt", "Clock\r\nclock.bmp\r\n");
    temp.Write("\\images\\clock.bmp", "BM" + std::string(60, '\0'));
    temp.Write("\\Coll\\Old\\old.txt", "0042  Chess Classic\r\n0043  Chess Classic II\r\n");
    temp.Write("\\Coll\\Old\\0043\\chess2.opo", "x");
    temp.CopyTestPicture("jpeg/hopper.jpg", "\\Coll\\Old\\screen\\0043.jpg");

    const disc::DiscRoot disc = temp.Disc();
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    const checking::CheckReport report = checking::CheckDisc(disc, walk, true, installers::Hashing::Sha256);
    std::set<checking::FindingKind> kinds;
    // (list, line, kind, message) as the checker gives them, and as the export does.
    std::set<std::tuple<std::string, int, std::string, std::string>> checked, exported;
    for (const checking::Finding& finding : report.findings) {
        for (const checking::EntryRef& entry : finding.entries) {
            kinds.insert(finding.kind);
            const catalogue::WalkList& list = walk.lists[entry.list];
            // A note naming many gives each program its message without the names.
            checked.emplace(base::Cp1251ToUtf8(list.path), static_cast<int>(list.programs[entry.program].line + 1),
                            FindingKey(finding.kind), finding.summary.empty() ? finding.message : finding.summary);
        }
    }
    EXPECT_EQ(kinds, (std::set<checking::FindingKind>{
                         checking::FindingKind::MissingInstaller, checking::FindingKind::DamagedInstaller,
                         checking::FindingKind::NotAnInstaller, checking::FindingKind::WrongPlatform,
                         checking::FindingKind::BadScreenshot, checking::FindingKind::OldSoftFolder,
                         checking::FindingKind::NotCp1251, checking::FindingKind::NameMismatch,
                         checking::FindingKind::SharedUid}));

    std::ostringstream out;
    WriteCatalogue(temp.Root(), disc, walk, report, out);
    const QJsonObject top = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
    EXPECT_EQ(top["problems"].toInteger(), static_cast<qint64>(report.Problems()));
    EXPECT_EQ(top["noteCount"].toInteger(), static_cast<qint64>(report.Notes()));
    EXPECT_EQ(top["programs"].toArray().size(), static_cast<qsizetype>(report.programs));
    for (const QJsonValue& value : top["programs"].toArray()) {
        const QJsonObject program = value.toObject();
        for (const QJsonValue& problem : program["problems"].toArray()) {
            const QJsonObject p = problem.toObject();
            EXPECT_EQ(p["note"].toBool(), Str(p["kind"]) == "name-mismatch" || Str(p["kind"]) == "shared-uid");
            exported.emplace(Str(program["list"]), program["line"].toInt(), Str(p["kind"]), Str(p["message"]));
            // Such a note is written once, where the program's problem points.
            if (Str(p["kind"]) == "shared-uid") {
                const QJsonObject note = top["sharedNotes"].toArray()[p["see"].toInt()].toObject();
                EXPECT_EQ(Str(note["message"]), report.OfKind(checking::FindingKind::SharedUid).front().message);
                bool named = false;
                for (const QJsonValue& entry : note["programs"].toArray())
                    named = named || (entry.toObject()["list"] == program["list"] &&
                                      entry.toObject()["line"] == program["line"]);
                EXPECT_TRUE(named) << Str(program["name"]);
            } else {
                EXPECT_FALSE(p.contains("see"));
            }
        }
    }
    EXPECT_EQ(exported, checked);
    ASSERT_EQ(top["sharedNotes"].toArray().size(), 1);
    EXPECT_EQ(top["sharedNotes"].toArray()[0].toObject()["files"].toArray(),
              (QJsonArray{"\\Coll\\chess.sis", "\\Coll\\go.sis"}));

    // The damaged installer's text is on both programs that open it.
    const std::string why = report.OfKind(checking::FindingKind::DamagedInstaller).front().message;
    EXPECT_EQ(checked.count({"\\EpocList\\Card Games.txt", 1, "damaged-installer", why}), 1u);
    EXPECT_EQ(checked.count({"\\EpocList\\Arcade Games.txt", 1, "damaged-installer", why}), 1u);
    // And the export's run gives the checker's exit code.
    std::ostringstream checkOut, checkErr;
    EXPECT_EQ(Export(temp.Root()).exitCode, checking::RunDiscCheck(temp.Root(), true, true, checkOut, checkErr));
}

TEST(CatalogueExportTest, ExitCodesAreTheCheckers)
{
    {
        // Notes alone: a clean disc.
        TempDisc temp;
        temp.Write("\\EpocList\\Card Games.txt", "Chess Deluxe\r\nchess.sis\r\n");
        temp.Write("\\Coll\\chess.sis", AsString(ChessSis()));
        temp.Write("\\Coll\\data.txt", "");
        const Exported exported = Export(temp.Root());
        EXPECT_EQ(exported.exitCode, 0);
        EXPECT_EQ(exported.top["problems"].toInt(), 0);
        EXPECT_EQ(exported.top["noteCount"].toInt(), 1);
        EXPECT_EQ(Str(exported.Program("Chess Deluxe")["problems"].toArray()[0].toObject()["kind"]), "name-mismatch");
    }
    {
        // A root that cannot be used: its own report, and 2.
        TempDisc temp;
        std::ostringstream out, err;
        EXPECT_EQ(checking::RunCatalogueExport(temp.Base() / "missing", out, err), 2);
        const QJsonObject top = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
        EXPECT_EQ(Str(top["root"]), (temp.Base() / "missing").string());
        EXPECT_EQ(Str(top["error"]), "no such folder or file");
        EXPECT_FALSE(top.contains("programs"));
        EXPECT_EQ(err.str(), "");
    }
}

}  // namespace
