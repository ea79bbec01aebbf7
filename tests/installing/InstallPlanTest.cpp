// The plan read from an installer: every kind of file record, the languages,
// embedded installers, the install record, and the installers refused before
// anything is written.

#include <gtest/gtest.h>

#include "installers/Installer.h"
#include "installers/ProgramDetails.h"
#include "UnpackFixtures.h"

using namespace installing;
using namespace unpack_fixtures;
using installer_files::Set16;
using installer_files::Set32;

namespace {

// Builds installers and SIBO programs in memory, asks for the plan of each, and compares the plan
// or the refusal text with what is expected. Nothing is installed or written to disk. Most tests
// start from the Foxes() or Library() description, change a few fields and hand it to PlanOf;
// those that need damaged or exact bytes give them to PlanProgramFile instead. A test that expects
// a plan asserts planned.plan before reading it, with the refusal as the failure message. Tests
// that index into plan.files rely on the install order, which runs from an installer's last record
// to its first.
struct Expected {
    FileAction action;
    std::string destination;
    // Empty for a file its program makes itself, since the installer has no bytes for it, and for
    // an install record, whose bytes ExpectFiles does not compare.
    Bytes bytes;
    // Index into plan.installers: 0 is the outermost installer, 1 the one it carries.
    std::size_t installer;
    // Counted from 1, as in the refusal texts, so the description's files[5] is record 6. An
    // install record comes from no file record and has 0.
    std::size_t record;
};

void ExpectFiles(const InstallPlan& plan, const std::vector<Expected>& expected)
{
    // A different count ends this helper before the loop can index past the plan's files. ASSERT
    // leaves only the function it stands in, so the calling test still goes on.
    ASSERT_EQ(plan.files.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].destination);
        const PlannedFile& file = plan.files[i];
        EXPECT_EQ(file.action, expected[i].action);
        EXPECT_EQ(file.destination.Text(), expected[i].destination);
        EXPECT_EQ(file.installer, expected[i].installer);
        EXPECT_EQ(file.record, expected[i].record);
        // An install record is made by the planner and not copied from the installer.
        // TheInstallRecordIsTheInstallerWithoutItsDataAsInstalled compares its contents byte by
        // byte.
        if (file.action != FileAction::InstallRecord) {
            EXPECT_EQ(BytesOf(plan, file), expected[i].bytes);
        }
    }
}

TEST(InstallPlanTest, EveryRecordKindInTheOrderTheHandheldInstalls)
{
    // The choices are the languages in order of preference, whether one of them must be there, and
    // the drive letter. A drive of 0 means none was chosen, which puts "!:" on C: here.
    const Planned planned = PlanOf(Foxes(), PlanChoices{{kRussian}, false, 0});
    ASSERT_TRUE(planned.plan) << planned.refusal;
    const InstallPlan& plan = *planned.plan;
    EXPECT_EQ(plan.kind, PlanKind::EpocInstaller);
    EXPECT_EQ(plan.shownName, "\\Coll\\foxes.sis");
    // From the last record to the first: the embedded installer where its
    // record is, each installer's install record after its files.
    ExpectFiles(plan, {
                          {FileAction::Write, "C:\\System\\Libs\\FoxLib.dll", kLibrary, 1, 1},
                          {FileAction::InstallRecord, "C:\\System\\Install\\Lib RU.sis", {}, 1, 0},
                          {FileAction::Write, "C:\\Documents\\Fox.txt", kDocument, 0, 6},
                          {FileAction::MadeByProgram, "C:\\System\\Apps\\Foxes\\Foxes.ini", {}, 0, 5},
                          {FileAction::WriteAndRun, "C:\\System\\Programs\\FoxSetup.exe", kSetup, 0, 4},
                          {FileAction::Write, "C:\\System\\Apps\\Foxes\\Foxes.rsc", kRscRussian, 0, 3},
                          {FileAction::Write, "C:\\System\\Apps\\Foxes\\Foxes.app", kApp, 0, 2},
                          {FileAction::InstallRecord, "C:\\System\\Install\\Фокс.sis", {}, 0, 0},
                      });
    EXPECT_EQ(plan.files[4].details, 2u);
    // The text is shown, never written: the chosen language's.
    ASSERT_EQ(plan.texts.size(), 1u);
    // The text is record 1 and has no entry in plan.files, which is why the list above goes down
    // to record 2 and then straight to the install record.
    EXPECT_EQ(plan.texts[0].record, 1u);
    EXPECT_EQ(plan.texts[0].details, 1u);
    const uint8_t* text = plan.Data(plan.texts[0].bytes);
    EXPECT_EQ(Bytes(text, text + plan.texts[0].bytes.length), kReadmeRussian);

    ASSERT_EQ(plan.installers.size(), 2u);
    EXPECT_EQ(plan.installers[0].name, "Фокс");
    EXPECT_EQ(plan.installers[0].version, "2.05");
    EXPECT_EQ(plan.installers[0].language, kRussian);
    EXPECT_EQ(plan.installers[0].languages, (std::vector<uint16_t>{kRussian, kEnglish}));
    EXPECT_EQ(plan.installers[0].drive, 'C');
    EXPECT_FALSE(plan.installers[0].parent);
    // The 7 is the number of the record that carries the embedded installer, not a count of
    // embedded installers.
    EXPECT_EQ(plan.installers[1].shownName, "\\Coll\\foxes.sis, embedded installer 7");
    EXPECT_EQ(plan.installers[1].parent, std::optional<std::size_t>(0));
    // The embedded installer takes its parent's language when it has it.
    EXPECT_EQ(plan.installers[1].language, kRussian);
    EXPECT_EQ(plan.installers[1].uid, 0x10007777u);
}

TEST(InstallPlanTest, WithoutAChoiceTheFirstLanguageAndDriveC)
{
    // With no language preferred, each installer falls back to the first in its own list, so the
    // outer and the embedded one may end up with different languages in one plan.
    const Planned planned = PlanOf(Foxes());
    ASSERT_TRUE(planned.plan) << planned.refusal;
    const InstallPlan& plan = *planned.plan;
    EXPECT_EQ(plan.installers[0].language, kEnglish);
    // Index 5 is the resource file in the install order of the test above: library, its install
    // record, document, ini, setup program, resource, application, install record.
    EXPECT_EQ(plan.files[5].destination.Text(), "C:\\System\\Apps\\Foxes\\Foxes.rsc");
    EXPECT_EQ(BytesOf(plan, plan.files[5]), kRscEnglish);
    const uint8_t* text = plan.Data(plan.texts[0].bytes);
    EXPECT_EQ(Bytes(text, text + plan.texts[0].bytes.length), kReadmeEnglish);
    // The embedded installer has no English: its own first language.
    EXPECT_EQ(plan.installers[1].language, kGerman);
    EXPECT_EQ(plan.files[1].destination.Text(), "C:\\System\\Install\\Bibliothek.sis");
    EXPECT_EQ(plan.files.back().destination.Text(), "C:\\System\\Install\\Foxes.sis");
}

TEST(InstallPlanTest, TheChosenDriveTakesEveryExclamationMark)
{
    // A lower-case letter is accepted and comes out as a capital in the destinations. Only "!:" is
    // replaced; a destination that names its own drive keeps it.
    const Planned planned = PlanOf(Foxes(), PlanChoices{{}, false, 'e'});
    ASSERT_TRUE(planned.plan) << planned.refusal;
    const InstallPlan& plan = *planned.plan;
    EXPECT_EQ(plan.files[0].destination.Text(), "E:\\System\\Libs\\FoxLib.dll");
    EXPECT_EQ(plan.files[4].destination.Text(), "C:\\System\\Programs\\FoxSetup.exe");  // named C:
    EXPECT_EQ(plan.files[6].destination.Text(), "E:\\System\\Apps\\Foxes\\Foxes.app");
    // The handheld keeps its records on C: whatever the drive.
    EXPECT_EQ(plan.files.back().destination.drive, 'C');
    EXPECT_EQ(PlanOf(Foxes(), PlanChoices{{}, false, '1'}).refusal, "no drive 1: on a handheld");
}

// Whether the handheld asks the user for a drive: a file of it, or of an
// installer it carries, goes to "!:".
TEST(InstallPlanTest, APlanSaysWhetherTheHandheldAsksForTheDrive)
{
    InstallerPlan fixed = Foxes();
    fixed.files = {{kFile, 0, "Foxes.app", "C:\\System\\Apps\\Foxes\\Foxes.app", {kApp}}};
    // Copied while its one file is on C:, so the embedded installer added next is the only thing
    // that can make this case ask for a drive.
    InstallerPlan carried = fixed;
    carried.files.push_back({kEmbedded, 0, "lib.sis", "", {installer_files::InstallerBytes(Library())}});
    const struct {
        const char* label;
        InstallerPlan plan;
        bool asks;
    } cases[] = {{"files on !:", Foxes(), true}, {"files on C:", fixed, false}, {"carries one on !:", carried, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Planned planned = PlanOf(c.plan);
        ASSERT_TRUE(planned.plan) << planned.refusal;
        EXPECT_EQ(planned.plan->choosesDrive, c.asks);
    }
    // A SIBO program has no "!:" to fill in, so the flag stays false, although a drive given in
    // the choices is still used for it.
    const Planned sibo =
        PlanProgramFile("\\Coll\\gomoku.app", Shared(installer_files::NativeImage(TextBytes("code"))), {});
    ASSERT_TRUE(sibo.plan) << sibo.refusal;
    EXPECT_FALSE(sibo.plan->choosesDrive);
}

TEST(InstallPlanTest, LanguagesThePreferredFirst)
{
    const Bytes sis = installer_files::InstallerBytes(Foxes());
    const installers::Installer installer = installers::ReadInstaller(base::ByteReader(sis.data(), sis.size()));
    EXPECT_EQ(LanguageChoices(installer, {}), (std::vector<uint16_t>{kEnglish, kRussian}));
    EXPECT_EQ(LanguageChoices(installer, {kRussian}), (std::vector<uint16_t>{kRussian, kEnglish}));
    // German is dropped because the installer lacks it, the repeated Russian counts once, and the
    // installer's remaining language follows: {German, Russian, Russian} gives {Russian, English}.
    EXPECT_EQ(LanguageChoices(installer, {kGerman, kRussian, kRussian}), (std::vector<uint16_t>{kRussian, kEnglish}));

    // A language asked for by name that the installer lacks is refused...
    const Planned refused = PlanOf(Foxes(), PlanChoices{{kGerman}, true, 0});
    EXPECT_FALSE(refused.plan);
    EXPECT_EQ(refused.refusal, "\\Coll\\foxes.sis has no language asked for (its languages: EN, RU)");
    // ...and one merely preferred gives way to the installer's first.
    const Planned preferred = PlanOf(Foxes(), PlanChoices{{kGerman}, false, 0});
    ASSERT_TRUE(preferred.plan) << preferred.refusal;
    EXPECT_EQ(preferred.plan->installers[0].language, kEnglish);
    // The embedded installer does have it.
    EXPECT_EQ(preferred.plan->installers[1].language, kGerman);
}

TEST(InstallPlanTest, AnEmbeddedInstallerOfEachLanguageOnlyTheChosenOnesFiles)
{
    InstallerPlan english = Library();
    english.languages = {kEnglish};
    english.names = {"Lib EN"};
    english.files[0].data = {TextBytes("English library")};
    // Copied after the language was set, so both libraries say they are English. Only the name and
    // the file's bytes tell which was taken.
    InstallerPlan russian = english;
    russian.names = {"Lib RU"};
    russian.files[0].data = {TextBytes("Russian library")};
    InstallerPlan plan = Foxes();
    // An embedded record holds one installer for each language of the outer one, in the order of
    // its language list. Russian is second there, so the second entry is the one to be planned.
    plan.files.back().data = {installer_files::InstallerBytes(english), installer_files::InstallerBytes(russian)};
    const Planned planned = PlanOf(plan, PlanChoices{{kRussian}, false, 0});
    ASSERT_TRUE(planned.plan) << planned.refusal;
    EXPECT_EQ(BytesOf(*planned.plan, planned.plan->files[0]), TextBytes("Russian library"));
    EXPECT_EQ(planned.plan->installers[1].name, "Lib RU");
    // Its own language, English, since it has no other.
    EXPECT_EQ(planned.plan->installers[1].language, kEnglish);
}

TEST(InstallPlanTest, EmbeddedInstallersNestedInPlaceAsDeepAsTheReaderReads)
{
    InstallerPlan innermost;
    innermost.files = {{kFile, 0, "deep.dat", "!:\\Deep\\0.dat", {TextBytes("level 0")}}};
    // Each turn of the loop wraps these bytes in one more installer, so sis ends as the outermost
    // of kMaxNesting + 1 levels.
    Bytes sis = installer_files::InstallerBytes(innermost);
    // The reader reads kMaxNesting levels below the outermost installer.
    for (int level = 1; level <= installers::kMaxNesting; ++level) {
        InstallerPlan outer;
        outer.uid = 0x10008000 + static_cast<uint32_t>(level);
        // The install record's path is made from the name, so a different name at each level keeps
        // the records apart, just as the level number does for the .dat files.
        outer.names = {"Level " + std::to_string(level)};
        outer.files = {{kEmbedded, 0, "inner.sis", "", {sis}},
                       {kFile, 0, "x", "!:\\Deep\\" + std::to_string(level) + ".dat", {TextBytes("level")}}};
        sis = installer_files::InstallerBytes(outer);
    }
    const Planned planned = PlanProgramFile("\\Coll\\deep.sis", Shared(sis), PlanChoices{});
    ASSERT_TRUE(planned.plan) << planned.refusal;
    const std::size_t levels = installers::kMaxNesting + 1;
    ASSERT_EQ(planned.plan->installers.size(), levels);
    // The outermost's own file is installed first (its last record), each
    // embedded one's files where its record is, the innermost's last, then
    // the install records from the innermost out.
    ASSERT_EQ(planned.plan->files.size(), 2 * levels);
    EXPECT_EQ(planned.plan->files[0].destination.Text(), "C:\\Deep\\" + std::to_string(levels - 1) + ".dat");
    EXPECT_EQ(BytesOf(*planned.plan, planned.plan->files[levels - 1]), TextBytes("level 0"));
    EXPECT_EQ(planned.plan->files[levels].installer, levels - 1);
    EXPECT_EQ(planned.plan->files.back().installer, 0u);
    // Installers are listed from the outermost in, so the last one's parent is the entry just
    // before it.
    EXPECT_EQ(planned.plan->installers.back().parent, std::optional<std::size_t>(levels - 2));

    // One level deeper than the reader reads is damage.
    InstallerPlan deeper;
    // One more wrapping puts the innermost installer kMaxNesting + 1 levels down, the first depth
    // that is refused.
    deeper.files = {{kEmbedded, 0, "inner.sis", "", {sis}}};
    const Planned refused = PlanProgramFile("\\Coll\\deep.sis", Shared(installer_files::InstallerBytes(deeper)), {});
    EXPECT_FALSE(refused.plan);
    // The refusal names the way down, one step for each level. Each step says 1 because the
    // embedded installer is the first record at every level; the step refused follows without a
    // colon.
    std::string path;
    for (int level = 0; level < installers::kMaxNesting; ++level)
        path += "embedded installer 1: ";
    EXPECT_EQ(refused.refusal, "\\Coll\\deep.sis is damaged: " + path + "embedded installer 1 is nested too deep");
}

// ---- Refused before anything is written ----

struct DamageCase {
    const char* name;
    // Changes the installer's bytes in place. A plain function pointer is enough because the
    // lambdas below capture nothing.
    void (*damage)(Bytes&);
};

// GoogleTest finds this by argument-dependent lookup, so PrintToString gives the case's name in
// the trace and not a dump of its bytes.
void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

const DamageCase kDamage[] = {
    {"a changed byte", [](Bytes& b) { b[b.size() - 10] ^= 0x40; }},
    {"cut short", [](Bytes& b) { b.erase(b.end() - 100, b.end()); }},
    {"the header cut short", [](Bytes& b) { b.resize(50); }},
    {"a record's data outside the file",
     [](Bytes& b) {
         // The place of the file records is read from the header, so the case still hits the first
         // record if the fixture's layout moves. The value written lies far beyond the end of the
         // file.
         Set32(b, installer_files::Get32(b, installer_files::kFilesPlaceAt) + 36 + 4, 0xFFFFFF00);
         // With the checksum made to match again, the false place is the damage left to find, not
         // a stale checksum.
         installer_files::SetChecksum(b);
     }},
    {"the UID checksum", [](Bytes& b) { b[13] ^= 0x01; }},
    {"no language",
     [](Bytes& b) {
         Set16(b, installer_files::kLanguageCountAt, 0);
         // As above, the checksum is renewed so that the missing languages are what gets reported.
         installer_files::SetChecksum(b);
     }},
};

TEST(InstallPlanTest, ADamagedInstallerIsRefusedWithTheCheckersReason)
{
    for (const DamageCase& c : kDamage) {
        SCOPED_TRACE(testing::PrintToString(c));
        Bytes sis = installer_files::InstallerBytes(Foxes());
        c.damage(sis);
        const installers::ProgramDetails details = installers::ReadProgramDetails(sis);
        // The details carry either an error or a list of problems; the error comes first when
        // there is one. Taking the expected text from the checker lets its wording change without
        // touching this test, as long as the planner passes it on unchanged.
        const std::string reason = details.error.empty() ? installers::ProblemsText(details.problems) : details.error;
        // A case that did no damage would leave nothing to compare, so it stops here.
        ASSERT_FALSE(reason.empty());
        const Planned planned = PlanProgramFile("\\Coll\\foxes.sis", Shared(sis), {});
        EXPECT_FALSE(planned.plan);
        EXPECT_EQ(planned.refusal, "\\Coll\\foxes.sis is damaged: " + reason);
    }
}

TEST(InstallPlanTest, ADamagedEmbeddedInstallerIsRefusedByItsNumber)
{
    Bytes inner = installer_files::InstallerBytes(Library());
    inner.back() ^= 0x01;  // its checksum no longer matches
    InstallerPlan plan = Foxes();
    // The damaged bytes go in as the record's data before the outer installer is built, so the
    // fault belongs to the embedded one alone.
    plan.files.back().data = {inner};
    const Planned planned = PlanOf(plan);
    EXPECT_FALSE(planned.plan);
    // rfind from position 0 can match only at the start, so this is a prefix check. It leaves out
    // the checksum values that follow "0x".
    EXPECT_EQ(planned.refusal.rfind("\\Coll\\foxes.sis is damaged: embedded installer 7: checksum 0x", 0), 0u)
        << planned.refusal;
}

struct HostileCase {
    const char* destination;
    const char* reason;
};

TEST(InstallPlanTest, AHostileDestinationIsRefusedWithTheInstallersNameAndTheFiles)
{
    const HostileCase cases[] = {
        {"!:\\..\\..\\etc\\passwd", "refused for the name \"..\", which leaves its folder"},
        {"/etc/passwd", "refused for no drive"},
        {"C:\\System\\CON", "refused for the device name \"CON\""},
        {"C:\\a\\\\b", "refused for an empty name"},
        {"C:\\a/../../b", "refused for '/', which no file name may hold"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.destination);
        InstallerPlan plan = Foxes();
        // files[5] is record 6, hence "file 6" in the refusal. The destination is quoted as the
        // installer spells it, with "!:" not yet replaced by a drive.
        plan.files[5].destination = c.destination;
        const Planned planned = PlanOf(plan);
        EXPECT_FALSE(planned.plan);
        EXPECT_EQ(
            planned.refusal.rfind("\\Coll\\foxes.sis: file 6 (\"" + std::string(c.destination) + "\"): " + c.reason, 0),
            0u)
            << planned.refusal;
    }
    // In an embedded installer too, by its name.
    InstallerPlan library = Library();
    library.files[0].destination = "!:\\..\\lib.dll";
    InstallerPlan plan = Foxes();
    plan.files.back().data = {installer_files::InstallerBytes(library)};
    // The refusal starts with the embedded installer's shown name, and the file number counts
    // within that installer, so its only file is file 1.
    EXPECT_EQ(PlanOf(plan).refusal.rfind("\\Coll\\foxes.sis, embedded installer 7: file 1 (\"!:\\..\\lib.dll\")", 0),
              0u);
    // A NUL in a Unicode destination.
    InstallerPlan unicode = Foxes();
    unicode.release6 = true;
    unicode.unicode = true;
    // The length is given because the string would otherwise end at the first zero byte. The 12
    // bytes are six two-byte characters, low byte first: C, colon, backslash, a, NUL, b. Only the
    // NUL between a and b is at fault; the other zeros are high bytes.
    unicode.files = {{kFile, 0, "", std::string("C\0:\0\\\0a\0\0\0b\0", 12), {kApp}}};
    EXPECT_NE(PlanOf(unicode).refusal.find("refused for a NUL byte"), std::string::npos);
}

TEST(InstallPlanTest, AFileWhereAnotherNeedsAFolderIsRefused)
{
    InstallerPlan plan = Foxes();
    // The application now has the name of the folder that the ini and resource files need. Unlike
    // the refusals for a bad name, this one shows the path with its drive filled in, because the
    // clash is between finished destinations.
    plan.files[1].destination = "!:\\System\\Apps\\Foxes";
    const Planned planned = PlanOf(plan);
    EXPECT_FALSE(planned.plan);
    EXPECT_EQ(planned.refusal,
              "\\Coll\\foxes.sis: file 2 (\"C:\\System\\Apps\\Foxes\") is also a folder on the way "
              "to \"C:\\System\\Apps\\Foxes\\Foxes.ini\"");
}

TEST(InstallPlanTest, ConditionsCompressionAndUnknownKindsAreRefused)
{
    InstallerPlan conditional = Foxes();
    // IF goes in at 2 and ENDIF at 3, counted from 0, so they enclose the third file alone, the
    // one the refusal calls file 3.
    conditional.otherRecords = {{2, installer_files::IfRecord(Bytes(8, 0))}, {3, installer_files::EndIfRecord()}};
    EXPECT_EQ(PlanOf(conditional).refusal,
              "\\Coll\\foxes.sis: file 3 is installed only when a condition holds on the handheld (IF ... ENDIF), "
              "which unpacking cannot tell");

    InstallerPlan compressed = Foxes();
    compressed.release6 = true;
    Bytes sis = installer_files::InstallerBytes(compressed);
    Set16(sis, 36, 0);  // the option that says the data is stored as it is, gone
    // Without a matching checksum the installer would be refused as damaged before its compression
    // mattered.
    installer_files::SetChecksum(sis);
    EXPECT_EQ(PlanProgramFile("\\Coll\\foxes.sis", Shared(sis), {}).refusal,
              "\\Coll\\foxes.sis: its files are compressed, which unpacking does not read");

    InstallerPlan unknown = Foxes();
    unknown.files[1].kind = 9;
    EXPECT_EQ(PlanOf(unknown).refusal, "\\Coll\\foxes.sis: file 2 is of a kind unknown here (9)");
}

TEST(InstallPlanTest, AnOptionsRecordAloneIsNoCondition)
{
    // One option, its text a language, and the 128 bits of the options chosen.
    Bytes options;
    installer_files::Put32(options, 2);
    installer_files::Put32(options, 1);
    for (int i = 0; i < 4; ++i)
        installer_files::Put32(options, 0);
    options.resize(options.size() + 16, 0);
    InstallerPlan plan = Foxes();
    plan.otherRecords = {{0, options}};
    const Planned planned = PlanOf(plan);
    ASSERT_TRUE(planned.plan) << planned.refusal;
    // The same eight files as the unchanged installer gives: the options record adds no file and
    // takes none away.
    EXPECT_EQ(planned.plan->files.size(), 8u);
}

TEST(InstallPlanTest, OnePlaceForEachNameWhateverItsLetterCase)
{
    InstallerPlan plan = Foxes();
    // Keeps the text, the application and the resource file; the first is then replaced, which
    // leaves records 1 to 3 and no embedded installer.
    plan.files.resize(3);
    plan.files[0] = {kFile, 0, "a", "c:\\SYSTEM\\apps\\Foxes\\Foxes.RSC", {TextBytes("written first")}};
    const Planned planned = PlanOf(plan);
    ASSERT_TRUE(planned.plan) << planned.refusal;
    const InstallPlan& result = *planned.plan;
    // Records 3 and 1 name one file: the one the handheld writes last stays,
    // in the spelling its folders were first named by.
    ASSERT_EQ(result.files.size(), 3u);
    EXPECT_EQ(result.files[0].destination.Text(), "C:\\System\\Apps\\Foxes\\Foxes.app");
    EXPECT_EQ(result.files[1].destination.Text(), "C:\\System\\Apps\\Foxes\\Foxes.rsc");
    EXPECT_EQ(BytesOf(result, result.files[1]), TextBytes("written first"));
    EXPECT_EQ(result.files[1].record, 1u);
}

TEST(InstallPlanTest, RequisitesInTheChosenLanguage)
{
    InstallerPlan plan = Foxes();
    // The names follow the order of the installer's languages, so the second is the Russian one.
    // Version numbers 1 and 5 are shown as "1.05", the minor number in two digits.
    plan.requisites = {{0x10003A3B, 1, 5, 0, {"OPL runtime", "OPL RU"}}};
    const Planned planned = PlanOf(plan, PlanChoices{{kRussian}, false, 0});
    ASSERT_TRUE(planned.plan) << planned.refusal;
    ASSERT_EQ(planned.plan->installers[0].requisites.size(), 1u);
    const PlannedRequisite& requisite = planned.plan->installers[0].requisites[0];
    EXPECT_EQ(requisite.uid, 0x10003A3Bu);
    EXPECT_EQ(requisite.version, "1.05");
    EXPECT_EQ(requisite.name, "OPL RU");
}

// ---- The install record ----

TEST(InstallPlanTest, TheInstallRecordIsTheInstallerWithoutItsDataAsInstalled)
{
    const Bytes sis = installer_files::InstallerBytes(Foxes());
    const Planned planned = PlanOf(Foxes(), PlanChoices{{kRussian}, false, 'D'});
    ASSERT_TRUE(planned.plan) << planned.refusal;
    // The outermost installer's record is the last file of the plan, and its bytes are held by the
    // plan itself in made.
    const Bytes& record = planned.plan->files.back().made;
    const installers::Installer original = installers::ReadInstaller(base::ByteReader(sis.data(), sis.size()));
    // The record is as long as the part of the installer before its data, so a position in one is
    // the same position in the other. The loop below depends on that.
    ASSERT_EQ(record.size(), original.recordEnd);
    ASSERT_LT(record.size(), sis.size());
    // The header says what was installed: the language's place in the list,
    // every record gone through, the drive chosen.
    EXPECT_EQ(record[24] | record[25] << 8, 1);
    EXPECT_EQ(record[26] | record[27] << 8, 7);
    EXPECT_EQ(record[28], 'D');
    // "!" is the drive in each destination; the rest is the installer's own.
    for (std::size_t i = 0; i < record.size(); ++i) {
        // Positions that may differ from the installer: the checksum, and the header fields filled
        // in on installing.
        if (i == 16 || i == 17 || (i >= 24 && i < 30))
            continue;
        // True only where a destination begins. Records with no destination are passed over, since
        // they have no first character to replace. A "!" anywhere else must stay as it is.
        const bool drive = std::any_of(original.files.begin(), original.files.end(), [&](const auto& file) {
            return !file.destination.bytes.empty() && file.destinationAt == i;
        });
        EXPECT_EQ(record[i], drive && sis[i] == '!' ? 'D' : sis[i]) << "at " << i;
    }
    // Its checksum is made anew; read back, it is the same program, only
    // without the data its records point at.
    const installers::Installer read = installers::ReadInstaller(base::ByteReader(record.data(), record.size()));
    EXPECT_EQ(read.uid, 0x10006666u);
    EXPECT_EQ(read.names[1].bytes, kRussianName);
    EXPECT_EQ(read.files[1].destination.bytes, "D:\\System\\Apps\\Foxes\\Foxes.app");
    // This destination names C: itself, so choosing D leaves it alone.
    EXPECT_EQ(read.files[3].destination.bytes, "C:\\System\\Programs\\FoxSetup.exe");
    // Other problems are allowed, because the records still point at data that was left out. Only
    // a checksum that does not match fails the test.
    for (const std::string& problem : read.problems)
        EXPECT_EQ(problem.find("checksum"), std::string::npos) << problem;
}

TEST(InstallPlanTest, TheInstallRecordsName)
{
    EXPECT_EQ(InstallRecordPath("Foxes", 1).Text(), "C:\\System\\Install\\Foxes.sis");
    EXPECT_EQ(InstallRecordPath("Card Tower", 1).Text(), "C:\\System\\Install\\Card Tower.sis");
    // Each character a file name may not hold becomes one underscore, so backslash, colon and
    // quotes are replaced while dots and the space stay. The name can therefore not lead into
    // another folder.
    EXPECT_EQ(InstallRecordPath("a\\..\\b: \"c\"", 1).Text(), "C:\\System\\Install\\a_.._b_ _c_.sis");
    // A device name or an empty name gives way to the UID as eight hexadecimal digits.
    EXPECT_EQ(InstallRecordPath("CON", 0x10004A21).Text(), "C:\\System\\Install\\10004A21.sis");
    EXPECT_EQ(InstallRecordPath("", 0x10004A21).Text(), "C:\\System\\Install\\10004A21.sis");
    // With ".sis" added, two dots are an ordinary file name and no longer the parent folder, so
    // the UID is not needed.
    EXPECT_EQ(InstallRecordPath("..", 0x10004A21).Text(), "C:\\System\\Install\\...sis");
}

TEST(InstallPlanTest, AnInstallerForSiboTakesDriveMAndKeepsNoRecord)
{
    InstallerPlan plan = Library();
    plan.installerVersion = 0x10;
    const Planned planned = PlanOf(plan);
    ASSERT_TRUE(planned.plan) << planned.refusal;
    // The library's one file and nothing more: with this installer version no install record is
    // added. No drive was chosen, and "!:" becomes M: where an EPOC installer would get C:.
    ASSERT_EQ(planned.plan->files.size(), 1u);
    EXPECT_EQ(planned.plan->files[0].destination.Text(), "M:\\System\\Libs\\FoxLib.dll");
}

// ---- SIBO programs ----

struct SiboCase {
    const char* discPath;
    Bytes bytes;
    // 0 stands for no choice, which gives M:. A letter in either case is accepted and shown as a
    // capital.
    char drive;
    const char* place;
};

void PrintTo(const SiboCase& c, std::ostream* out)
{
    *out << c.discPath;
}

TEST(InstallPlanTest, ASiboProgramGoesWhereItsKindBelongs)
{
    const Bytes icon = installer_files::PicFile({{2, 2, {1, 0, 0, 1}}});
    // The kind decides the folder: applications go to APP, modules to OPO and images to IMG, and
    // the extension is kept. Names are held to eight characters: "worldclock" has ten and takes
    // the application's own name, while "longmodulename" has none to take and is cut to
    // "longmodu". The last disc path is in Windows-1251 bytes and comes out as UTF-8.
    const SiboCase cases[] = {
        {"\\Coll\\chess3.app", installer_files::OplApplication("M:\\OPL\\CHESS3.OPL", "Chess3.CHS", icon), 0,
         "M:\\APP\\chess3.app"},
        {"\\Coll\\Series3\\budget.opa", installer_files::OplApplication("B.OPL", "Budget.BUD", {}), 'a',
         "A:\\APP\\budget.opa"},
        // Longer than the handheld's names: the application's own name.
        {"\\Coll\\worldclock.app", installer_files::OplApplication("W.OPL", "WldClock.WCL", icon), 0,
         "M:\\APP\\WldClock.app"},
        {"\\Coll\\Old\\module.opo", installer_files::OplApplication("MOD.OPL", "", {}), 'B', "B:\\OPO\\module.opo"},
        {"\\Coll\\longmodulename.opo", installer_files::OplApplication("MOD.OPL", "", {}), 0, "M:\\OPO\\longmodu.opo"},
        {"\\Coll\\gomoku.app", installer_files::NativeImage(TextBytes("code")), 0, "M:\\APP\\gomoku.app"},
        {"\\Coll\\tool.img", installer_files::NativeImage(TextBytes("code")), 0, "M:\\IMG\\tool.img"},
        {"\\Coll\\\xEA\xE0\xF0\xF2\xE0.app", installer_files::NativeImage(TextBytes("code")), 0, "M:\\APP\\карта.app"},
    };
    for (const SiboCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const Planned planned = PlanProgramFile(c.discPath, Shared(c.bytes), PlanChoices{{}, false, c.drive});
        ASSERT_TRUE(planned.plan) << planned.refusal;
        EXPECT_EQ(planned.plan->kind, PlanKind::SiboProgram);
        ASSERT_EQ(planned.plan->files.size(), 1u);
        EXPECT_EQ(planned.plan->files[0].destination.Text(), c.place);
        // A SIBO program is copied whole, so the planned bytes are the entire input file.
        EXPECT_EQ(BytesOf(*planned.plan, planned.plan->files[0]), c.bytes);
        EXPECT_TRUE(planned.plan->installers.empty());
    }
}

TEST(InstallPlanTest, ADamagedOrUnknownFileIsRefused)
{
    Bytes opl = installer_files::OplApplication("M:\\OPL\\X.OPL", "X.XXX", {});
    // Cut to 20 bytes, the file can still be told to be an OPL program but not read to its end, so
    // it is called damaged and not unknown.
    opl.resize(20);
    EXPECT_EQ(PlanProgramFile("\\Coll\\x.app", Shared(opl), {}).refusal.rfind("\\Coll\\x.app is damaged: ", 0), 0u);
    EXPECT_EQ(PlanProgramFile("\\Coll\\x.sis", Shared(TextBytes("placeholder")), {}).refusal,
              "\\Coll\\x.sis is neither an EPOC installer nor a SIBO program (11 bytes)");
    // The contents are a native image, so the name alone is refused. A device name counts even
    // with an extension after it.
    EXPECT_EQ(PlanProgramFile("\\Coll\\CON.app", Shared(installer_files::NativeImage({})), {}).refusal,
              "\\Coll\\CON.app: refused for the device name \"CON.app\"");
}

}  // namespace
