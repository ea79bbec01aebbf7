// The simulated handheld through the real link tools: ncpd on the other
// end of its pseudo-terminal, plpftp and sisinstall as a user runs them.
// What the device received is read from its drive folders.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "installers/Installer.h"
#include "support/InstallerFiles.h"
#include "support/TempDisc.h"
#include "support/simdevice/SimulatedDevice.h"
#include "support/simdevice/TerminalSession.h"

using namespace simdevice_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto kToolTimeout = 120s;

#define SKIP_WITHOUT_LINK_TOOLS()                                \
    do {                                                         \
        const std::string missing = MissingLinkTools();          \
        if (!missing.empty())                                    \
            GTEST_SKIP() << "needs the link tools: " << missing; \
    } while (0)

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

// plpftp in its interactive mode, the commands on its standard input, in
// `localDir` (plpftp names local files relative to it).
RunResult Ftp(const SimulatedDevice& device, const std::vector<std::string>& commands, const fs::path& localDir)
{
    std::string input;
    for (const std::string& c : commands)
        input += c + "\n";
    input += "bye\n";
    return RunProgram({Plpftp().string(), "-p", device.PortText()}, {}, input, kToolTimeout, localDir);
}

struct ModelCase {
    Model model;
    const char* name;
    char main;           // the drive a user installs to
    char other;          // a second drive
    const char* folder;  // a folder a user keeps files in
    const char* file;    // a name the machine takes
};

const ModelCase kModels[] = {
    {Model::Epoc, "Epoc", 'D', 'C', "Documents", "Report.dat"},
    {Model::Sibo, "Sibo", 'M', 'A', "APP", "GAME.OPA"},
};

class SimDeviceModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(SimDeviceModel, PlpftpListsTheDrivesAndAFolder)
{
    SKIP_WITHOUT_LINK_TOOLS();
    const ModelCase& m = GetParam();
    SimulatedDevice device(DeviceOptions().WithModel(m.model));
    TempDisc::WriteAt(device.Drive(m.main) / m.folder / m.file, std::string(1234, 'x'));
    TempDisc local;
    const RunResult r = Ftp(device, {"devs", std::string("cd ") + m.main + ":\\" + m.folder, "ls"}, local.CurrentDir());
    ASSERT_TRUE(r.finished) << r.output;
    // devs: a line a drive, with its media type (RAM 5 on both machines).
    EXPECT_NE(r.output.find(std::string(1, m.main) + "     000"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(std::string(1, m.other) + "     000"), std::string::npos) << r.output;
    const char ram = m.model == Model::Epoc ? m.other : m.main;
    EXPECT_NE(r.output.find(std::string(1, ram) + "     0005 Internal"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1234 "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(m.file), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
}

TEST_P(SimDeviceModel, PlpftpPutsAFileAndGetsItBackByteForByte)
{
    SKIP_WITHOUT_LINK_TOOLS();
    const ModelCase& m = GetParam();
    SimulatedDevice device(DeviceOptions().WithModel(m.model));
    TempDisc local;
    const std::string bytes = RandomBytes(23456, 7);  // every byte value, DLE and ETX among them
    TempDisc::WriteAt(local.CurrentDir() / m.file, bytes);
    fs::create_directories(local.CurrentDir() / "back");
    const RunResult r =
        Ftp(device,
            {std::string("cd ") + m.main + ":\\", std::string("mkdir ") + m.folder, std::string("cd ") + m.folder,
             std::string("put ") + m.file, "lcd back", std::string("get ") + m.file},
            local.CurrentDir());
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_directory(device.Drive(m.main) / m.folder));
    EXPECT_EQ(Read(device.Drive(m.main) / m.folder / m.file), bytes);
    EXPECT_EQ(Read(local.CurrentDir() / "back" / m.file), bytes);
}

TEST_P(SimDeviceModel, PlpftpRemovesAFileAndAFolder)
{
    SKIP_WITHOUT_LINK_TOOLS();
    const ModelCase& m = GetParam();
    SimulatedDevice device(DeviceOptions().WithModel(m.model));
    TempDisc::WriteAt(device.Drive(m.main) / m.folder / m.file, "old");
    fs::create_directories(device.Drive(m.main) / "EMPTY");
    TempDisc local;
    const RunResult r = Ftp(
        device, {std::string("cd ") + m.main + ":\\" + m.folder, std::string("del ") + m.file, "cd ..", "rmdir EMPTY"},
        local.CurrentDir());
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_FALSE(fs::exists(device.Drive(m.main) / m.folder / m.file)) << r.output;
    EXPECT_FALSE(fs::exists(device.Drive(m.main) / "EMPTY")) << r.output;
    EXPECT_TRUE(fs::exists(device.Drive(m.main) / m.folder));
}

TEST_P(SimDeviceModel, AWriteProtectedDriveGivesTheToolsError)
{
    SKIP_WITHOUT_LINK_TOOLS();
    const ModelCase& m = GetParam();
    SimulatedDevice device(DeviceOptions().WithModel(m.model).WithReadOnly(m.main));
    TempDisc local;
    TempDisc::WriteAt(local.CurrentDir() / m.file, "data");
    const RunResult r = Ftp(device, {std::string("cd ") + m.main + ":\\", std::string("put ") + m.file, "mkdir NEW"},
                            local.CurrentDir());
    ASSERT_TRUE(r.finished) << r.output;
    // EPOC refuses a protected medium as "access denied", SIBO as "write-protected".
    const std::string refusal = m.model == Model::Epoc ? "Error: access denied" : "Error: write-protected";
    EXPECT_NE(r.output.find(refusal), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_empty(device.Drive(m.main)));
}

TEST_P(SimDeviceModel, AFullDriveGivesTheToolsErrorAndKeepsWhatFitted)
{
    SKIP_WITHOUT_LINK_TOOLS();
    const ModelCase& m = GetParam();
    SimulatedDevice device(DeviceOptions().WithModel(m.model).WithCapacity(m.main, 5000));
    TempDisc local;
    TempDisc::WriteAt(local.CurrentDir() / m.file, RandomBytes(12000, 3));
    const RunResult r =
        Ftp(device, {std::string("cd ") + m.main + ":\\", std::string("put ") + m.file}, local.CurrentDir());
    ASSERT_TRUE(r.finished) << r.output;
    // plptools names the handheld's "disk full" so.
    EXPECT_NE(r.output.find("Error: disk/serial read buffer full"), std::string::npos) << r.output;
    const fs::path landed = device.Drive(m.main) / m.file;
    ASSERT_TRUE(fs::exists(landed));
    EXPECT_LE(fs::file_size(landed), 5000u);
    EXPECT_EQ(Read(landed), RandomBytes(12000, 3).substr(0, fs::file_size(landed)));
}

INSTANTIATE_TEST_SUITE_P(Models, SimDeviceModel, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

TEST(SimDeviceSibo, RefusesNamesLongerThanEightDotThree)
{
    SKIP_WITHOUT_LINK_TOOLS();
    SimulatedDevice device(DeviceOptions().WithModel(Model::Sibo));
    TempDisc local;
    TempDisc::WriteAt(local.CurrentDir() / "longfilename.opa", "x");
    const RunResult r = Ftp(device, {"cd M:\\", "put longfilename.opa"}, local.CurrentDir());
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_NE(r.output.find("Error: invalid name"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_empty(device.Drive('M')));
}

// ---- The device going away ----

TEST(SimDeviceVanishing, MidTransferGivesPlpftpAnErrorAndNcpdWaitsForItsReturn)
{
    SKIP_WITHOUT_LINK_TOOLS();
    SimulatedDevice device(DeviceOptions().WithVanishAfter(20000));
    TempDisc local;
    const std::string bytes = RandomBytes(100000, 11);
    TempDisc::WriteAt(local.CurrentDir() / "big.bin", bytes);
    const RunResult r = RunProgram({Plpftp().string(), "-p", device.PortText(), "put", "big.bin"}, {}, "", kToolTimeout,
                                   local.CurrentDir());
    ASSERT_TRUE(r.finished) << "plpftp hung: " << r.output;
    EXPECT_NE(r.output.find("Error: unit disconnected"), std::string::npos) << r.output;
    EXPECT_EQ(device.State(), "vanished");
    // What arrived before it went stays on it, as on a handheld.
    EXPECT_EQ(Read(device.Drive('C') / "big.bin"), bytes.substr(0, 20000));

    EXPECT_TRUE(device.NcpdRunning());
    const RunResult none = RunProgram({Plpftp().string(), "-p", device.PortText(), "ls"}, {}, "", kToolTimeout);
    EXPECT_NE(none.output.find("no EPOC device connected"), std::string::npos) << none.output;

    device.Return();
    ASSERT_TRUE(device.WaitForState("up", 60s)) << device.NcpdLog();
    const RunResult back = RunProgram({Plpftp().string(), "-p", device.PortText(), "ls"}, {}, "", kToolTimeout);
    EXPECT_NE(back.output.find("20000"), std::string::npos) << back.output;
}

// ---- sisinstall ----

struct SampleInstaller {
    fs::path file;
    std::string bytes;
    installers::Installer facts;
};

// The sample disc's smallest installer that sisinstall can read (it reads
// the releases 3 to 5 layout only).
SampleInstaller SmallestSampleInstaller()
{
    SampleInstaller best;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(SAMPLE_DISC_DIR) / "Coll")) {
        if (e.path().extension() != ".sis")
            continue;
        SampleInstaller candidate;
        candidate.file = e.path();
        candidate.bytes = Read(e.path());
        candidate.facts = installers::ReadInstaller(
            base::ByteReader(reinterpret_cast<const uint8_t*>(candidate.bytes.data()), candidate.bytes.size()));
        if (candidate.facts.release6)
            continue;
        if (best.file.empty() || candidate.bytes.size() < best.bytes.size())
            best = std::move(candidate);
    }
    return best;
}

std::string DataOf(const SampleInstaller& s, const installers::FileData& d)
{
    return s.bytes.substr(d.offset, d.length);
}

// The component name up to its first space, which sisinstall names the
// install record after.
std::string RecordName(const installers::Installer& facts)
{
    const std::string name = facts.names.at(0).bytes;
    return name.substr(0, name.find(' ')) + ".sis";
}

TEST(SimDeviceSisinstall, InstallsTheSampleDiscsSmallestInstallerOnTheDriveChosen)
{
    SKIP_WITHOUT_LINK_TOOLS();
    const SampleInstaller sample = SmallestSampleInstaller();
    ASSERT_FALSE(sample.file.empty());
    SimulatedDevice device;  // C: and D:, so sisinstall asks which
    TerminalSession sis({Sisinstall().string(), sample.file.string()}, device.ToolEnvironment());
    ASSERT_TRUE(sis.WaitFor("Please select a drive", kToolTimeout)) << sis.Transcript();
    sis.Type("D");
    const std::optional<int> status = sis.WaitForExit(kToolTimeout);
    ASSERT_TRUE(status) << sis.Transcript();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << sis.Transcript();
    EXPECT_EQ(sis.Transcript().find("Fail"), std::string::npos) << sis.Transcript();

    // Every file of the installer's first language at its destination, on D:.
    int files = 0;
    for (const installers::FileRecord& f : sample.facts.files) {
        if (!f.Is(installers::FileKind::File))
            continue;
        std::string destination = f.destination.bytes;
        ASSERT_EQ(destination.substr(0, 2), "!:");
        destination[0] = 'D';
        EXPECT_EQ(Read(device.HostPath(destination)), DataOf(sample, f.data.at(0))) << destination;
        ++files;
    }
    EXPECT_GT(files, 0);

    // The install record: the installer without its files' data, with the
    // drive chosen and the number of files installed written in.
    const std::string record = Read(device.HostPath("C:\\System\\Install\\" + RecordName(sample.facts)));
    ASSERT_GE(record.size(), 68u);
    EXPECT_LT(record.size(), sample.bytes.size());
    EXPECT_EQ(record.substr(0, 16), sample.bytes.substr(0, 16));
    EXPECT_EQ(record[28], 'D');
    EXPECT_EQ(static_cast<uint8_t>(record[26]), sample.facts.files.size());

    // It opens the remote-command service but asks it nothing.
    const std::string journal = device.Journal();
    EXPECT_NE(journal.find("link REGISTER SYS$RPCS -> 0"), std::string::npos) << journal;
    EXPECT_EQ(("\n" + journal).find("\nrpcs "), std::string::npos) << journal;
}

TEST(SimDeviceSisinstall, TakesTheInstallersFirstLanguageWhateverTheDevicesOwn)
{
    SKIP_WITHOUT_LINK_TOOLS();
    installer_files::InstallerPlan plan;
    plan.languages = {1, 16};
    plan.names = {"Lingo", "\xcb\xe8\xed\xe3\xee"};
    plan.files = {{0, 0, "Lingo.rsc", "!:\\System\\Apps\\Lingo\\Lingo.rsc", {{'E', 'N'}, {'R', 'U'}}}};
    TempDisc local;
    const installer_files::Bytes sis = installer_files::InstallerBytes(plan);
    TempDisc::WriteAt(local.CurrentDir() / "lingo.sis", std::string(sis.begin(), sis.end()));
    SimulatedDevice device(DeviceOptions().WithDrives({'C'}).WithLanguage(16));  // a Russian handheld
    TerminalSession run({Sisinstall().string(), (local.CurrentDir() / "lingo.sis").string()}, device.ToolEnvironment());
    ASSERT_TRUE(run.WaitForExit(kToolTimeout)) << run.Transcript();
    EXPECT_NE(run.Transcript().find("Select a language (2 alternatives)"), std::string::npos) << run.Transcript();
    EXPECT_EQ(Read(device.Drive('C') / "System/Apps/Lingo/Lingo.rsc"), "EN");
    // It never asked the machine for its language (the remote-command
    // service's machine information).
    EXPECT_EQ(device.Journal().find("rpcs 100"), std::string::npos) << device.Journal();
}

TEST(SimDeviceSisinstall, InstallsAnEmbeddedInstallerWithARecordOfItsOwn)
{
    SKIP_WITHOUT_LINK_TOOLS();
    installer_files::InstallerPlan inner;
    inner.uid = 0x10004A22;
    inner.names = {"Inner Library"};
    inner.files = {{0, 0, "Inner.dll", "!:\\System\\Libs\\Inner.dll", {{'I', 'N'}}}};
    installer_files::InstallerPlan outer;
    outer.names = {"Outer Program"};
    outer.files = {{0, 0, "Outer.app", "!:\\System\\Apps\\Outer\\Outer.app", {{'O', 'U', 'T'}}},
                   {2, 0, "inner.sis", "", {installer_files::InstallerBytes(inner)}}};
    TempDisc local;
    const installer_files::Bytes sis = installer_files::InstallerBytes(outer);
    TempDisc::WriteAt(local.CurrentDir() / "outer.sis", std::string(sis.begin(), sis.end()));
    SimulatedDevice device(DeviceOptions().WithDrives({'C'}));
    TerminalSession run({Sisinstall().string(), (local.CurrentDir() / "outer.sis").string()}, device.ToolEnvironment());
    ASSERT_TRUE(run.WaitForExit(kToolTimeout)) << run.Transcript();
    EXPECT_EQ(Read(device.Drive('C') / "System/Apps/Outer/Outer.app"), "OUT");
    EXPECT_EQ(Read(device.Drive('C') / "System/Libs/Inner.dll"), "IN");
    EXPECT_TRUE(fs::exists(device.Drive('C') / "System/Install/Outer.sis")) << run.Transcript();
    EXPECT_TRUE(fs::exists(device.Drive('C') / "System/Install/Inner.sis")) << run.Transcript();
}

TEST(SimDeviceSisinstall, IgnoresARequisiteTheDeviceLacks)
{
    SKIP_WITHOUT_LINK_TOOLS();
    installer_files::InstallerPlan plan;
    plan.names = {"Needy"};
    plan.files = {{0, 0, "Needy.app", "!:\\System\\Apps\\Needy\\Needy.app", {{'N'}}}};
    installer_files::Bytes sis = installer_files::InstallerBytes(plan);
    // One requisite, on a component the device has never had: its UID,
    // version 9.0, variant 0, and its name's length and place.
    const uint32_t at = static_cast<uint32_t>(sis.size());
    installer_files::Set16(sis, 22, 1);
    installer_files::Set32(sis, 56, at);
    installer_files::Put32(sis, 0x10009999);
    installer_files::Put16(sis, 9);
    installer_files::Put16(sis, 0);
    installer_files::Put32(sis, 0);
    installer_files::Put32(sis, 4);
    installer_files::Put32(sis, at + 20);
    installer_files::Append(sis, std::string("Base"));
    installer_files::SetChecksum(sis);
    TempDisc local;
    TempDisc::WriteAt(local.CurrentDir() / "needy.sis", std::string(sis.begin(), sis.end()));
    SimulatedDevice device(DeviceOptions().WithDrives({'C'}));
    TerminalSession run({Sisinstall().string(), (local.CurrentDir() / "needy.sis").string()}, device.ToolEnvironment());
    ASSERT_TRUE(run.WaitForExit(kToolTimeout)) << run.Transcript();
    EXPECT_EQ(Read(device.Drive('C') / "System/Apps/Needy/Needy.app"), "N") << run.Transcript();
}

TEST(SimDeviceSisinstall, CannotReadReleaseSixInstallersYetEndsWithZero)
{
    SKIP_WITHOUT_LINK_TOOLS();
    SimulatedDevice device(DeviceOptions().WithDrives({'C'}));
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(SAMPLE_DISC_DIR) / "Coll")) {
        if (e.path().extension() != ".sis")
            continue;
        const std::string bytes = Read(e.path());
        if (!installers::ReadInstaller(base::ByteReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                 .release6)
            continue;
        TerminalSession run({Sisinstall().string(), e.path().string()}, device.ToolEnvironment());
        const std::optional<int> status = run.WaitForExit(kToolTimeout);
        ASSERT_TRUE(status) << run.Transcript();
        EXPECT_NE(run.Transcript().find("Could not parse the sis file"), std::string::npos) << run.Transcript();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << run.Transcript();
    }
    EXPECT_TRUE(fs::is_empty(device.Drive('C')));
}

// sisinstall 1.0.13 as Debian builds it reads C:\System\Install\ first and
// ends on a bad free(3) whenever that folder is there, before it copies
// anything: it installs onto a handheld that has no install records only.
TEST(SimDeviceSisinstall, EndsAbnormallyOnceTheHandheldHasAnInstallFolder)
{
    SKIP_WITHOUT_LINK_TOOLS();
    const SampleInstaller sample = SmallestSampleInstaller();
    SimulatedDevice device(DeviceOptions().WithDrives({'C'}));
    fs::create_directories(device.Drive('C') / "System/Install");
    TerminalSession run({Sisinstall().string(), sample.file.string()}, device.ToolEnvironment());
    const std::optional<int> status = run.WaitForExit(kToolTimeout);
    ASSERT_TRUE(status) << run.Transcript();
    EXPECT_TRUE(WIFSIGNALED(*status)) << run.Transcript();
    EXPECT_FALSE(fs::exists(device.Drive('C') / "System/Apps")) << run.Transcript();
    EXPECT_NE(device.Journal().find("OPEN_DIR c:\\system\\install\\ -> 0"), std::string::npos) << device.Journal();
}

TEST(SimDeviceSisinstall, ADeviceGoingAwayOrAFullDriveGivesItsFailureLines)
{
    SKIP_WITHOUT_LINK_TOOLS();
    const SampleInstaller sample = SmallestSampleInstaller();
    struct Case {
        const char* what;
        DeviceOptions options;
    };
    const Case cases[] = {
        {"vanishing", DeviceOptions().WithDrives({'C'}).WithVanishAfter(100)},
        {"full", DeviceOptions().WithDrives({'C'}).WithCapacity('C', 100)},
        {"write-protected", DeviceOptions().WithDrives({'C'}).WithReadOnly('C')},
    };
    for (const Case& c : cases) {
        SimulatedDevice device(c.options);
        TerminalSession run({Sisinstall().string(), sample.file.string()}, device.ToolEnvironment());
        const std::optional<int> status = run.WaitForExit(kToolTimeout);
        ASSERT_TRUE(status) << c.what << ": sisinstall hung: " << run.Transcript();
        // It says " -> Fail" for each file it could not copy (with an
        // unreadable reason), goes on with the next, and ends with 0.
        EXPECT_NE(run.Transcript().find(" -> Fail"), std::string::npos) << c.what << ": " << run.Transcript();
        std::cout << "[ sisinstall ] " << c.what << ": exit status " << (WIFEXITED(*status) ? WEXITSTATUS(*status) : -1)
                  << "\n";
    }
}

// ---- The line's rate ----

TEST(SimDeviceLineRate, AThrottledTransferTakesAtLeastItsFloor)
{
    SKIP_WITHOUT_LINK_TOOLS();
    constexpr long kBaud = 115200;
    constexpr size_t kBytes = 100000;
    SimulatedDevice device(DeviceOptions().WithBaud(kBaud));
    TempDisc local;
    const std::string bytes = RandomBytes(kBytes, 5);
    TempDisc::WriteAt(local.CurrentDir() / "big.bin", bytes);
    const RunResult r = RunProgram({Plpftp().string(), "-p", device.PortText(), "put", "big.bin"}, {}, "", kToolTimeout,
                                   local.CurrentDir());
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(Read(device.Drive('C') / "big.bin"), bytes);
    const double took = std::chrono::duration<double>(r.took).count();
    const double floor = static_cast<double>(kBytes) * 10 / kBaud;  // a start and a stop bit a byte
    // plpftp's own figure leaves out its connecting.
    const size_t own = r.output.find(" bytes in ");
    const std::string plpftpSays =
        own == std::string::npos ? "?" : r.output.substr(own + 10, r.output.find(' ', own + 10) - own - 10);
    std::cout << "[ line rate ] " << kBytes << " bytes at " << kBaud << " baud: " << took
              << " s (plpftp: " << plpftpSays << " s), floor " << floor << " s\n";
    RecordProperty("seconds", std::to_string(took));
    RecordProperty("floor_seconds", std::to_string(floor));
    EXPECT_GE(took, floor);
}

}  // namespace
