// Times installing onto the simulated handheld over a 115,200-baud link
// (the device paces the line as a cable would; the real ncpd between),
// beside its floor: the bytes written at that rate, ten bits a byte. Two
// installers: the sample disc's largest, and one of the tests' writer as
// large as the largest transfer the link tests make (100,000 bytes of every
// byte value, the link's escapes among them), where the line's time
// outweighs the requests'. Each is timed as the install alone over a link
// already open, and as Install's road takes it from the drive chosen to the
// outcome (installing::LinkedDevice: a connection of its own, opened and
// closed); and the install alone with an unpaced line, to say what the
// requests' round trips cost apart from the line. Each run on a fresh
// device; medians of RUNS (3) runs.
//
//   discshell_device_install_bench [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "installing/DeviceInstall.h"
#include "installing/InstallPlan.h"
#include "installing/LinkedDevice.h"
#include "support/InstallerFiles.h"
#include "support/simdevice/SimulatedDevice.h"

namespace fs = std::filesystem;
using namespace installing;
using namespace simdevice_test;

namespace {

constexpr long kBaud = 115200;
constexpr double kBitsPerByte = 10;  // a start bit, eight, a stop bit

// The size of the largest transfer the link tests make (SimDeviceLinkTest).
constexpr std::size_t kWrittenSize = 100000;

struct Installer {
    std::string name;  // its disc path, or what it is
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

Installer LargestOnTheDisc()
{
    Installer largest;
    fs::path file;
    uintmax_t size = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(SAMPLE_DISC_DIR) / "Coll")) {
        if (!e.is_regular_file() || e.path().extension() != ".sis" || e.file_size() <= size)
            continue;
        file = e.path();
        size = e.file_size();
    }
    std::ifstream in(file, std::ios::binary);
    std::string relative = fs::relative(file, SAMPLE_DISC_DIR).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    largest.name = "\\" + relative;
    largest.bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                 std::istreambuf_iterator<char>());
    return largest;
}

// A program of kWrittenSize bytes, every byte value in turn, in an installer
// of the tests' writer.
Installer Written()
{
    installer_files::Bytes program(kWrittenSize);
    for (std::size_t i = 0; i < program.size(); ++i)
        program[i] = static_cast<uint8_t>(i * 131 + (i >> 8));
    installer_files::InstallerPlan plan;
    plan.names = {"Bench"};
    plan.files = {{0, 0, "bench.app", "!:\\System\\Apps\\Bench\\Bench.app", {program}}};
    return {"the writer's installer of a 100,000-byte program",
            std::make_shared<const std::vector<uint8_t>>(installer_files::InstallerBytes(plan))};
}

struct Run {
    double ms = 0;
    uint64_t bytes = 0;
};

DeviceOptions Paced(long baud)
{
    DeviceOptions options;
    if (baud > 0)
        options.WithBaud(baud);
    return options;
}

link::LinkOptions At(const SimulatedDevice& device)
{
    link::LinkOptions options;
    options.address.port = static_cast<uint16_t>(device.Port());
    return options;
}

Run Checked(double ms, const DeviceInstallResult& result)
{
    if (!result.Ok())
        throw std::runtime_error("not installed: " + result.log);
    return {ms, result.bytes};
}

// The install alone, over a link opened before the clock starts.
Run InstallOnce(const InstallPlan& plan, long baud)
{
    SimulatedDevice device(Paced(baud));
    std::unique_ptr<link::DeviceLink> deviceLink;
    if (const link::LinkStatus status = link::DeviceLink::Open(At(device), deviceLink); !status.ok())
        throw std::runtime_error("no link: " + status.log);
    const bench::Clock::time_point start = bench::Clock::now();
    const DeviceInstallResult result = InstallOnDevice(plan, *deviceLink);
    return Checked(bench::MillisecondsSince(start), result);
}

// As Install's road takes it once the drive is chosen: a connection of its
// own, the install, the connection closed.
Run RoadOnce(const InstallPlan& plan, long baud)
{
    SimulatedDevice device(Paced(baud));
    LinkedDevice linked(At(device));
    if (const link::ProbeResult probe = linked.Probe(); probe.answer != link::ProbeAnswer::Epoc)
        throw std::runtime_error("the device does not answer");
    const bench::Clock::time_point start = bench::Clock::now();
    const DeviceInstallResult result = linked.Install(plan, {});
    return Checked(bench::MillisecondsSince(start), result);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (Ncpd().empty()) {
        std::fprintf(stderr, "needs ncpd (Debian package plptools)\n");
        return 1;
    }
    for (const Installer& installer : {LargestOnTheDisc(), Written()}) {
        const Planned planned = PlanProgramFile(installer.name, installer.bytes, {{1}, false, 'C'});
        if (!planned.plan) {
            std::fprintf(stderr, "%s\n", planned.refusal.c_str());
            return 1;
        }
        std::printf("%s, %zu bytes, %d runs each\n", installer.name.c_str(), installer.bytes->size(), runs);
        const struct {
            const char* what;
            Run (*once)(const InstallPlan&, long);
            long baud;
        } ways[] = {{"the install alone", InstallOnce, kBaud},
                    {"Install's road, its connection included", RoadOnce, kBaud},
                    {"the install alone, unpaced line", InstallOnce, 0}};
        for (const auto& way : ways) {
            std::vector<double> times;
            uint64_t bytes = 0;
            for (int i = 0; i < runs; ++i) {
                const Run run = way.once(*planned.plan, way.baud);
                times.push_back(run.ms);
                bytes = run.bytes;
            }
            const double floor = static_cast<double>(bytes) * kBitsPerByte / kBaud * 1000;
            if (way.baud > 0)
                std::printf(
                    "  %s at %ld baud: %.0f ms for %llu bytes written; floor %.0f ms (bytes x 10 / %ld); "
                    "%.2f x the floor\n",
                    way.what, way.baud, Median(times), static_cast<unsigned long long>(bytes), floor, kBaud,
                    Median(times) / floor);
            else
                std::printf("  %s: %.0f ms (the requests' round trips through ncpd alone)\n", way.what, Median(times));
        }
    }
    return 0;
}
