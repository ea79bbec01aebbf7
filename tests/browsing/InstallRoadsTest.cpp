// Install's roads: the desktop's opener first, with a file it may write
// beside; the box when nothing opens it and Install's menu; unpacking into a
// folder and installing onto the device through the device road; each with
// the window's part and the handheld faked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "LogicFixture.h"
#include "base/Cp1251.h"
#include "browsing/InstallRoads.h"
#include "disc/PrivateCopies.h"
#include "installing/Extract.h"
#include "installing/UnpackFixtures.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/InstallFakes.h"
#include "support/ReadOnlyFolder.h"

namespace {

namespace fs = std::filesystem;
using browsing::Road;
using RoadList = std::vector<Road>;
using namespace unpack_fixtures;

const std::string kInstaller = "\\Coll\\foxes.sis";

// Sets an environment variable for the test's while.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A disc with Foxes (English and Russian, files on "!:", an embedded
// installer) on EPOC's Games list, an old program in Old Soft, and the
// logic's roads given a window and their own background work.
class InstallRoadsTest : public LogicTest {
protected:
    void SetUp() override
    {
        tmp.Write("\\coll\\data.txt", "");
        tmp.Write("\\EpocList\\Games.txt", "Foxes\r\nfoxes.sis\r\n");
        tmp.Write("\\SienaList\\Old Soft.txt", "Chess\r\nx\r\n");
        tmp.Write("\\Coll\\Old\\old.txt", "0042 Chess\r\n");
        tmp.Write("\\Coll\\Old\\0042\\CHESS.OPA", "old program");
        form2.sizes["\\Coll\\Old\\screen\\0042.jpg"] = {9, 9};
        WriteInstaller(installer_files::InstallerBytes(Foxes()));
        setenv("XDG_CACHE_HOME", (tmp.Base() / "cache").c_str(), 1);
        Roads().Worker = &roadWork;
        Roads().View = &installView;
    }
    void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

    browsing::InstallRoads& Roads() { return logic.Roads(); }

    void WriteInstaller(const Bytes& bytes) { tmp.Write(kInstaller, std::string(bytes.begin(), bytes.end())); }

    void ChooseFoxes()
    {
        Start();
        Choose("EPOC");
        Choose("Games");
        Click("Foxes");
    }

    void ChooseOldChess()
    {
        Start();
        Choose("SIBO/Siena");
        Choose("Old Soft");
        Click("Chess");
    }

    // What the user sees of the box or menu offered last, once the probe
    // (if any) has answered.
    const browsing::RoadsOffer& LastOffer()
    {
        roadWork.RunAll();
        EXPECT_FALSE(installView.offers.empty());
        return installView.offers.back().offer;
    }

    // The road taken in the last box or menu, and the work it starts done.
    void Take(Road road)
    {
        roadWork.RunAll();
        ASSERT_FALSE(installView.offers.empty());
        installView.offers.back().chosen(road);
        roadWork.RunAll();
    }

    FakeBackgroundWork roadWork;
    FakeInstallView installView;
    FakeDeviceRoad device;
    TempFolder out;
};

TEST_F(InstallRoadsTest, OnAWritableFolderTheInstallerItselfIsOpenedAndTheBoxOffersTheRoads)
{
    ChooseFoxes();
    logic.Image8Click();
    // Nothing to copy: opened at once, as before.
    EXPECT_TRUE(roadWork.jobs.empty());
    ASSERT_EQ(shell.opened, std::vector<std::string>{HostOf(kInstaller)});
    EXPECT_EQ(shell.places[0], browsing::TargetPlace::Disc);
    EXPECT_TRUE(installView.offers.empty()) << "the roads were offered before the opener failed";

    // Nothing opened it: the box, with the file and the roads there are.
    ASSERT_TRUE(shell.notOpened[0]);
    shell.notOpened[0]();
    const browsing::RoadsOffer& box = LastOffer();
    EXPECT_EQ(box.shown, browsing::RoadsOffer::Shown::Box);
    EXPECT_EQ(box.opened, HostOf(kInstaller));
    EXPECT_EQ(box.place, browsing::TargetPlace::Disc);
    EXPECT_EQ(box.roads, RoadList{Road::Unpack}) << "no device road, and nothing to save from the disc itself";
    EXPECT_FALSE(box.device);

    // With a device road, whether a device answers is asked away from the
    // window, each time, before the box shows.
    Roads().Device = &device;
    device.probe = {browsing::DeviceAnswer::NoNcpd, "Запустите ncpd"};
    shell.notOpened[0]();
    EXPECT_EQ(installView.offers.size(), 1u);
    ASSERT_EQ(roadWork.jobs.size(), 1u);
    const browsing::RoadsOffer& asked = LastOffer();
    EXPECT_EQ(device.probes, 1);
    EXPECT_EQ(asked.roads, (RoadList{Road::Device, Road::Unpack}));
    ASSERT_TRUE(asked.device);
    EXPECT_EQ(asked.device->answer, browsing::DeviceAnswer::NoNcpd);
    EXPECT_EQ(asked.device->line, "Запустите ncpd");
}

TEST_F(InstallRoadsTest, FromAnImageTheCopyIsMadeAwayFromTheWindowAndCanBeSaved)
{
    disc_images::MakeIso(tmp.Root(), tmp.Base() / "disc.iso");
    std::string error;
    const std::optional<disc::DiscRoot> image =
        test_support::OpenDisc(tmp.Base() / "disc.iso", tmp.CurrentDir(), error);
    ASSERT_TRUE(image) << error;
    browsing::MainFormLogic onImage(view, *image, shell, kTestWebAddress);
    onImage.Form2 = &form2;
    onImage.DecodePicture = form2.Decoder();
    onImage.Roads().Worker = &roadWork;
    onImage.Roads().View = &installView;
    onImage.FormCreate();
    onImage.TreeView1Changing("EPOC");
    onImage.TreeView1Changing("Games");
    view.selectedNode = "Games";
    ASSERT_TRUE(view.Select("Foxes"));

    onImage.Image8Click();
    EXPECT_TRUE(shell.opened.empty()) << "copied on the window's thread";
    ASSERT_EQ(roadWork.jobs.size(), 1u);
    roadWork.RunAll();
    ASSERT_EQ(shell.opened.size(), 1u);
    const fs::path copy = shell.opened[0];
    EXPECT_EQ(shell.places[0], browsing::TargetPlace::PrivateCopy);
    EXPECT_EQ(copy.parent_path().parent_path().parent_path(), tmp.Base() / "cache" / "discshell");
    EXPECT_EQ(disc_images::ReadAll(copy), disc_images::ReadAll(tmp.Host(kInstaller)));
    EXPECT_TRUE(disc::CanWriteIn(copy.parent_path()));

    shell.notOpened[0]();
    const browsing::RoadsOffer& box = LastOffer();
    EXPECT_EQ(box.opened, copy.string());
    EXPECT_EQ(box.roads, (RoadList{Road::Unpack, Road::SaveCopy}));
    Take(Road::SaveCopy);
    EXPECT_EQ(installView.saved, std::vector<std::string>{copy.string()}) << "the copy made once, saved";
}

// The image cut short under the running shell: the installer's bytes are
// gone, so nothing can be copied and nothing is handed on, and the user
// reads the readers' own words.
TEST_F(InstallRoadsTest, AnImageCutShortUnderTheShellGivesTheShellsErrorAndHandsNothingOn)
{
    const fs::path iso = tmp.Base() / "disc.iso";
    disc_images::MakeIso(tmp.Root(), iso);
    std::string error;
    const std::optional<disc::DiscRoot> image = test_support::OpenDisc(iso, tmp.CurrentDir(), error);
    ASSERT_TRUE(image) << error;
    // The list shown before the image was cut, as a user would have it;
    // then the image cut where the installer's bytes start, or at half if
    // that is sooner.
    struct Shell {
        FakeShell opener;
        FakeInstallView shown;
        std::unique_ptr<browsing::MainFormLogic> logic;
    };
    Shell withWindow, withoutWindow;
    for (Shell* each : {&withWindow, &withoutWindow}) {
        each->logic = std::make_unique<browsing::MainFormLogic>(view, *image, each->opener, kTestWebAddress);
        each->logic->Form2 = &form2;
        each->logic->DecodePicture = form2.Decoder();
        each->logic->TreeView1Changing("EPOC");
        each->logic->TreeView1Changing("Games");
    }
    withWindow.logic->Roads().Worker = &roadWork;
    withWindow.logic->Roads().View = &withWindow.shown;
    view.selectedNode = "Games";
    ASSERT_TRUE(view.Select("Foxes"));
    const std::string whole = disc_images::ReadAll(iso);
    const std::size_t installerAt = whole.find(disc_images::ReadAll(tmp.Host(kInstaller)));
    ASSERT_NE(installerAt, std::string::npos);
    fs::resize_file(iso, std::min(installerAt, whole.size() / 2));

    // The copy fails away from the window; its error is shown as a
    // handler's would be (here: it reaches the caller of the work's end).
    withWindow.logic->Image8Click();
    EXPECT_EQ(ErrorOf([&] { roadWork.RunAll(); }), "Cannot open file " + kInstaller);
    // Without a worker, the handler's caller shows it.
    EXPECT_EQ(ErrorOf([&] { withoutWindow.logic->Image8Click(); }), "Cannot open file " + kInstaller);
    for (const Shell* each : {&withWindow, &withoutWindow})
        EXPECT_TRUE(each->opener.opened.empty()) << each->opener.opened[0];
}

// A disc folder no program may write in (a CD): the runtime gets a private
// copy, beside which it can write; the box says it is a copy to be saved.
TEST_F(InstallRoadsTest, AReadOnlyFolderGivesTheOpenerACopyItCanWriteBeside)
{
    ChooseFoxes();
    std::string skipped;
    const std::string failure = test_support::WithReadOnlyFolder(
        tmp.Root(),
        [&]() -> std::string {
            logic.Image8Click();
            if (!shell.opened.empty())
                return "the disc's own file handed on: " + shell.opened[0];
            roadWork.RunAll();
            if (shell.opened.size() != 1)
                return "nothing opened";
            const fs::path copy = shell.opened[0];
            if (shell.places[0] != browsing::TargetPlace::CopyOfReadOnlyDisc)
                return "not opened as a copy";
            if (copy.string().starts_with(tmp.Root().string()) || !disc::CanWriteIn(copy.parent_path()))
                return "opened " + copy.string() + ", where nothing can be written beside it";
            if (disc_images::ReadAll(copy) != disc_images::ReadAll(tmp.Host(kInstaller)))
                return "the copy differs";
            shell.notOpened[0]();
            roadWork.RunAll();
            if (installView.offers.empty() || installView.Roads() != RoadList{Road::Unpack, Road::SaveCopy})
                return "the box offers no copy to save";
            return "";
        },
        skipped);
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
    EXPECT_EQ(failure, "");
}

TEST_F(InstallRoadsTest, InstallsMenuOffersEveryRoadWithWhatAClickDoesFirst)
{
    ChooseFoxes();
    logic.Image8Menu();
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(LastOffer().shown, browsing::RoadsOffer::Shown::Menu);
    EXPECT_EQ(LastOffer().roads, (RoadList{Road::Open, Road::Unpack}));

    Roads().Device = &device;
    logic.Image8Menu();
    const browsing::RoadsOffer& menu = LastOffer();
    EXPECT_EQ(menu.roads, (RoadList{Road::Open, Road::Device, Road::Unpack}));
    ASSERT_TRUE(menu.device);
    EXPECT_TRUE(menu.device->Answers());

    // Its first road is Install's click.
    Take(Road::Open);
    EXPECT_EQ(shell.opened, std::vector<std::string>{HostOf(kInstaller)});
}

TEST_F(InstallRoadsTest, AnOldProgramsMenuOpensOrUnpacksItsFolder)
{
    Roads().Device = &device;
    ChooseOldChess();
    logic.Image8Menu();
    EXPECT_EQ(LastOffer().roads, (RoadList{Road::Open, Road::Unpack})) << "an old program's folder goes on no device";
    EXPECT_EQ(device.probes, 0);

    installView.folder = out.Path().string();
    Take(Road::Unpack);
    EXPECT_EQ(installView.calls, (std::vector<std::string>{"menu", "folder"}));
    ASSERT_EQ(installView.told.size(), 1u);
    EXPECT_FALSE(installView.told[0].failure) << installView.told[0].text;
    EXPECT_EQ(HostFile(out.Path() / "0042" / "CHESS.OPA"), TextBytes("old program"));

    Take(Road::Open);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.kinds[0], browsing::OpenTarget::Folder);
}

// "Распаковать в папку…" lays the installer out as --extract does, in the
// language chosen from the installer's, the user's own first.
TEST_F(InstallRoadsTest, UnpackingLaysOutTheTreeExtractGives)
{
    const ScopedVariable locale("LC_ALL", "ru_RU.UTF-8");
    ChooseFoxes();
    logic.Image8Menu();
    installView.folder = (out.Path() / "window").string();
    installView.language = kEnglish;
    Take(Road::Unpack);
    EXPECT_EQ(installView.calls, (std::vector<std::string>{"menu", "folder", "language"}));
    ASSERT_EQ(installView.languagesOffered.size(), 2u);
    EXPECT_EQ(installView.languagesOffered[0].code, kRussian);
    EXPECT_EQ(installView.languagesOffered[0].shortCode, "RU");
    EXPECT_EQ(installView.languagesOffered[1].code, kEnglish);
    ASSERT_EQ(installView.told.size(), 1u);
    EXPECT_FALSE(installView.told[0].failure);
    EXPECT_EQ(installView.told[0].text,
              "Распаковано в папку " + (out.Path() / "window").string() + ": Foxes 2.05 (EN).");

    installing::ExtractRequest request;
    request.program = kInstaller;
    request.dir = out.Path() / "extract";
    request.locale = "en";
    std::ostringstream said, errors;
    ASSERT_EQ(installing::RunExtract(disc, request, said, errors), installing::kExtracted) << errors.str();
    const std::vector<std::string> tree = Tree(out.Path() / "window");
    ASSERT_EQ(tree, Tree(out.Path() / "extract"));
    EXPECT_NE(std::find(tree.begin(), tree.end(), "C/System/Libs/FoxLib.dll"), tree.end()) << "the embedded installer";
    for (const std::string& entry : tree) {
        if (!entry.ends_with("/")) {
            EXPECT_EQ(HostFile(out.Path() / "window" / entry), HostFile(out.Path() / "extract" / entry)) << entry;
        }
    }
    EXPECT_EQ(HostFile(out.Path() / "window" / "C" / "System" / "Apps" / "Foxes" / "Foxes.rsc"), kRscEnglish);
}

TEST_F(InstallRoadsTest, CancellingAChoiceWritesNothing)
{
    ChooseFoxes();
    logic.Image8Menu();
    Take(Road::Unpack);  // no folder chosen
    EXPECT_EQ(installView.calls, (std::vector<std::string>{"menu", "folder"}));
    installView.folder = (out.Path() / "x").string();
    Take(Road::Unpack);  // no language chosen
    EXPECT_EQ(installView.calls.back(), "language");
    EXPECT_TRUE(installView.told.empty());
    EXPECT_FALSE(fs::exists(out.Path() / "x"));
}

// A damaged installer is refused with the checker's reason before anything
// is asked or written, on either road.
TEST_F(InstallRoadsTest, ADamagedInstallerIsRefusedBeforeAnythingIsAskedOrWritten)
{
    Bytes damaged = installer_files::InstallerBytes(Foxes());
    damaged[installer_files::kChecksumAt] ^= 0xFF;
    WriteInstaller(damaged);
    const std::string reason = installing::PlanProgramFile(kInstaller, Shared(damaged), {}).refusal;
    ASSERT_NE(reason.find("is damaged: checksum"), std::string::npos) << reason;
    Roads().Device = &device;
    installView.folder = out.Path().string();
    ChooseFoxes();

    logic.Image8Menu();
    Take(Road::Unpack);
    logic.Image8Menu();
    Take(Road::Device);
    EXPECT_EQ(installView.calls, (std::vector<std::string>{"menu", "menu"}));
    ASSERT_EQ(installView.told.size(), 2u);
    EXPECT_EQ(installView.told[0].text, "Ничего не распаковано: " + reason);
    EXPECT_EQ(installView.told[1].text, "Не установлено на устройство: " + reason);
    EXPECT_TRUE(installView.told[0].failure && installView.told[1].failure);
    EXPECT_TRUE(Tree(out.Path()).empty());
    EXPECT_TRUE(device.installed.empty());
}

// Onto the device: the language as the handheld asks it (its own first),
// the drive for "!:" among the device's drives, the write-protected one
// offered but not proposed, the progress shown and the outcome named.
TEST_F(InstallRoadsTest, OntoTheDeviceInTheLanguageAndOnTheDriveChosen)
{
    const ScopedVariable locale("LC_ALL", "en_GB.UTF-8");
    Roads().Device = &device;
    device.facts.language = kRussian;
    device.facts.drives = {{'C', 8 << 20, 3 << 20, false, "RAM"},
                           {'D', 4 << 20, 1 << 20, false, "Карта"},
                           {'E', 16 << 20, 12 << 20, true, "Карта"}};
    device.facts.drives[0].writable = false;  // C: write-protected: the proposal moves on
    device.facts.drives[1].writable = true;
    installView.language = kEnglish;
    installView.drive = 'E';
    browsing::DeviceProgress seen;
    device.whileInstalling = [&](const auto& progress, const std::atomic<bool>&) {
        progress({700, 2000, "E:\\System\\Apps\\Foxes\\Foxes.app"});
        seen = installView.progress.back()->Now();
        EXPECT_FALSE(installView.progress.back()->Ended());
    };
    ChooseFoxes();
    logic.Image8Menu();
    Take(Road::Device);

    EXPECT_EQ(installView.calls, (std::vector<std::string>{"menu", "language", "drive", "progress"}));
    ASSERT_EQ(installView.languagesOffered.size(), 2u);
    EXPECT_EQ(installView.languagesOffered[0].code, kRussian) << "the device's own first";
    EXPECT_EQ(installView.drivesOffered.size(), 3u);
    EXPECT_EQ(installView.proposedDrive, 'D');
    ASSERT_EQ(device.installed.size(), 1u);
    const installing::InstallPlan& plan = device.installed[0];
    EXPECT_EQ(plan.installers[0].language, kEnglish);
    EXPECT_EQ(plan.installers[0].drive, 'E');
    bool onE = false;
    for (const installing::PlannedFile& file : plan.files)
        onE = onE || file.destination.Text() == "E:\\System\\Apps\\Foxes\\Foxes.rsc";
    EXPECT_TRUE(onE);
    EXPECT_EQ(seen.done, 700u);
    EXPECT_EQ(seen.file, "E:\\System\\Apps\\Foxes\\Foxes.app");
    EXPECT_TRUE(installView.progress.back()->Ended());
    ASSERT_EQ(installView.told.size(), 1u);
    EXPECT_EQ(installView.told[0].text, "Установлено на устройство: Foxes");
    EXPECT_FALSE(installView.told[0].failure);
}

TEST_F(InstallRoadsTest, ADeviceInstallThatFailsOrIsCancelledSaysWhatWasLeft)
{
    Roads().Device = &device;
    device.facts.drives = {{'C', 8 << 20, 3 << 20, true, "RAM"}};
    installView.language = kEnglish;
    installView.drive = 'C';
    device.result = {browsing::DeviceOutcome::Failed,
                     "Не установлено на устройство: связь с устройством прервалась.",
                     {"C:\\System\\Apps\\Foxes\\Foxes.app", "C:\\System\\Apps\\Foxes\\"},
                     {}};
    // The user presses the progress's cancel while the device writes.
    device.whileInstalling = [&](const auto&, const std::atomic<bool>& cancel) {
        EXPECT_FALSE(cancel);
        installView.progress.back()->Cancel();
    };
    ChooseFoxes();
    logic.Image8Menu();
    Take(Road::Device);
    EXPECT_TRUE(device.cancelSeen);
    ASSERT_EQ(installView.told.size(), 1u);
    EXPECT_TRUE(installView.told[0].failure);
    EXPECT_EQ(installView.told[0].text,
              "Не установлено на устройство: связь с устройством прервалась.\nОсталось на устройстве:\n"
              "C:\\System\\Apps\\Foxes\\Foxes.app\nC:\\System\\Apps\\Foxes\\");

    // A device gone before it told its facts, and one with nowhere to write:
    // said, and nothing is installed.
    installView.told.clear();
    device.facts.error = "Устройство не отвечает: подключите кабель.";
    logic.Image8Menu();
    Take(Road::Device);
    device.facts.error.clear();
    device.facts.drives[0].writable = false;
    logic.Image8Menu();
    Take(Road::Device);
    ASSERT_EQ(installView.told.size(), 2u);
    EXPECT_EQ(installView.told[0].text, "Устройство не отвечает: подключите кабель.");
    EXPECT_EQ(installView.told[1].text, browsing::InstallRoads::NoWritableDriveText());
    EXPECT_EQ(device.installed.size(), 1u);
}

// The device lacks what the program needs: the user is asked, as the
// handheld's own installer asks; "no" installs nothing and says no more,
// "yes" installs the same plan without the check.
TEST_F(InstallRoadsTest, ARequisiteTheDeviceLacksIsTheUsersToPassOver)
{
    Roads().Device = &device;
    device.facts.drives = {{'C', 8 << 20, 3 << 20, true, "RAM"}};
    device.lacks = {"Fox Library 1.02", "OPL 1.05"};
    device.facts.language = kRussian;
    installView.language = kRussian;
    installView.drive = 'C';
    ChooseFoxes();
    logic.Image8Menu();
    Take(Road::Device);
    EXPECT_EQ(installView.calls, (std::vector<std::string>{"menu", "language", "drive", "progress", "anyway"}));
    ASSERT_EQ(installView.questions.size(), 1u);
    EXPECT_EQ(installView.questions[0],
              "«" + base::Cp1251ToUtf8(kRussianName) +
                  " 2.05» требует Fox Library 1.02, OPL 1.05, а этого нет на устройстве. Установить всё равно?");
    EXPECT_TRUE(installView.progress.back()->Ended());
    EXPECT_TRUE(installView.told.empty());
    EXPECT_EQ(device.withoutRequisites, std::vector<bool>{false});

    installView.calls.clear();
    installView.installAnyway = true;
    logic.Image8Menu();
    Take(Road::Device);
    EXPECT_EQ(installView.calls,
              (std::vector<std::string>{"menu", "language", "drive", "progress", "anyway", "progress"}));
    EXPECT_EQ(device.withoutRequisites, (std::vector<bool>{false, false, true}));
    ASSERT_EQ(device.installed.size(), 3u);
    EXPECT_EQ(device.installed[2].installers[0].language, kRussian) << "the plan as the user chose it";
    EXPECT_EQ(device.installed[2].installers[0].drive, 'C');
    ASSERT_EQ(installView.told.size(), 1u);
    EXPECT_EQ(installView.told[0].text, "Установлено на устройство: Foxes");
    EXPECT_FALSE(installView.told[0].failure);
}

// A SIBO program has no languages and no "!:": it goes to its drive's
// folder of its kind without a question.
TEST_F(InstallRoadsTest, ASiboProgramGoesOntoTheDeviceWithoutAQuestion)
{
    tmp.Write("\\Series3List\\Office.txt", "Alarm Pad\r\nalarmpad.app\r\n");
    tmp.Write("\\Coll\\alarmpad.app", disc_images::ReadAll(fs::path(SAMPLE_DISC_DIR) / "Coll" / "alarmpad.app"));
    Roads().Device = &device;
    device.facts.sibo = true;
    device.facts.drives = {{'M', 256 << 10, 100 << 10, true, "RAM"}};
    Start();
    Choose("SIBO/Series3");
    Choose("Office");
    Click("Alarm Pad");
    logic.Image8Menu();
    Take(Road::Device);
    EXPECT_EQ(installView.calls, (std::vector<std::string>{"menu", "progress"}));
    ASSERT_EQ(device.installed.size(), 1u);
    EXPECT_EQ(device.installed[0].kind, installing::PlanKind::SiboProgram);
    EXPECT_EQ(device.installed[0].files[0].destination.Text(), "M:\\APP\\alarmpad.app");
}

TEST(InstallRoadsTexts, DrivesAndOutcomesReadAsTheUserReadsThem)
{
    EXPECT_EQ(browsing::InstallRoads::DriveText({'C', 8 << 20, 1363148, true, "RAM"}),
              "C: RAM, свободно 1,3 МБ из 8,0 МБ");
    EXPECT_EQ(browsing::InstallRoads::DriveText({'D', 8 << 20, 0, false, ""}), "D:, защищён от записи");
    EXPECT_EQ(browsing::InstallRoads::NotUnpackedText("x is damaged"), "Ничего не распаковано: x is damaged");
    EXPECT_EQ(browsing::InstallRoads::DeviceResultText({browsing::DeviceOutcome::Installed, "Установлено", {}, {}}),
              "Установлено");
}

}  // namespace
