// The window's device road over the shell's own client to ncpd, against the
// simulated handheld through the real ncpd: the probe's answer and line, the
// device's kind, language and drives, and an install's outcome, message,
// leftovers and missing requisites, as the window's logic reads them; one
// conversation with the device at a time.
#include <atomic>
#include <future>

#include "../UnpackFixtures.h"
#include "LinkFixtures.h"
#include "browsing/LinkDeviceRoad.h"
#include "installing/DeviceInstall.h"
#include "installing/link/DeviceTexts.h"
#include "support/RefusedPort.h"

using namespace link_fixtures;
using namespace simdevice_test;
using browsing::DeviceAnswer;
using browsing::DeviceOutcome;
namespace fs = std::filesystem;

namespace {

// The same numbering serves both sides here: kEnglish picks a language in the plans' choices,
// kRussian is given to the simulated device and expected back from Facts().
constexpr uint16_t kEnglish = 1;
constexpr uint16_t kRussian = 16;

// Nothing sets this flag, so the installs below end by finishing, failing or being refused, not by
// cancellation.
const std::atomic<bool> kNoCancel{false};

// The road gets options holding the device's port number and no hold on the device itself, so the
// SimulatedDevice has to outlive the calls made on the road.
browsing::LinkDeviceRoad RoadTo(const SimulatedDevice& device)
{
    return browsing::LinkDeviceRoad(OptionsFor(device));
}

browsing::LinkDeviceRoad RoadToNothing(const test_support::RefusedPort& port)
{
    installing::link::LinkOptions options;
    options.address.port = port.Port();
    return browsing::LinkDeviceRoad(options);
}

installing::InstallPlan Plan(const std::vector<uint8_t>& bytes, const std::string& discPath,
                             const installing::PlanChoices& choices)
{
    // The bytes are copied into shared storage, so the plan does not depend on the caller's
    // vector, which is often a temporary. A refusal becomes an exception carrying its text: the
    // test then fails with the planner's own reason instead of dereferencing an empty plan.
    installing::Planned planned =
        installing::PlanProgramFile(discPath, std::make_shared<const std::vector<uint8_t>>(bytes), choices);
    if (!planned.plan)
        throw std::runtime_error(planned.refusal);
    return std::move(*planned.plan);
}

installing::InstallPlan FaxRelay(char drive)
{
    // The drive letter is the last of the choices and decides where the program's files go: with
    // 'D' the progress below names D:\System\Apps\, while the copy of the installer still lands on
    // C.
    return Plan(HostBytes(fs::path(SAMPLE_DISC_DIR) / "Coll" / "faxrelay.sis"), "\\Coll\\faxrelay.sis",
                {{kEnglish}, false, drive});
}

TEST(LinkDeviceRoad, TheProbeSaysWhetherADeviceAnswersAndWhatToDoElse)
{
    // The half without ncpd comes before the skip, because the skip returns from the test: on a
    // machine lacking ncpd these checks still run and can still fail.
    const test_support::RefusedPort nothing;
    const browsing::DeviceProbe none = RoadToNothing(nothing).Probe();
    EXPECT_EQ(none.answer, DeviceAnswer::NoNcpd);
    EXPECT_EQ(none.line, installing::link::StartNcpdLine());
    EXPECT_FALSE(none.Answers());

    SKIP_WITHOUT_NCPD();
    for (const Model model : {Model::Epoc, Model::Sibo}) {
        SimulatedDevice device(DeviceOptions().WithModel(model));
        const browsing::DeviceProbe probe = RoadTo(device).Probe();
        EXPECT_EQ(probe.answer, model == Model::Epoc ? DeviceAnswer::Epoc : DeviceAnswer::Sibo);
        EXPECT_TRUE(probe.Answers());
        EXPECT_EQ(probe.line,
                  model == Model::Epoc ? "Подключён карманный компьютер EPOC." : "Подключён карманный компьютер SIBO.");
    }
}

// Its kind, its own language, and its drives with a medium: writable unless
// write-protected or ROM, named by their medium and volume.
TEST(LinkDeviceRoad, TheFactsAreTheDevicesKindLanguageAndDrives)
{
    // As with the probe, the unreachable case needs no ncpd and is checked before the skip.
    // Facts() reports it in the error text, with no drives, rather than by throwing.
    const test_support::RefusedPort nothing;
    const browsing::DeviceFacts none = RoadToNothing(nothing).Facts();
    EXPECT_EQ(none.error, "Устройство недоступно: ncpd не запущен: без него нет связи с карманным компьютером.");
    EXPECT_TRUE(none.drives.empty());

    SKIP_WITHOUT_NCPD();
    // Each drive covers one case: C is plain memory, D has a known capacity so that its figures
    // can be checked, E is write-protected and Z is ROM.
    SimulatedDevice epoc(DeviceOptions()
                             .WithLanguage(kRussian)
                             .WithDrives({'C', 'D', 'E', 'Z'})
                             .WithCapacity('D', 100000)
                             .WithReadOnly('E'));
    // The file is put straight into the host folder behind D, without the link. Its 1234 bytes
    // must then be missing from the free space: 100000 - 1234 = 98766, counted by the byte and not
    // by blocks.
    WriteHostBytes(epoc.Drive('D') / "x.bin", Pattern(1234, 1));
    const browsing::DeviceFacts facts = RoadTo(epoc).Facts();
    ASSERT_EQ(facts.error, "");
    EXPECT_FALSE(facts.sibo);
    EXPECT_EQ(facts.language, std::optional<uint16_t>(kRussian));
    // Has to stop the test when it fails: the loop below runs over the drives received and uses
    // the same index in the table of four, so a fifth drive would read past its end.
    ASSERT_EQ(facts.drives.size(), 4u);
    // In the order the drives are expected to arrive. D and E have the same name and differ in the
    // writable flag alone, so write protection does not show in the name.
    const struct {
        char letter;
        bool writable;
        const char* name;
    } expected[] = {{'C', true, "оперативная память «Internal»"},
                    {'D', true, "карта памяти «Disk»"},
                    {'E', false, "карта памяти «Disk»"},
                    {'Z', false, "ПЗУ «ROM»"}};
    for (std::size_t i = 0; i < facts.drives.size(); ++i) {
        SCOPED_TRACE(facts.drives[i].letter);
        EXPECT_EQ(facts.drives[i].letter, expected[i].letter);
        EXPECT_EQ(facts.drives[i].writable, expected[i].writable);
        EXPECT_EQ(facts.drives[i].name, expected[i].name);
    }
    EXPECT_EQ(facts.drives[1].size, 100000u);
    EXPECT_EQ(facts.drives[1].free, 100000u - 1234u);

    SimulatedDevice sibo(DeviceOptions().WithModel(Model::Sibo));
    const browsing::DeviceFacts siboFacts = RoadTo(sibo).Facts();
    ASSERT_EQ(siboFacts.error, "");
    EXPECT_TRUE(siboFacts.sibo);
    EXPECT_FALSE(siboFacts.language) << "SIBO does not tell its language";
    // Guards the access to the first drive below; the second is counted but not looked at.
    ASSERT_EQ(siboFacts.drives.size(), 2u);
    EXPECT_EQ(siboFacts.drives[0].letter, 'M');
    EXPECT_TRUE(siboFacts.drives[0].writable);
}

TEST(LinkDeviceRoad, AnInstallIsNamedWithItsProgressAndWhatIsLeft)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    browsing::LinkDeviceRoad road = RoadTo(device);
    // Collects the reports in order, so that the first and the last can be examined once the
    // install has returned.
    std::vector<browsing::DeviceProgress> seen;
    const browsing::DeviceResult done = road.Install(
        FaxRelay('D'), [&](const browsing::DeviceProgress& now) { seen.push_back(now); }, kNoCancel, false);
    EXPECT_EQ(done.outcome, DeviceOutcome::Installed) << done.message;
    EXPECT_EQ(done.message, "Установлено на устройство: Fax Relay");
    EXPECT_TRUE(done.leftOnDevice.empty());
    // At least two reports, the last with everything done. The total is checked against a lower
    // bound, not an exact size, so the sample may change a little without breaking the test.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back().done, seen.back().total);
    EXPECT_GT(seen.back().total, 6000u);
    EXPECT_TRUE(seen.front().file.starts_with("D:\\System\\Apps\\")) << seen.front().file;
    // The installer file is kept on C under the program's name, although the program itself went
    // to D.
    EXPECT_TRUE(fs::exists(device.Drive('C') / "System" / "Install" / "Fax Relay.sis"));

    // Gone mid-transfer: the message says what failed, the window lists
    // what is left below it.
    SimulatedDevice vanishing(DeviceOptions().WithVanishAfter(3000));
    // An empty function stands for no progress wanted, and Install has to accept it. The limit of
    // 3000 is under half of the total seen above, so the device goes while files are still being
    // written.
    const browsing::DeviceResult cut = RoadTo(vanishing).Install(FaxRelay('D'), {}, kNoCancel, false);
    EXPECT_EQ(cut.outcome, DeviceOutcome::Failed);
    EXPECT_TRUE(cut.message.starts_with("Не удалось записать D:\\")) << cut.message;
    EXPECT_EQ(cut.message.find("остались"), std::string::npos) << cut.message;
    ASSERT_FALSE(cut.leftOnDevice.empty());
    // Folders made on the way count as leftovers too, written with a trailing backslash.
    EXPECT_NE(std::find(cut.leftOnDevice.begin(), cut.leftOnDevice.end(), "D:\\System\\"), cut.leftOnDevice.end())
        << testing::PrintToString(cut.leftOnDevice);
}

TEST(LinkDeviceRoad, ARequisiteTheDeviceLacksIsNamedAndCanBePassedOver)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    installer_files::InstallerPlan needing;
    needing.names = {"Needs Lib"};
    // The "!" stands for the drive chosen in the plan: with 'C' the file ends up as
    // C:\System\Apps\Needs\Needs.app, which the last check looks for.
    needing.files = {{0, 0, "a.app", "!:\\System\\Apps\\Needs\\Needs.app", {Pattern(50, 11)}}};
    // Version 1, 2 is shown to the user as "1.02": the minor number is padded to two digits.
    needing.requisites = {{unpack_fixtures::Library().uid, 1, 2, 0, {"Fox Library"}}};
    const installing::InstallPlan plan =
        Plan(installer_files::InstallerBytes(needing), "\\Coll\\needs.sis", {{kEnglish}, false, 'C'});
    browsing::LinkDeviceRoad road = RoadTo(device);
    // The last argument says whether missing requisites are passed over. With false the install is
    // refused before anything is written, hence no System folder on C.
    const browsing::DeviceResult refused = road.Install(plan, {}, kNoCancel, false);
    EXPECT_EQ(refused.outcome, DeviceOutcome::Refused);
    EXPECT_EQ(refused.missingRequisites, std::vector<std::string>{"Fox Library 1.02"});
    EXPECT_FALSE(fs::exists(device.Drive('C') / "System"));

    // The same road and plan again: a refusal must leave the road free for another install. Once
    // passed over, the requisite is no longer listed as missing.
    const browsing::DeviceResult anyway = road.Install(plan, {}, kNoCancel, true);
    EXPECT_EQ(anyway.outcome, DeviceOutcome::Installed) << anyway.message;
    EXPECT_TRUE(anyway.missingRequisites.empty());
    EXPECT_TRUE(fs::exists(device.Drive('C') / "System" / "Apps" / "Needs" / "Needs.app"));
}

// While an install writes, the device is known to answer without a
// connection of the probe's own; another survey or install is refused
// until it ends, rather than talking to the device over it.
TEST(LinkDeviceRoad, OneConversationWithTheDeviceAtATime)
{
    SKIP_WITHOUT_NCPD();
    for (const Model model : {Model::Epoc, Model::Sibo}) {
        SCOPED_TRACE(model == Model::Epoc ? "EPOC" : "SIBO");
        SimulatedDevice device(DeviceOptions().WithModel(model));
        browsing::LinkDeviceRoad road = RoadTo(device);
        const installing::InstallPlan plan =
            model == Model::Epoc ? FaxRelay('C')
                                 : Plan(HostBytes(fs::path(SAMPLE_DISC_DIR) / "Coll" / "Series3" / "budget.app"),
                                        "\\Coll\\Series3\\budget.app", {{}, false, 'M'});
        // Filled in by the second thread and read after the install has returned; the wait inside
        // the callback orders those writes before the reads.
        bool asked = false;
        browsing::DeviceProbe probe;
        browsing::DeviceFacts facts;
        browsing::DeviceResult second;
        const browsing::DeviceResult first = road.Install(
            plan,
            [&](const browsing::DeviceProgress&) {
                // Progress is reported more than once, but the questions are put at the first
                // report alone.
                if (asked)
                    return;
                asked = true;
                // From another thread, as the window's worker would.
                std::async(std::launch::async, [&] {
                    probe = road.Probe();
                    facts = road.Facts();
                    second = road.Install(plan, {}, kNoCancel, false);
                }).wait();
            },
            kNoCancel, false);
        EXPECT_EQ(first.outcome, DeviceOutcome::Installed) << first.message;
        // The probe still tells the right kind in the middle of an install, whereas Facts() and
        // the second Install() both come back with the busy text.
        EXPECT_EQ(probe.answer, model == Model::Epoc ? DeviceAnswer::Epoc : DeviceAnswer::Sibo);
        EXPECT_EQ(facts.error, installing::link::BusyText());
        EXPECT_EQ(second.outcome, DeviceOutcome::Refused);
        EXPECT_EQ(second.message, installing::link::BusyText());
        // Once it has ended, the device is asked again.
        EXPECT_EQ(road.Facts().error, "");
    }
}

}  // namespace
