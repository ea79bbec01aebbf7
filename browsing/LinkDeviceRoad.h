#pragma once

#include "browsing/DeviceRoad.h"
#include "installing/LinkedDevice.h"

// The device road over the shell's own client to ncpd: the probe's answer
// and line, the device's kind, language and drives, and the install's
// outcome, as installing::LinkedDevice gives them, in the seam's words.
namespace browsing {

class LinkDeviceRoad : public DeviceRoad {
public:
    // ncpd where the environment says (DISCSHELL_NCPD_PORT, else
    // /etc/services' psion, else 127.0.0.1:7501).
    LinkDeviceRoad() = default;
    explicit LinkDeviceRoad(const installing::link::LinkOptions& options) : device_(options) {}

    DeviceProbe Probe() override;
    DeviceFacts Facts() override;
    DeviceResult Install(const installing::InstallPlan& plan,
                         const std::function<void(const DeviceProgress&)>& progress, const std::atomic<bool>& cancel,
                         bool withoutRequisites) override;

private:
    installing::LinkedDevice device_;
};

}  // namespace browsing
