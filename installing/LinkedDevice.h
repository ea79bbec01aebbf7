#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "installing/DeviceInstall.h"
#include "installing/InstallPlan.h"
#include "installing/link/DeviceLink.h"

// The handheld on ncpd's link as Install's road onto it asks of it: whether
// a device answers, what it is, and a plan written onto it, each over a
// connection of its own, opened for the call and closed after it.
//
// One conversation with the device at a time: ncpd 1.0.13 mixes up the
// answers of a SIBO machine between connections that overlap
// (link/DeviceLink.cpp, Answered), so a survey or an install asked while
// another runs is refused with a text that says so, and the probe, asked
// for a box while an install runs, answers from that install without a
// connection of its own (the device is there: it is being written to).
namespace installing {

struct DeviceSurvey {
    // Russian, UTF-8: why the device could not be asked; empty when it answered.
    std::string error;
    std::string log;  // English
    link::MachineInfo machine;
    // Every drive the device lists with a medium in it, in its order.
    std::vector<link::DriveInfo> drives;
};

class LinkedDevice {
public:
    // The address from the environment (link::DefaultLinkOptions), looked
    // up at the first call, away from the window's start.
    LinkedDevice() = default;
    explicit LinkedDevice(link::LinkOptions options);

    const link::LinkOptions& Options();

    link::ProbeResult Probe();
    DeviceSurvey Survey();
    DeviceInstallResult Install(const InstallPlan& plan, const DeviceInstallOptions& options);

private:
    // The link opened for one call, or why not (Russian, and the log).
    link::LinkStatus Opened(std::unique_ptr<link::DeviceLink>& device);

    std::once_flag known_;
    std::optional<link::LinkOptions> options_;
    std::mutex talking_;  // held while a survey or an install speaks to the device
    // The kind of the device an install is writing to, while one is.
    std::atomic<int> installingKind_{-1};
};

// A drive as the user reads it (UTF-8): its medium, and its volume's name
// where the device gives one ("карта памяти «Work»").
std::string DriveShownName(const link::DriveInfo& drive);

}  // namespace installing
