// Times installing the sample disc's largest installer onto the simulated
// handheld over a 115,200-baud link (the device paces the line as a cable
// would; the real ncpd between), beside its floor: the bytes written at that
// rate, ten bits a byte. Also the same with an unpaced line, to say what the
// requests' round trips cost apart from the line. Each run on a fresh
// device, connecting left out of the time; medians of RUNS (3) runs.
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
#include "support/simdevice/SimulatedDevice.h"

namespace fs = std::filesystem;
using namespace installing;
using namespace simdevice_test;

namespace {

constexpr long kBaud = 115200;
constexpr double kBitsPerByte = 10;  // a start bit, eight, a stop bit

struct Largest {
    fs::path file;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

Largest LargestInstaller()
{
    Largest largest;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(SAMPLE_DISC_DIR) / "Coll")) {
        if (e.path().extension() != ".sis" || (largest.bytes && e.file_size() <= largest.bytes->size()))
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        largest.file = e.path();
        largest.bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                     std::istreambuf_iterator<char>());
    }
    return largest;
}

struct Run {
    double ms = 0;
    uint64_t bytes = 0;
};

Run InstallOnce(const InstallPlan& plan, long baud)
{
    DeviceOptions options;
    if (baud > 0)
        options.WithBaud(baud);
    SimulatedDevice device(options);
    link::LinkOptions linkOptions;
    linkOptions.address.port = static_cast<uint16_t>(device.Port());
    std::unique_ptr<link::DeviceLink> deviceLink;
    if (const link::LinkStatus status = link::DeviceLink::Open(linkOptions, deviceLink); !status.ok())
        throw std::runtime_error("no link: " + status.log);
    const bench::Clock::time_point start = bench::Clock::now();
    const DeviceInstallResult result = InstallOnDevice(plan, *deviceLink);
    Run run{bench::MillisecondsSince(start), result.bytes};
    if (!result.Ok())
        throw std::runtime_error("not installed: " + result.log);
    return run;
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
    const Largest largest = LargestInstaller();
    Planned planned = PlanProgramFile("\\Coll\\" + largest.file.filename().string(), largest.bytes, {{1}, false, 'C'});
    if (!planned.plan) {
        std::fprintf(stderr, "%s\n", planned.refusal.c_str());
        return 1;
    }
    std::printf("%s, %zu bytes, %d runs each\n", largest.file.filename().c_str(), largest.bytes->size(), runs);
    for (const long baud : {kBaud, 0L}) {
        std::vector<double> times;
        uint64_t bytes = 0;
        for (int i = 0; i < runs; ++i) {
            const Run run = InstallOnce(*planned.plan, baud);
            times.push_back(run.ms);
            bytes = run.bytes;
        }
        const double floor = static_cast<double>(bytes) * kBitsPerByte / kBaud * 1000;
        if (baud > 0)
            std::printf(
                "at %ld baud: %.0f ms for %llu bytes written; floor %.0f ms (bytes x 10 / %ld); %.2f x the floor\n",
                baud, Median(times), static_cast<unsigned long long>(bytes), floor, kBaud, Median(times) / floor);
        else
            std::printf("unpaced line: %.0f ms (the requests' round trips through ncpd alone)\n", Median(times));
    }
    return 0;
}
