// The shell's own client to ncpd, against the simulated handheld on the
// other end of the real ncpd: the probe, the machine, the drives, and the
// file calls with their errors, on both machines. What the device received
// is read from its drive folders.
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>

#include "LinkFixtures.h"
#include "installing/link/DeviceTexts.h"

using namespace installing::link;
using namespace link_fixtures;
using namespace simdevice_test;
namespace fs = std::filesystem;

namespace {

struct ModelCase {
    Model model;
    const char* name;
    DeviceKind kind;
    char drive;        // a drive files go to
    const char* deep;  // a folder two levels down, and a file in it (8.3 for SIBO)
    const char* file;
};

const ModelCase kModels[] = {
    {Model::Epoc, "Epoc", DeviceKind::Epoc, 'D', "System\\Apps\\Foxes", "Foxes.app"},
    {Model::Sibo, "Sibo", DeviceKind::Sibo, 'M', "APP\\FOXES", "FOXES.APP"},
};

class DeviceLinkModel : public ::testing::TestWithParam<ModelCase> {};

std::string At(const ModelCase& m, const std::string& rest)
{
    return std::string(1, m.drive) + ":\\" + rest;
}

fs::path HostOf(const SimulatedDevice& device, const ModelCase& m, const std::string& rest)
{
    std::string relative = rest;
    for (char& c : relative)
        c = c == '\\' ? '/' : c;
    return device.Drive(m.drive) / relative;
}

TEST_P(DeviceLinkModel, TellsTheKindTheMachineAndTheDrives)
{
    SKIP_WITHOUT_NCPD();
    const ModelCase& m = GetParam();
    SimulatedDevice device(DeviceOptions().WithModel(m.model).WithLanguage(16).WithCapacity(m.drive, 100000));
    WriteHostBytes(HostOf(device, m, "x.bin"), Pattern(1234, 1));
    auto link = OpenLink(device);
    EXPECT_EQ(link->Kind(), m.kind);

    MachineInfo machine;
    ASSERT_TRUE(link->Machine(machine).ok());
    EXPECT_EQ(machine.kind, m.kind);
    if (m.model == Model::Epoc) {
        EXPECT_EQ(machine.typeName, "Series 5");
        EXPECT_EQ(machine.name, "SERIES5mx");
        ASSERT_TRUE(machine.language.has_value());
        EXPECT_EQ(*machine.language, 16);  // Russian, as the device was told
        EXPECT_EQ(machine.rom, "1.05 (254)");
    } else {
        EXPECT_EQ(machine.typeName, "Series 3a");
        EXPECT_FALSE(machine.language.has_value()) << "SIBO does not tell its language";
    }

    std::vector<DriveInfo> drives;
    ASSERT_TRUE(link->Drives(drives).ok());
    ASSERT_EQ(drives.size(), 2u);
    const auto drive =
        std::find_if(drives.begin(), drives.end(), [&](const DriveInfo& d) { return d.letter == m.drive; });
    ASSERT_NE(drive, drives.end());
    EXPECT_EQ(drive->size, 100000u);
    EXPECT_EQ(drive->free, 100000u - 1234u);
    EXPECT_FALSE(drive->writeProtected);
    EXPECT_TRUE(drive->Writable());
    // The RAM drive: C: on EPOC, M: on SIBO.
    const char ram = m.model == Model::Epoc ? 'C' : 'M';
    const auto internal =
        std::find_if(drives.begin(), drives.end(), [&](const DriveInfo& d) { return d.letter == ram; });
    ASSERT_NE(internal, drives.end());
    EXPECT_EQ(internal->media, Media::Ram);
    EXPECT_TRUE(internal->internal);
}

TEST_P(DeviceLinkModel, WritesReadsListsAndRemovesFiles)
{
    SKIP_WITHOUT_NCPD();
    const ModelCase& m = GetParam();
    SimulatedDevice device(DeviceOptions().WithModel(m.model));
    auto link = OpenLink(device);
    const std::string folder = At(m, m.deep);
    const std::string path = folder + "\\" + m.file;
    ASSERT_TRUE(link->MakeFolder(folder).ok());
    ASSERT_TRUE(link->MakeFolder(folder).ok()) << "a folder there already is fine";
    EXPECT_TRUE(fs::is_directory(HostOf(device, m, m.deep)));

    const std::vector<uint8_t> bytes = Pattern(5000, 2);  // several pieces on both machines, DLE and ETX among them
    std::vector<uint64_t> seen;
    const LinkStatus written = link->WriteFile(path, bytes.data(), bytes.size(), WriteMode::CreateNew,
                                               [&](uint64_t done) { seen.push_back(done); });
    ASSERT_TRUE(written.ok()) << written.log;
    EXPECT_EQ(HostBytes(HostOf(device, m, std::string(m.deep) + "\\" + m.file)), bytes);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), bytes.size());

    std::vector<uint8_t> back;
    ASSERT_TRUE(link->ReadFile(path, 1 << 20, back).ok());
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(link->ReadFile(path, 10, back).ok());
    EXPECT_EQ(back, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10));

    DeviceEntry entry;
    ASSERT_TRUE(link->Entry(path, entry).ok());
    EXPECT_EQ(entry.size, bytes.size());
    EXPECT_FALSE(entry.folder);
    ASSERT_TRUE(link->Entry(folder, entry).ok());
    EXPECT_TRUE(entry.folder);
    std::vector<DeviceEntry> entries;
    ASSERT_TRUE(link->List(folder, entries).ok());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, m.file);
    EXPECT_EQ(entries[0].size, bytes.size());

    // Once there, a new file refuses the name; a replacing one takes it.
    const std::vector<uint8_t> other = Pattern(300, 3);
    const LinkStatus twice = link->WriteFile(path, other.data(), other.size(), WriteMode::CreateNew);
    EXPECT_EQ(twice.error, DeviceError::Exists) << twice.log;
    ASSERT_TRUE(link->WriteFile(path, other.data(), other.size(), WriteMode::Replace).ok());
    EXPECT_EQ(HostBytes(HostOf(device, m, std::string(m.deep) + "\\" + m.file)), other);

    const std::string moved = folder + "\\MOVED.APP";
    ASSERT_TRUE(link->Rename(path, moved, false).ok());
    ASSERT_TRUE(link->Delete(moved).ok());
    EXPECT_EQ(link->Entry(moved, entry).error, DeviceError::NotFound);
    ASSERT_TRUE(link->RemoveFolder(folder).ok());
    EXPECT_FALSE(fs::exists(HostOf(device, m, m.deep)));
    EXPECT_TRUE(fs::exists(HostOf(device, m, std::string(m.deep).substr(0, std::string(m.deep).find('\\')))));
    EXPECT_FALSE(link->Lost());
}

TEST_P(DeviceLinkModel, TheDevicesRefusalsComeWithItsCodeAndTheirTexts)
{
    SKIP_WITHOUT_NCPD();
    const ModelCase& m = GetParam();
    const char other = m.model == Model::Epoc ? 'C' : 'A';
    SimulatedDevice device(DeviceOptions().WithModel(m.model).WithCapacity(m.drive, 3000).WithReadOnly(other));
    auto link = OpenLink(device);
    const std::vector<uint8_t> bytes = Pattern(5000, 4);

    const LinkStatus full = link->WriteFile(At(m, "BIG.BIN"), bytes.data(), bytes.size(), WriteMode::CreateNew);
    EXPECT_EQ(full.failure, Failure::Device);
    EXPECT_EQ(full.error, DeviceError::DiskFull) << full.log;
    EXPECT_EQ(full.code, m.model == Model::Epoc ? -26 : -37);
    EXPECT_EQ(full.user, "на диске устройства нет места");
    EXPECT_NE(full.log.find("disk full"), std::string::npos) << full.log;

    const LinkStatus protectedDrive =
        link->WriteFile(std::string(1, other) + ":\\X.BIN", bytes.data(), 10, WriteMode::CreateNew);
    // EPOC refuses a protected medium as "access denied", SIBO as "write-protected".
    EXPECT_EQ(protectedDrive.error, m.model == Model::Epoc ? DeviceError::AccessDenied : DeviceError::WriteProtected)
        << protectedDrive.log;
    EXPECT_FALSE(protectedDrive.user.empty());
    std::vector<DriveInfo> drives;
    ASSERT_TRUE(link->Drives(drives).ok());
    for (const DriveInfo& d : drives)
        EXPECT_EQ(d.writeProtected, d.letter == other) << d.letter;

    const LinkStatus noFolder = link->WriteFile(At(m, "NONE\\X.BIN"), bytes.data(), 10, WriteMode::CreateNew);
    EXPECT_EQ(noFolder.error, DeviceError::PathNotFound) << noFolder.log;
    EXPECT_EQ(noFolder.user, "нет такой папки");
    DeviceEntry entry;
    EXPECT_EQ(link->Entry(At(m, "NONE.BIN"), entry).error, DeviceError::NotFound);
    EXPECT_FALSE(link->Lost()) << "refusals leave the link as it is";
}

INSTANTIATE_TEST_SUITE_P(Models, DeviceLinkModel, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

TEST(DeviceLinkNames, GoToTheDeviceInWindows1251)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    auto link = OpenLink(device);
    const std::string folder = "C:\\\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xFB";  // "Документы"
    ASSERT_TRUE(link->MakeFolder(folder).ok());
    const std::vector<uint8_t> bytes = Pattern(10, 5);
    ASSERT_TRUE(
        link->WriteFile(folder + "\\\xD4\xEE\xEA\xF1.txt", bytes.data(), bytes.size(), WriteMode::CreateNew).ok());
    EXPECT_EQ(HostBytes(device.Drive('C') / "Документы" / "Фокс.txt"), bytes);
}

TEST(DeviceLinkCancel, StopsBeforeTheNextPiece)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    auto link = OpenLink(device);
    const std::vector<uint8_t> bytes = Pattern(20000, 6);
    std::atomic<bool> cancel{false};
    const LinkStatus status = link->WriteFile(
        "C:\\big.bin", bytes.data(), bytes.size(), WriteMode::CreateNew,
        [&](uint64_t done) {
            if (done >= 4000)
                cancel = true;
        },
        &cancel);
    EXPECT_EQ(status.failure, Failure::Cancelled);
    EXPECT_EQ(fs::file_size(device.Drive('C') / "big.bin"), 4000u);
    EXPECT_FALSE(link->Lost()) << "the file is closed and the link goes on";
    EXPECT_TRUE(link->Delete("C:\\big.bin").ok());
}

TEST(DeviceLinkVanishing, MidTransferIsAnErrorInBoundedTimeNotAHang)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device(DeviceOptions().WithVanishAfter(6000));
    auto link = OpenLink(device);
    const std::vector<uint8_t> bytes = Pattern(30000, 7);
    const auto start = std::chrono::steady_clock::now();
    const LinkStatus status = link->WriteFile("C:\\big.bin", bytes.data(), bytes.size(), WriteMode::CreateNew);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(status.failure == Failure::DeviceGone || status.failure == Failure::TimedOut) << status.log;
    EXPECT_EQ(status.user, FailureText(status.failure));
    EXPECT_TRUE(status.LinkLost());
    EXPECT_TRUE(link->Lost());
    EXPECT_LT(took, link->Options().requestTimeout + 10s);
    EXPECT_EQ(device.State(), "vanished");
    // Further calls fail at once.
    DeviceEntry entry;
    EXPECT_EQ(link->Entry("C:\\big.bin", entry).failure, Failure::DeviceGone);
}

// ---- The probe ----

// A port on which nothing listens (taken and let go).
uint16_t UnusedPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

TEST(DeviceLinkProbe, WithoutNcpdSaysToStartIt)
{
    LinkOptions options;
    options.address.port = UnusedPort();
    const ProbeResult probe = Probe(options);
    EXPECT_EQ(probe.answer, ProbeAnswer::NoNcpd) << probe.log;
    EXPECT_EQ(probe.line, StartNcpdLine());
    EXPECT_NE(probe.line.find("Запустите ncpd"), std::string::npos);
}

TEST(DeviceLinkProbe, FindsTheDeviceOfEitherKind)
{
    SKIP_WITHOUT_NCPD();
    for (const Model model : {Model::Epoc, Model::Sibo}) {
        SimulatedDevice device(DeviceOptions().WithModel(model));
        const ProbeResult probe = Probe(OptionsFor(device), 10s);
        EXPECT_EQ(probe.answer, model == Model::Epoc ? ProbeAnswer::Epoc : ProbeAnswer::Sibo) << probe.log;
    }
}

TEST(DeviceLinkProbe, WithNcpdButNoDeviceSaysToConnectTheCableWithinItsBound)
{
    SKIP_WITHOUT_NCPD();
    SimulatedDevice device;
    device.Vanish();
    ASSERT_TRUE(device.WaitForState("vanished", 30s));
    // Before ncpd has noticed, it still names the device, which does not
    // answer; after, ncpd says it has none. Both are "connect it", in bounded time.
    const auto timed = [&](ProbeResult& probe) {
        const auto start = std::chrono::steady_clock::now();
        probe = Probe(OptionsFor(device), 2s);
        return std::chrono::steady_clock::now() - start;
    };
    ProbeResult probe;
    EXPECT_LT(timed(probe), 4s) << "bounded at two seconds, with room for a loaded machine";
    EXPECT_EQ(probe.answer, ProbeAnswer::NoDevice) << probe.log;
    EXPECT_EQ(probe.line, ConnectDeviceLine());
    EXPECT_NE(probe.line.find("Подключите кабель"), std::string::npos);
    ASSERT_TRUE(WaitUntil(
        [&] { return timed(probe) < 4s && probe.log.find("no device on its link") != std::string::npos; }, 60s))
        << probe.log;
    EXPECT_EQ(probe.answer, ProbeAnswer::NoDevice);
    EXPECT_EQ(probe.line, ConnectDeviceLine());
}

}  // namespace
