// A plan installed onto the simulated handheld through the real ncpd: each
// file of the chosen language at its place with the installer's own bytes,
// the install records, a SIBO program in \APP\; refusals before anything is
// written; a transfer cut or failing on the way, cleaned up or listed.
#include <atomic>
#include <map>
#include <sstream>

#include "../UnpackFixtures.h"
#include "base/Cp1251.h"
#include "LinkFixtures.h"
#include "installing/DeviceInstall.h"
#include "installing/link/DeviceTexts.h"

using namespace installing;
using namespace link_fixtures;
using namespace simdevice_test;
using link::DeviceLink;
namespace fs = std::filesystem;

namespace {

const fs::path kSampleDisc = SAMPLE_DISC_DIR;
constexpr uint16_t kEnglish = 1;
constexpr uint16_t kRussian = 16;
constexpr uint16_t kGreek = 0x36;

InstallPlan PlanOf(std::shared_ptr<const std::vector<uint8_t>> bytes, const std::string& discPath,
                   const PlanChoices& choices)
{
    Planned planned = PlanProgramFile(discPath, std::move(bytes), choices);
    if (!planned.plan)
        throw std::runtime_error(planned.refusal);
    return std::move(*planned.plan);
}

InstallPlan SamplePlan(const std::string& file, const PlanChoices& choices)
{
    std::string discPath = "\\" + file;
    for (char& c : discPath)
        c = c == '/' ? '\\' : c;
    return PlanOf(std::make_shared<const std::vector<uint8_t>>(HostBytes(kSampleDisc / file)), discPath, choices);
}

InstallPlan WrittenPlan(const installer_files::InstallerPlan& installer, const PlanChoices& choices)
{
    return PlanOf(unpack_fixtures::Shared(installer_files::InstallerBytes(installer)), "\\Coll\\test.sis", choices);
}

// Every file of the plan is on the device with its bytes; a file the
// program makes itself is not.
void ExpectOnDevice(const SimulatedDevice& device, const InstallPlan& plan)
{
    for (const PlannedFile& file : plan.files) {
        SCOPED_TRACE(file.destination.Text());
        const fs::path host = device.HostPath(DeviceBytes(file.destination));
        ASSERT_FALSE(host.empty());
        if (file.action == FileAction::MadeByProgram) {
            EXPECT_FALSE(fs::exists(host));
            continue;
        }
        ASSERT_TRUE(fs::exists(host));
        EXPECT_EQ(HostBytes(host), unpack_fixtures::BytesOf(plan, file));
    }
}

// The journal's requests that change anything on the device.
std::vector<std::string> Changes(const SimulatedDevice& device)
{
    std::vector<std::string> changes;
    std::istringstream journal(device.Journal());
    for (std::string line; std::getline(journal, line);)
        for (const char* change : {"CREATE_FILE", "REPLACE_FILE", "WRITE_FILE", "MK_DIR_ALL", "DELETE", "RENAME",
                                   "RM_DIR", "FWRITE", "MKDIR", "REPLACE "})
            if (line.find(change) != std::string::npos) {
                changes.push_back(line);
                break;
            }
    return changes;
}

std::vector<std::string> DeviceTree(const SimulatedDevice& device)
{
    return Tree(device.Base() / "drives");
}

// What is on the device's drives, as device paths ("D:\System\"), folders
// with a trailing backslash.
std::vector<std::string> OnDevice(const SimulatedDevice& device)
{
    std::vector<std::string> paths;
    for (const std::string& entry : DeviceTree(device)) {
        std::string path = entry.substr(0, 1) + ":" + entry.substr(1);
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        if (path.size() > 3)
            paths.push_back(path);
    }
    return paths;
}

// Where a destination lands on the device's drive folders, made or not.
fs::path HostFor(const SimulatedDevice& device, const DevicePath& destination)
{
    fs::path host = device.Drive(destination.drive);
    for (const std::string& part : destination.parts)
        host /= part;
    return host;
}

struct Connected {
    std::unique_ptr<DeviceLink> link;
    link::MachineInfo machine;
    std::vector<link::DriveInfo> drives;
};

Connected Connect(const SimulatedDevice& device)
{
    Connected c;
    c.link = OpenLink(device);
    if (!c.link->Machine(c.machine).ok() || !c.link->Drives(c.drives).ok())
        throw std::runtime_error("the device does not tell of itself");
    return c;
}

struct LanguageCase {
    uint16_t deviceLanguage;
    uint16_t chosen;
    const char* name;  // the installer's name in it
};

class DeviceInstallLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(DeviceInstallLanguage, PutsTheDevicesLanguagesFilesWhereTheInstallerSaysWithTheRecord)
{
    SKIP_WITHOUT_NCPD();
    const LanguageCase& c = GetParam();
    SimulatedDevice device(DeviceOptions().WithLanguage(c.deviceLanguage));
    Connected connected = Connect(device);
    EXPECT_EQ(DrivesForChoice(connected.drives), (std::vector<char>{'C', 'D'}));
    // The device's own language first, then the user's.
    const std::vector<uint16_t> languages = DeviceLanguages(connected.machine, {kEnglish});
    EXPECT_EQ(languages.front(), c.deviceLanguage);
    const InstallPlan plan = SamplePlan("Coll/faxrelay.sis", {languages, false, 'D'});
    ASSERT_EQ(plan.installers.front().language, c.chosen);

    std::vector<InstallProgress> progress;
    DeviceInstallOptions options;
    options.progress = [&](const InstallProgress& p) { progress.push_back(p); };
    const DeviceInstallResult result = InstallOnDevice(plan, *connected.link, options);
    ASSERT_TRUE(result.Ok()) << result.message << " / " << result.log;
    EXPECT_EQ(result.message, std::string("Установлено на устройство: ") + c.name);
    ExpectOnDevice(device, plan);
    // The chosen drive for "!:", the record where the handheld keeps it.
    const fs::path record = device.Drive('C') / "System" / "Install" / (std::string(c.name) + ".sis");
    ASSERT_TRUE(fs::exists(record));
    EXPECT_EQ(HostBytes(record), plan.files.back().made);
    EXPECT_TRUE(fs::exists(device.Drive('D') / "System" / "Apps"));
    EXPECT_EQ(result.written.size(), plan.files.size());
    EXPECT_TRUE(result.leftOnDevice.empty());

    uint64_t total = 0;
    for (const PlannedFile& file : plan.files)
        total += unpack_fixtures::BytesOf(plan, file).size();
    EXPECT_EQ(result.bytes, total);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().done, total);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].total, total);
        if (i > 0) {
            EXPECT_GE(progress[i].done, progress[i - 1].done);
        }
    }
    EXPECT_EQ(progress.front().file.substr(0, 3), "D:\\");
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceInstallLanguage,
                         ::testing::Values(LanguageCase{kRussian, kRussian, "Пересылка факсов"},
                                           LanguageCase{kEnglish, kEnglish, "Fax Relay"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             return info.param.chosen == kRussian ? std::string("Russian") : std::string("English");
                         });

TEST(DeviceInstall, InstallsTheInstallersItCarriesEachWithItsRecord)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device(DeviceOptions().WithLanguage(kRussian));
    Connected connected = Connect(device);
    const InstallPlan plan =
        WrittenPlan(unpack_fixtures::Foxes(), {DeviceLanguages(connected.machine, {}), false, 'D'});
    const DeviceInstallResult result = InstallOnDevice(plan, *connected.link);
    ASSERT_TRUE(result.Ok()) << result.log;
    EXPECT_EQ(result.message, "Установлено на устройство: " + base::Cp1251ToUtf8(unpack_fixtures::kRussianName));
    ExpectOnDevice(device, plan);
    EXPECT_EQ(HostBytes(device.Drive('D') / "System/Apps/Foxes/Foxes.rsc"), unpack_fixtures::kRscRussian);
    EXPECT_EQ(HostBytes(device.Drive('D') / "System/Libs/FoxLib.dll"), unpack_fixtures::kLibrary);
    EXPECT_TRUE(fs::exists(device.Drive('C') / "System/Install/Фокс.sis"));
    EXPECT_TRUE(fs::exists(device.Drive('C') / "System/Install/Lib RU.sis"));
    EXPECT_FALSE(fs::exists(device.Drive('D') / "System/Apps/Foxes/Foxes.ini")) << "the program makes it itself";
    // Run by the handheld when it installs: said, not run.
    EXPECT_EQ(result.toRun, (std::vector<std::string>{"C:\\System\\Programs\\FoxSetup.exe"}));
}

TEST(DeviceInstall, PutsASiboProgramInTheDrivesAppFolder)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device(DeviceOptions().WithModel(Model::Sibo));
    Connected connected = Connect(device);
    EXPECT_EQ(DrivesForChoice(connected.drives), (std::vector<char>{'M', 'A'}));
    for (const char drive : {'M', 'A'}) {
        const InstallPlan plan = SamplePlan("Coll/Series3/chess3.app", {{}, false, drive});
        const DeviceInstallResult result = InstallOnDevice(plan, *connected.link);
        ASSERT_TRUE(result.Ok()) << result.log;
        EXPECT_EQ(result.message, "Установлено на устройство: chess3.app");
        EXPECT_EQ(HostBytes(device.Drive(drive) / "APP" / "chess3.app"),
                  HostBytes(kSampleDisc / "Coll/Series3/chess3.app"));
    }
}

TEST(DeviceInstall, RefusesAProgramForTheOtherKindOfMachine)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice epoc;
    SimulatedDevice sibo(DeviceOptions().WithModel(Model::Sibo));
    const DeviceInstallResult siboOnEpoc = InstallOnDevice(SamplePlan("Coll/Series3/chess3.app", {}), *OpenLink(epoc));
    EXPECT_EQ(siboOnEpoc.outcome, DeviceInstallOutcome::Refused);
    EXPECT_EQ(siboOnEpoc.message, "Эта программа для SIBO, а подключён карманный компьютер EPOC.");
    const DeviceInstallResult epocOnSibo = InstallOnDevice(SamplePlan("Coll/faxrelay.sis", {}), *OpenLink(sibo));
    EXPECT_EQ(epocOnSibo.outcome, DeviceInstallOutcome::Refused);
    EXPECT_EQ(epocOnSibo.message, "Эта программа для EPOC, а подключён карманный компьютер SIBO.");
    EXPECT_TRUE(Changes(epoc).empty());
    EXPECT_TRUE(Changes(sibo).empty());
}

TEST(DeviceInstall, RefusesAFullDriveBeforeWritingWithTheFigures)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device(DeviceOptions().WithCapacity('D', 4000));
    Connected connected = Connect(device);
    const InstallPlan plan = SamplePlan("Coll/faxrelay.sis", {{kEnglish}, false, 'D'});
    uint64_t onD = 0;
    for (const PlannedFile& file : plan.files)
        if (file.destination.drive == 'D')
            onD += unpack_fixtures::BytesOf(plan, file).size();
    ASSERT_GT(onD, 4000u);
    const DeviceInstallResult result = InstallOnDevice(plan, *connected.link);
    EXPECT_EQ(result.outcome, DeviceInstallOutcome::Refused);
    EXPECT_EQ(result.message, "На диске D: устройства не хватает места: нужно " + link::BytesText(onD) + ", свободно " +
                                  link::BytesText(4000) + ".");
    EXPECT_TRUE(Changes(device).empty()) << device.Journal();
    EXPECT_EQ(DeviceTree(device), (std::vector<std::string>{"C/", "D/"}));
}

TEST(DeviceInstall, RefusesAWriteProtectedDriveBeforeWriting)
{
    SKIP_WITHOUT_NCPD();
    for (const Model model : {Model::Epoc, Model::Sibo}) {
        const char drive = model == Model::Epoc ? 'D' : 'A';
        SimulatedDevice device(DeviceOptions().WithModel(model).WithReadOnly(drive));
        Connected connected = Connect(device);
        EXPECT_EQ(DrivesForChoice(connected.drives).size(), 1u);
        const InstallPlan plan = model == Model::Epoc ? SamplePlan("Coll/faxrelay.sis", {{kEnglish}, false, drive})
                                                      : SamplePlan("Coll/Series3/chess3.app", {{}, false, drive});
        const DeviceInstallResult result = InstallOnDevice(plan, *connected.link);
        EXPECT_EQ(result.outcome, DeviceInstallOutcome::Refused);
        EXPECT_EQ(result.message, std::string("Диск ") + drive + ": устройства защищён от записи.");
        EXPECT_TRUE(Changes(device).empty()) << device.Journal();
    }
}

TEST(DeviceInstall, ADriveFilledOnTheWayIsLeftAsItWas)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device(DeviceOptions().WithCapacity('D', 8000));
    Connected connected = Connect(device);
    const InstallPlan plan = SamplePlan("Coll/faxrelay.sis", {{kEnglish}, false, 'D'});
    // Another program on the handheld fills the card while the first file goes over.
    const fs::path filler = device.Drive('D') / "filler.bin";
    DeviceInstallOptions options;
    options.progress = [&](const InstallProgress& p) {
        if (p.done > 0 && !fs::exists(filler))
            WriteHostBytes(filler, Pattern(7000, 8));
    };
    const DeviceInstallResult result = InstallOnDevice(plan, *connected.link, options);
    ASSERT_EQ(result.outcome, DeviceInstallOutcome::Failed) << result.log;
    EXPECT_EQ(result.status.error, link::DeviceError::DiskFull);
    EXPECT_NE(result.message.find("Не удалось записать D:\\"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(": на диске устройства нет места. Записанное удалено с устройства."),
              std::string::npos)
        << result.message;
    EXPECT_TRUE(result.leftOnDevice.empty());
    EXPECT_EQ(DeviceTree(device), (std::vector<std::string>{"C/", "D/", "D/filler.bin"}));
}

TEST(DeviceInstall, CancelledOnTheWayLeavesTheDeviceAsItWas)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    Connected connected = Connect(device);
    const InstallPlan plan = SamplePlan("Coll/faxrelay.sis", {{kEnglish}, false, 'D'});
    std::atomic<bool> cancel{false};
    DeviceInstallOptions options;
    options.cancel = &cancel;
    options.progress = [&](const InstallProgress& p) {
        if (p.done > 2000)
            cancel = true;
    };
    const DeviceInstallResult result = InstallOnDevice(plan, *connected.link, options);
    EXPECT_EQ(result.outcome, DeviceInstallOutcome::Cancelled);
    EXPECT_EQ(result.message, "Установка прервана. Записанное удалено с устройства.");
    EXPECT_EQ(DeviceTree(device), (std::vector<std::string>{"C/", "D/"}));
}

TEST(DeviceInstall, ADeviceVanishingMidTransferListsWhatWasLeftOnIt)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device(DeviceOptions().WithVanishAfter(3000));
    Connected connected = Connect(device);
    const InstallPlan plan = SamplePlan("Coll/faxrelay.sis", {{kEnglish}, false, 'D'});
    const DeviceInstallResult result = InstallOnDevice(plan, *connected.link);
    ASSERT_EQ(result.outcome, DeviceInstallOutcome::Failed) << result.log;
    EXPECT_TRUE(result.status.LinkLost()) << result.status.log;
    const std::vector<std::string> there = OnDevice(device);
    ASSERT_FALSE(there.empty());
    // Everything this install left is named: files, and the folders it made.
    for (const std::string& path : there)
        EXPECT_NE(std::find(result.leftOnDevice.begin(), result.leftOnDevice.end(), path), result.leftOnDevice.end())
            << path;
    EXPECT_NE(result.message.find("На устройстве остались: "), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("D:\\System\\"), std::string::npos) << result.message;
    // The first sentence alone, for a window that lists them itself.
    EXPECT_TRUE(result.whatFailed.starts_with("Не удалось записать D:\\")) << result.whatFailed;
    EXPECT_TRUE(result.message.starts_with(result.whatFailed + " На устройстве остались: ")) << result.message;
}

TEST(DeviceInstall, AgainLeavesTheSameFilesAndAnUpgradeReplacesItsOwn)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    Connected connected = Connect(device);
    const InstallPlan plan = SamplePlan("Coll/faxrelay.sis", {{kEnglish}, false, 'C'});
    ASSERT_TRUE(InstallOnDevice(plan, *connected.link).Ok());
    const std::vector<std::string> first = DeviceTree(device);

    const DeviceInstallResult again = InstallOnDevice(plan, *connected.link);
    ASSERT_TRUE(again.Ok()) << again.log;
    EXPECT_EQ(again.alreadyThere.size(), plan.files.size());
    EXPECT_EQ(again.bytes, 0u);

    // An older copy of the program's first file: the installer's record is
    // there, so it is the same program's and is replaced.
    const fs::path app = device.HostPath(DeviceBytes(plan.files.front().destination));
    WriteHostBytes(app, Pattern(100, 9));
    const DeviceInstallResult upgrade = InstallOnDevice(plan, *connected.link);
    ASSERT_TRUE(upgrade.Ok()) << upgrade.log;
    ExpectOnDevice(device, plan);
    EXPECT_EQ(DeviceTree(device), first) << "no temporary file left beside it";
    EXPECT_EQ(upgrade.bytes, unpack_fixtures::BytesOf(plan, plan.files.front()).size());
}

TEST(DeviceInstall, RefusesToReplaceAnotherProgramsFile)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    Connected connected = Connect(device);
    const InstallPlan plan = SamplePlan("Coll/faxrelay.sis", {{kEnglish}, false, 'D'});
    const fs::path app = HostFor(device, plan.files.front().destination);
    WriteHostBytes(app, Pattern(100, 10));
    const std::vector<std::string> before = DeviceTree(device);
    const DeviceInstallResult result = InstallOnDevice(plan, *connected.link);
    EXPECT_EQ(result.outcome, DeviceInstallOutcome::Refused);
    EXPECT_EQ(result.message, link::OtherFileThereText(plan.files.front().destination.Text()));
    EXPECT_EQ(HostBytes(app), Pattern(100, 10));
    EXPECT_EQ(DeviceTree(device), before);
    EXPECT_TRUE(Changes(device).empty()) << device.Journal();
}

TEST(DeviceInstall, NamesARequisiteTheDeviceLacks)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    Connected connected = Connect(device);
    installer_files::InstallerPlan needing;
    needing.names = {"Needs Lib"};
    needing.files = {{0, 0, "a.app", "!:\\System\\Apps\\Needs\\Needs.app", {Pattern(50, 11)}}};
    needing.requisites = {{unpack_fixtures::Library().uid, 1, 2, 0, {"Fox Library"}}};
    const InstallPlan plan = WrittenPlan(needing, {{kEnglish}, false, 'C'});
    const DeviceInstallResult refused = InstallOnDevice(plan, *connected.link);
    EXPECT_EQ(refused.outcome, DeviceInstallOutcome::Refused);
    EXPECT_EQ(refused.message, "Сначала установите на устройство: Fox Library 1.02.");
    EXPECT_EQ(refused.missingRequisites, (std::vector<std::string>{"Fox Library 1.02"}));
    EXPECT_TRUE(Changes(device).empty());

    // Once the library is installed its record is there.
    const InstallPlan library = WrittenPlan(unpack_fixtures::Library(), {{kEnglish}, false, 'C'});
    ASSERT_TRUE(InstallOnDevice(library, *connected.link).Ok());
    EXPECT_TRUE(InstallOnDevice(plan, *connected.link).Ok());
}

TEST(DeviceInstall, NamesARequisiteWithoutANameByItsUid)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    installer_files::InstallerPlan needing;
    needing.files = {{0, 0, "a.app", "!:\\System\\Apps\\Needs\\Needs.app", {Pattern(50, 14)}}};
    needing.requisites = {{0x1000BEEF, 1, 2, 0, {}}};
    const DeviceInstallResult refused =
        InstallOnDevice(WrittenPlan(needing, {{kEnglish}, false, 'C'}), *OpenLink(device));
    EXPECT_EQ(refused.outcome, DeviceInstallOutcome::Refused);
    // The UID as the program writes it everywhere else.
    EXPECT_EQ(refused.message, "Сначала установите на устройство: 0x1000beef 1.02.");
    EXPECT_NE(refused.log.find("0x1000beef"), std::string::npos) << refused.log;
    EXPECT_TRUE(Changes(device).empty());
}

TEST(DeviceInstall, InstallsDespiteAMissingRequisiteWhenTheUserSaysSo)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    installer_files::InstallerPlan needing;
    needing.files = {{0, 0, "a.app", "!:\\System\\Apps\\Needs\\Needs.app", {Pattern(50, 12)}}};
    needing.requisites = {{0x10001234, 1, 0, 0, {"Gone"}}};
    DeviceInstallOptions options;
    options.ignoreMissingRequisites = true;
    EXPECT_TRUE(InstallOnDevice(WrittenPlan(needing, {{kEnglish}, false, 'C'}), *OpenLink(device), options).Ok());
}

TEST(DeviceInstall, RefusesANameWindows1251CannotSpell)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    installer_files::InstallerPlan greek;
    greek.languages = {kGreek};
    greek.names = {"\xD9mega"};  // "Ωmega" in Windows-1253
    greek.files = {{0, 0, "a.app", "!:\\System\\Apps\\\xD9mega\\\xD9mega.app", {Pattern(50, 13)}}};
    const DeviceInstallResult result = InstallOnDevice(WrittenPlan(greek, {{kGreek}, false, 'C'}), *OpenLink(device));
    EXPECT_EQ(result.outcome, DeviceInstallOutcome::Refused);
    EXPECT_EQ(result.message, link::UnspellableNameText("C:\\System\\Apps\\Ωmega\\Ωmega.app"));
    EXPECT_TRUE(Changes(device).empty());
}

TEST(DeviceInstall, RefusesAnOldProgramsFolders)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    InstallPlan folders;
    folders.kind = PlanKind::Folders;
    const DeviceInstallResult result = InstallOnDevice(folders, *OpenLink(device));
    EXPECT_EQ(result.outcome, DeviceInstallOutcome::Refused);
    EXPECT_EQ(result.message, link::FoldersNotForDeviceText());
}

}  // namespace
