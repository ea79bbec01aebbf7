// What a program needs, read with its details: the code its files hold,
// told by their headers; the release its installer is for; its requisites;
// the machines it can go to and the rules that decided. Over installers the
// tests' own writer builds, and over a real one made elsewhere.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstallerTestFiles.h"
#include "installers/ProgramDetails.h"
#include "support/InstallerFiles.h"

using namespace installers;
using installer_files::Bytes;
using installer_files::FilePlan;
using installer_files::InstallerPlan;

namespace {

constexpr uint16_t kEnglish = 0x01;
constexpr uint16_t kRussian = 0x10;
constexpr uint32_t kOplInterpreter = 0x10000168;
constexpr uint16_t kOplRuntime = 0x200A;

Bytes NativeApp8()
{
    return installer_files::E32Image(installer_files::kLibrary, installer_files::kApp8, 0x10006001, Bytes(64, 0xE1));
}

Bytes NativeApp16()
{
    return installer_files::E32Image(installer_files::kLibrary, installer_files::kApp16, 0x10006001, Bytes(64, 0xE1));
}

Bytes NativeExe()
{
    return installer_files::E32Image(installer_files::kExecutable, 0, 0x10006002, Bytes(32, 0xE2));
}

Bytes Opx()
{
    return installer_files::E32Image(installer_files::kLibrary, installer_files::kOpx, 0x10006003, Bytes(32, 0xE3));
}

Bytes OplApp(uint32_t uid2 = installer_files::kOplApp8)
{
    return installer_files::EpocOplFile(uid2, 0x10006001, kOplInterpreter, kOplRuntime, "C:\\Notes.opl");
}

FilePlan File(const std::string& name, Bytes data, uint32_t kind = 0)
{
    return {kind, 0, name, "!:\\System\\Apps\\Prog\\" + name, {std::move(data)}};
}

InstallerPlan Plan(std::vector<FilePlan> files, uint32_t installerVersion = 0x64)
{
    InstallerPlan plan;
    plan.uid = 0x10006001;
    plan.languages = {kEnglish, kRussian};
    plan.names = {"Prog", "\xCF\xF0\xEE\xE3"};  // "Прог"
    plan.installerVersion = installerVersion;
    plan.files = std::move(files);
    return plan;
}

InstallerPlan Release6(std::vector<FilePlan> files, bool packed)
{
    InstallerPlan plan = Plan(std::move(files), 0xC8);
    plan.release6 = true;
    plan.packed = packed;
    return plan;
}

std::string CodeText(const ProgramCode& code)
{
    return code.opl && code.native ? "both" : code.opl ? "opl" : code.native ? "native" : "none";
}

std::vector<std::string> RuleKeys(const MachineReach& reach)
{
    std::vector<std::string> keys;
    for (ReachRule rule : reach.rules)
        keys.push_back(ReachRuleKey(rule));
    return keys;
}

struct NeedsCase {
    const char* what;
    Bytes file;
    std::string code;
    Release release;
    MachineReach::Family family;
    bool anyOplRuntime;
    std::vector<std::string> rules;
    std::optional<OplRuntime> runtime;
};

std::vector<NeedsCase> NeedsCases()
{
    const OplRuntime opl{kOplInterpreter, kOplRuntime};
    using Family = MachineReach::Family;
    InstallerPlan unicode5 = Plan({File("Prog.app", OplApp(installer_files::kOplApp16))});
    unicode5.unicodeOption = true;
    InstallerPlan embedding = Plan({File("Prog.rsc", Bytes(40, 0x20))});
    embedding.files.push_back(
        {2, 0x10006009, "lib.sis", "", {installer_files::InstallerBytes(Plan({File("lib.exe", NativeExe())}))}});
    // What only looks like code: UIDs with a checksum that does not hold, an
    // application's UIDs without the image's signature (the sample disc's
    // stand-ins), another kind of file store, and an image that is only shown.
    Bytes badChecksum = NativeApp8();
    badChecksum[12] ^= 0xFF;
    Bytes stub = installer_files::Uids(installer_files::kLibrary, installer_files::kApp8, 0x10006001);
    installer_files::Append(stub, std::string("Sample program. Not a real program.\r\n"));
    const Bytes aif = installer_files::AifFile({0x10006001, {{kEnglish, "Prog"}}, {}});
    const Bytes packedOpl =
        installer_files::EpocOplFile(installer_files::kOplModule16, 0x10006001, 0x10005D2E, 0x200A,
                                     std::string(3000, 'N'));  // its root stream far past the header
    return {
        {"an OPL application for releases 3 to 5, installer version 68",
         installer_files::InstallerBytes(Plan({File("Prog.app", OplApp())}, 0x44)),
         "opl",
         Release::R3,
         Family::EightBit,
         true,
         {"release-3", "opl-any-runtime"},
         opl},
        {"an OPL module, installer version 100",
         installer_files::InstallerBytes(Plan({File("Prog.opo", OplApp(installer_files::kOplModule8))})),
         "opl",
         Release::R5,
         Family::EightBit,
         true,
         {"release-5", "opl-any-runtime"},
         opl},
        {"a native application",
         installer_files::InstallerBytes(Plan({File("Prog.app", NativeApp8())})),
         "native",
         Release::R5,
         Family::EightBit,
         false,
         {"release-5", "native-handheld"},
         std::nullopt},
        {"OPL calling an OPL extension: both",
         installer_files::InstallerBytes(Plan({File("Prog.app", OplApp()), File("Ext.opx", Opx())})),
         "both",
         Release::R5,
         Family::EightBit,
         false,
         {"release-5", "native-handheld"},
         opl},
        {"release 5's Unicode build: the option in the older layout",
         installer_files::InstallerBytes(unicode5),
         "opl",
         Release::R5Unicode,
         Family::Unicode,
         true,
         {"release-5-unicode", "opl-any-runtime"},
         opl},
        {"release 6, files packed: an executable's header inflated",
         installer_files::InstallerBytes(Release6({File("Prog.exe", NativeExe())}, true)),
         "native",
         Release::R6,
         Family::Unicode,
         false,
         {"release-6", "native-handheld"},
         std::nullopt},
        {"release 6, packed: an OPL module's root stream inflated as far as it lies",
         installer_files::InstallerBytes(Release6({File("Prog.opo", packedOpl)}, true)),
         "opl",
         Release::R6,
         Family::Unicode,
         true,
         {"release-6", "opl-any-runtime"},
         OplRuntime{0x10005D2E, 0x200A}},
        {"release 6 unpacked with an 8-bit application in it",
         installer_files::InstallerBytes(Release6({File("Prog.app", NativeApp8())}, false)),
         "native",
         Release::R6,
         Family::Unicode,
         false,
         {"release-6", "8-bit-code", "native-handheld"},
         std::nullopt},
        {"a Unicode application in an 8-bit installer",
         installer_files::InstallerBytes(Plan({File("Prog.app", NativeApp16())})),
         "native",
         Release::R5,
         Family::EightBit,
         false,
         {"release-5", "unicode-code", "native-handheld"},
         std::nullopt},
        {"an installer for SIBO with an OPL application",
         installer_files::InstallerBytes(
             Plan({File("Prog.app", installer_files::OplApplication("M:\\P.OPL", "Prog.PRG", {}))}, 0x10)),
         "opl",
         Release::Epoc16,
         Family::Sibo,
         true,
         {"sibo-installer", "opl-any-runtime"},
         OplRuntime{std::nullopt, 0x111F}},
        {"code only in an embedded installer",
         installer_files::InstallerBytes(embedding),
         "native",
         Release::R5,
         Family::EightBit,
         false,
         {"release-5", "native-handheld"},
         std::nullopt},
        {"no code: a checksum that does not hold, a stand-in, an information file, a text shown",
         installer_files::InstallerBytes(Plan(
             {File("a.app", badChecksum), File("b.app", stub), File("c.aif", aif), File("d.txt", NativeApp8(), 1)})),
         "none",
         Release::R5,
         Family::EightBit,
         false,
         {"release-5", "no-code"},
         std::nullopt},
        {"a SIBO OPL application's own file",
         installer_files::OplApplication("M:\\P.OPL", "Prog.PRG", {}),
         "opl",
         Release::Epoc16,
         Family::Sibo,
         true,
         {"sibo-program", "opl-any-runtime"},
         OplRuntime{std::nullopt, 0x111F}},
        {"a SIBO native image's own file",
         installer_files::NativeImage(Bytes(32, 0)),
         "native",
         Release::Epoc16,
         Family::Sibo,
         false,
         {"sibo-program", "native-handheld"},
         std::nullopt},
    };
}

TEST(ProgramNeedsTest, TheCodeTheReleaseAndTheMachinesOfEachKind)
{
    for (const NeedsCase& c : NeedsCases()) {
        SCOPED_TRACE(c.what);
        const ProgramDetails details = ReadProgramDetails(c.file);
        ASSERT_TRUE(details.error.empty()) << details.error;
        EXPECT_TRUE(details.problems.empty()) << ProblemsText(details.problems);
        EXPECT_EQ(CodeText(details.code), c.code);
        ASSERT_TRUE(details.release);
        EXPECT_STREQ(ReleaseKey(*details.release), ReleaseKey(c.release));
        ASSERT_TRUE(details.machines);
        EXPECT_EQ(details.machines->family, c.family);
        EXPECT_EQ(details.machines->from, c.release);
        EXPECT_EQ(details.machines->anyOplRuntime, c.anyOplRuntime);
        EXPECT_EQ(RuleKeys(*details.machines), c.rules);
        EXPECT_EQ(details.code.oplRuntime, c.runtime);
    }
}

TEST(ProgramNeedsTest, RequisitesKeepTheirUidLeastVersionAndNames)
{
    InstallerPlan plan = Plan({File("Prog.app", OplApp())});
    plan.requisites = {{0x1000B001, 1, 5, 0, {"Graph Library", "\xC3\xF0\xE0\xF4\xE8\xEA\xE8"}},  // "Графики"
                       {0x1000B002, 2, 0, 0, {"Net Stack", "Net Stack"}}};
    const ProgramDetails details = ReadProgramDetails(installer_files::InstallerBytes(plan));
    ASSERT_EQ(details.requisites.size(), 2u);
    EXPECT_EQ(details.requisites[0].uid, 0x1000B001u);
    EXPECT_EQ(details.requisites[0].version, "1.05");
    ASSERT_EQ(details.requisites[0].names.size(), 2u);
    EXPECT_EQ(details.requisites[0].names[0].utf8, "Graph Library");
    EXPECT_EQ(details.requisites[0].names[0].language, kEnglish);
    EXPECT_EQ(details.requisites[0].names[1].utf8, "Графики");
    EXPECT_EQ(details.requisites[0].names[1].language, kRussian);
    EXPECT_EQ(details.requisites[1].uid, 0x1000B002u);
    EXPECT_EQ(details.requisites[1].version, "2.00");
    // None at all: an empty list.
    EXPECT_TRUE(ReadProgramDetails(installer_files::InstallerBytes(Plan({}))).requisites.empty());
}

// A header cut anywhere, or pointing anywhere, is read no further than it
// lies: no code, or code without its runtime, never a throw.
TEST(ProgramNeedsTest, ACutOrDamagedHeaderIsReadNoFurtherThanItLies)
{
    for (const Bytes& whole : {NativeApp8(), OplApp(), installer_files::OplApplication("M:\\P.OPL", "P.PRG", {})}) {
        for (size_t size = 0; size < whole.size(); ++size) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            const FileCode code = CodeOfFile(base::ByteReader(cut));
            if (code.runtime) {
                EXPECT_EQ(code.runtime->version, code.build == Build::Sibo ? 0x111F : kOplRuntime);
            }
        }
    }
    Bytes lost = OplApp();
    installer_files::Set32(lost, 16, 0xFFFFFFF0);  // the root stream nowhere
    const FileCode opl = CodeOfFile(base::ByteReader(lost));
    EXPECT_TRUE(opl.opl);
    EXPECT_FALSE(opl.runtime);
    // A packed file that is no zlib stream: no code, no damage beyond the reader's own.
    InstallerPlan plan = Release6({File("Prog.exe", NativeExe())}, false);
    plan.files[0].data[0] = Bytes(64, 0x42);
    plan.packed = true;
    const ProgramDetails details = ReadProgramDetails(installer_files::InstallerBytes(plan));
    EXPECT_TRUE(details.error.empty()) << details.error;
    EXPECT_FALSE(details.code.Any());
}

// A real installer made by another tool (tests/data/installers/README.md):
// an OPL application for the 8-bit releases, installer version 100.
TEST(ProgramNeedsTest, ARealInstallerMadeElsewhere)
{
    const ProgramDetails details = ReadProgramDetails(installer_tests::SampleFile("hello.sis"));
    ASSERT_TRUE(details.error.empty()) << details.error;
    EXPECT_EQ(CodeText(details.code), "opl");
    EXPECT_TRUE(details.code.eightBit);
    EXPECT_FALSE(details.code.unicode);
    ASSERT_TRUE(details.release);
    EXPECT_EQ(*details.release, Release::R5);
    ASSERT_TRUE(details.machines);
    EXPECT_EQ(RuleKeys(*details.machines), (std::vector<std::string>{"release-5", "opl-any-runtime"}));
    ASSERT_TRUE(details.code.oplRuntime);
    EXPECT_EQ(details.code.oplRuntime->version, 0x200A);
    EXPECT_TRUE(details.requisites.empty());
}

TEST(ProgramNeedsTest, EachKeyIsItsOwn)
{
    std::vector<std::string> keys;
    for (Release release : {Release::Epoc16, Release::R3, Release::R5, Release::R5Unicode, Release::R6})
        keys.push_back(ReleaseKey(release));
    EXPECT_EQ(keys, (std::vector<std::string>{"epoc16", "r3-r4", "r5", "r5u", "r6"}));
    std::vector<std::string> families;
    for (MachineReach::Family family :
         {MachineReach::Family::Sibo, MachineReach::Family::EightBit, MachineReach::Family::Unicode})
        families.push_back(FamilyKey(family));
    EXPECT_EQ(families, (std::vector<std::string>{"sibo", "8-bit", "unicode"}));
}

}  // namespace
