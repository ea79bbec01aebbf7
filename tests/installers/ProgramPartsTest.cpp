// A program's facts read from parts of its file (Reading::Card for the card,
// Reading::Names for the search) against the whole file read: the same facts
// from fewer bytes, the head grown only where the installer says its names or
// records lie further, and files the parts cannot serve read whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disc/DiscRoot.h"
#include "installers/ProgramDetails.h"
#include "support/BytesRead.h"
#include "support/InstallerFiles.h"
#include "support/TempDisc.h"

using namespace installers;
using installer_files::Bytes;

namespace {

constexpr uint16_t kEnglish = 0x01;
constexpr uint16_t kRussian = 0x10;
const std::string kNameRu = "\xD8\xE0\xF5\xEC\xE0\xF2\xFB";  // "Шахматы" in Windows-1251

installer_files::IconPlan Icon(int side)
{
    installer_files::IconPlan icon;
    icon.picture = installer_files::BitmapPlan{side, side, 8, true, installer_files::kPlain, {}};
    icon.mask = installer_files::BitmapPlan{side, side, 1, false, installer_files::kPlain, {}};
    for (int i = 0; i < side * side; ++i) {
        icon.picture.values.push_back(static_cast<uint32_t>(i % 200));
        icon.mask.values.push_back(i == 0 ? 1 : 0);
    }
    return icon;
}

Bytes Aif()
{
    installer_files::AifPlan aif;
    aif.uid = 0x10005A03;
    aif.captions = {{kEnglish, "Chess"}, {kRussian, kNameRu}};
    aif.icons = {Icon(24), Icon(48)};
    return installer_files::AifFile(aif);
}

// An installer with a large program file before its information file, an
// OPL module whose root stream lies deep in it, and a file it makes itself.
installer_files::InstallerPlan Plan()
{
    installer_files::InstallerPlan plan;
    plan.uid = 0x10005A03;
    plan.languages = {kEnglish, kRussian};
    plan.names = {"Chess", kNameRu};
    plan.major = 2;
    plan.minor = 7;
    plan.requisites = {{0x10005B00, 1, 2, 0, {"Board Library", "Board Library"}}};
    plan.files = {
        {0,
         0,
         "chess.app",
         "!:\\System\\Apps\\Chess\\Chess.app",
         {installer_files::E32Image(0x10000079, 0x1000006C, 0x10005A03, Bytes(600 * 1024, 0x11))}},
        {0,
         0,
         "chess.opo",
         "!:\\System\\Apps\\Chess\\Chess.opo",
         {installer_files::EpocOplFile(installer_files::kOplModule8, 0x10005A03, 0x10000168, 0x0111,
                                       std::string(200, 's'))}},
        {0, 0, "chess.aif", "!:\\System\\Apps\\Chess\\Chess.aif", {Aif()}},
        {4, 0, "", "!:\\System\\Apps\\Chess\\Chess.ini", {}},
    };
    return plan;
}

std::string AsString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Utf8Names(const ProgramDetails& details)
{
    std::vector<std::string> names;
    for (const ProgramName& name : details.names)
        names.push_back(name.utf8);
    return names;
}

// Every fact the card shows, the whole read's beside the parts'.
void ExpectSameCard(const ProgramDetails& parts, const ProgramDetails& whole)
{
    EXPECT_EQ(parts.kind, whole.kind);
    EXPECT_EQ(parts.size, whole.size);
    EXPECT_EQ(parts.error, whole.error);
    EXPECT_EQ(Utf8Names(parts), Utf8Names(whole));
    EXPECT_EQ(parts.uid, whole.uid);
    EXPECT_EQ(parts.version, whole.version);
    EXPECT_EQ(parts.languages, whole.languages);
    EXPECT_EQ(parts.target, whole.target);
    ASSERT_EQ(parts.files.size(), whole.files.size());
    for (size_t i = 0; i < parts.files.size(); ++i) {
        EXPECT_EQ(parts.files[i].destination, whole.files[i].destination);
        EXPECT_EQ(parts.files[i].length, whole.files[i].length);
    }
    EXPECT_EQ(parts.embeddedInstallers, whole.embeddedInstallers);
    EXPECT_EQ(parts.icon.width, whole.icon.width);
    EXPECT_EQ(parts.icon.pixels, whole.icon.pixels);
    EXPECT_EQ(parts.code.opl, whole.code.opl);
    EXPECT_EQ(parts.code.native, whole.code.native);
    EXPECT_EQ(parts.code.eightBit, whole.code.eightBit);
    EXPECT_EQ(parts.code.unicode, whole.code.unicode);
    EXPECT_EQ(parts.code.oplRuntime, whole.code.oplRuntime);
    EXPECT_EQ(parts.release, whole.release);
    ASSERT_EQ(parts.machines.has_value(), whole.machines.has_value());
    if (parts.machines) {
        EXPECT_EQ(parts.machines->rules, whole.machines->rules);
    }
    ASSERT_EQ(parts.requisites.size(), whole.requisites.size());
    for (size_t i = 0; i < parts.requisites.size(); ++i)
        EXPECT_EQ(parts.requisites[i].uid, whole.requisites[i].uid);
    // The checksum over the whole file is the one fact the parts leave to the checker and Install.
    std::vector<std::string> problems;
    for (const std::string& problem : whole.problems) {
        if (problem.rfind("checksum ", 0) != 0)
            problems.push_back(problem);
    }
    EXPECT_EQ(parts.problems, problems);
}

struct Read {
    ProgramDetails details;
    uint64_t bytes = 0;  // read from the disc meanwhile
};

Read ReadOn(const disc::DiscRoot& root, const std::string& discPath, Reading reading)
{
    Read read;
    read.bytes =
        test_support::BytesReadBy([&] { read.details = ReadProgramDetails(discPath, root.File(discPath), reading); });
    return read;
}

TEST(ProgramPartsTest, TheCardsFactsComeFromTheHeadTheInformationFileAndEachFilesFirstBytes)
{
    TempDisc disc;
    const Bytes sis = installer_files::InstallerBytes(Plan());
    disc.Write("\\Coll\\chess.sis", AsString(sis));
    const disc::DiscRoot root = disc.Disc();

    const Read whole = ReadOn(root, "\\Coll\\chess.sis", Reading::Whole);
    const Read card = ReadOn(root, "\\Coll\\chess.sis", Reading::Card);
    ASSERT_TRUE(whole.details.error.empty()) << whole.details.error;
    ExpectSameCard(card.details, whole.details);
    // The facts are all there: the icon, the OPL module's runtime and both codes.
    EXPECT_GT(card.details.icon.width, 0);
    EXPECT_TRUE(card.details.code.native && card.details.code.opl);
    EXPECT_TRUE(card.details.code.oplRuntime.has_value());
    // The information file, the head and a few bytes of each file: far from the whole.
    const uint64_t aifBytes = Aif().size();
    EXPECT_GE(whole.bytes, sis.size());
    EXPECT_LT(card.bytes, kProgramHeadBytes + aifBytes + 1024) << "of " << sis.size();
}

TEST(ProgramPartsTest, TheSearchsNamesComeFromTheHeadAlone)
{
    TempDisc disc;
    const Bytes sis = installer_files::InstallerBytes(Plan());
    disc.Write("\\Coll\\chess.sis", AsString(sis));
    const disc::DiscRoot root = disc.Disc();

    // Read first, so that what converting the names loads is not counted.
    const ProgramDetails whole = ReadProgramDetails(sis);
    const Read names = ReadOn(root, "\\Coll\\chess.sis", Reading::Names);
    EXPECT_EQ(Utf8Names(names.details), Utf8Names(whole));
    EXPECT_EQ(names.details.uid, whole.uid);
    EXPECT_EQ(names.details.version, whole.version);
    EXPECT_EQ(names.details.languages, whole.languages);
    EXPECT_TRUE(names.details.error.empty());
    // The kernel's count takes in the reading of the count itself too.
    EXPECT_LE(names.bytes, kProgramHeadBytes + 512);
}

// Names and records past the first bytes: the head grows as far as they go.
TEST(ProgramPartsTest, NamesAndRecordsPastTheHeadAreReadAsFarAsTheyGo)
{
    installer_files::InstallerPlan plan = Plan();
    // Long source names put the records' texts and the names past the head.
    for (installer_files::FilePlan& file : plan.files)
        file.source = std::string(3000, 'q') + file.source;
    TempDisc disc;
    const Bytes sis = installer_files::InstallerBytes(plan);
    disc.Write("\\Coll\\long.sis", AsString(sis));
    const disc::DiscRoot root = disc.Disc();
    const ProgramDetails whole = ReadProgramDetails(sis);
    ASSERT_TRUE(whole.error.empty()) << whole.error;

    const Read names = ReadOn(root, "\\Coll\\long.sis", Reading::Names);
    EXPECT_EQ(Utf8Names(names.details), Utf8Names(whole));
    EXPECT_GT(names.bytes, kProgramHeadBytes);
    EXPECT_LT(names.bytes, 4 * 3000 + 3 * kProgramHeadBytes);

    const Read card = ReadOn(root, "\\Coll\\long.sis", Reading::Card);
    ExpectSameCard(card.details, whole);
    EXPECT_LT(card.bytes, sis.size() / 4);
}

// What the parts cannot serve, and damage, read as the whole file gives them.
TEST(ProgramPartsTest, OtherFilesAndDamageReadAsTheWholeFileGivesThem)
{
    installer_files::InstallerPlan packed = Plan();
    packed.release6 = true;
    packed.packed = true;
    Bytes cut = installer_files::InstallerBytes(Plan());
    cut.resize(cut.size() - 100);  // the information file runs past the end
    Bytes badNames = installer_files::InstallerBytes(Plan());
    installer_files::Set32(badNames, installer_files::kNamesPlaceAt, 0x7FFFFFF0);
    Bytes badChecksum = installer_files::InstallerBytes(Plan());
    badChecksum[70000] ^= 0xFF;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"packed", installer_files::InstallerBytes(packed)},
        {"small", installer_files::InstallerBytes(installer_files::InstallerPlan{})},
        {"cut", cut},
        {"names past the end", badNames},
        {"sibo", installer_files::OplApplication("game.opl", "Game", {})},
        {"text", Bytes(9000, 'x')},
        {"empty", Bytes{}},
    };
    TempDisc disc;
    for (const Case& c : cases)
        disc.Write(std::string("\\Coll\\") + c.name, AsString(c.bytes));
    disc.Write("\\Coll\\checksum", AsString(badChecksum));
    const disc::DiscRoot root = disc.Disc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("\\Coll\\") + c.name;
        const ProgramDetails whole = ReadProgramDetails(path, root.File(path));
        ExpectSameCard(ReadProgramDetails(path, root.File(path), Reading::Card), whole);
        const ProgramDetails names = ReadProgramDetails(path, root.File(path), Reading::Names);
        EXPECT_EQ(Utf8Names(names), Utf8Names(whole));
        EXPECT_EQ(names.error, whole.error);
    }
    // The checksum over the whole file is not read for the card.
    const ProgramDetails whole = ReadProgramDetails("\\Coll\\checksum", root.File("\\Coll\\checksum"));
    ASSERT_EQ(whole.problems.size(), 1u);
    EXPECT_NE(whole.problems.front().find("checksum"), std::string::npos);
    EXPECT_TRUE(ReadProgramDetails("\\Coll\\checksum", root.File("\\Coll\\checksum"), Reading::Card).problems.empty());

    const ProgramDetails missing = ReadProgramDetails("\\Coll\\gone.sis", root.File("\\Coll\\gone.sis"), Reading::Card);
    EXPECT_TRUE(missing.cannotOpen);
    EXPECT_EQ(missing.error, "Cannot open file \\Coll\\gone.sis");
}

}  // namespace
