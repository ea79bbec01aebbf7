#include "installing/LinkedDevice.h"

#include <utility>

#include "base/Cp1251.h"
#include "installing/link/DeviceTexts.h"

namespace installing {

namespace {

using link::DeviceKind;

constexpr int kNotInstalling = -1;

int KindNumber(DeviceKind kind)
{
    return kind == DeviceKind::Epoc ? 0 : 1;
}

// The status's reason as the user reads it: its own, else its failure's.
std::string Reason(const link::LinkStatus& status)
{
    return status.user.empty() ? link::FailureText(status.failure) : status.user;
}

}  // namespace

LinkedDevice::LinkedDevice(link::LinkOptions options) : options_(std::move(options)) {}

const link::LinkOptions& LinkedDevice::Options()
{
    std::call_once(known_, [this] {
        if (!options_)
            options_ = link::DefaultLinkOptions();
    });
    return *options_;
}

link::ProbeResult LinkedDevice::Probe()
{
    const int kind = installingKind_.load();
    if (kind != kNotInstalling) {
        const DeviceKind installing = kind == 0 ? DeviceKind::Epoc : DeviceKind::Sibo;
        return {installing == DeviceKind::Epoc ? link::ProbeAnswer::Epoc : link::ProbeAnswer::Sibo,
                link::DeviceAnswersLine(installing, ""), "an install is writing to the device"};
    }
    return link::Probe(Options());
}

link::LinkStatus LinkedDevice::Opened(std::unique_ptr<link::DeviceLink>& device)
{
    return link::DeviceLink::Open(Options(), device);
}

DeviceSurvey LinkedDevice::Survey()
{
    DeviceSurvey survey;
    const std::unique_lock<std::mutex> talking(talking_, std::try_to_lock);
    if (!talking.owns_lock()) {
        survey.error = link::BusyText();
        survey.log = "an install is writing to the device";
        return survey;
    }
    std::unique_ptr<link::DeviceLink> device;
    link::LinkStatus status = Opened(device);
    if (status.ok())
        status = device->Machine(survey.machine);
    std::vector<link::DriveInfo> drives;
    if (status.ok())
        status = device->Drives(drives);
    if (!status.ok()) {
        survey.error = link::NoAnswerText(Reason(status));
        survey.log = status.log;
        return survey;
    }
    // A slot without its card is no place to choose.
    for (const link::DriveInfo& drive : drives)
        if (drive.media != link::Media::NotPresent)
            survey.drives.push_back(drive);
    survey.log = "the device has " + std::to_string(survey.drives.size()) + " drives with a medium";
    return survey;
}

DeviceInstallResult LinkedDevice::Install(const InstallPlan& plan, const DeviceInstallOptions& options)
{
    DeviceInstallResult result;  // refused, unless the install's own
    const std::unique_lock<std::mutex> talking(talking_, std::try_to_lock);
    if (!talking.owns_lock()) {
        result.message = link::BusyText();
        result.log = "another install is writing to the device";
        return result;
    }
    std::unique_ptr<link::DeviceLink> device;
    if (const link::LinkStatus status = Opened(device); !status.ok()) {
        result.message = link::NoAnswerText(Reason(status));
        result.log = status.log;
        result.status = status;
        return result;
    }
    // Noted for the probe while it writes, whatever way the install ends.
    struct Installing {
        std::atomic<int>& kind;
        ~Installing() { kind = kNotInstalling; }
    } installing{installingKind_};
    installingKind_ = KindNumber(device->Kind());
    return InstallOnDevice(plan, *device, options);
}

std::string DriveShownName(const link::DriveInfo& drive)
{
    std::string name = link::MediaText(drive.media);
    if (!drive.volume.empty())
        name += (name.empty() ? "«" : " «") + base::Cp1251ToUtf8(drive.volume) + "»";
    return name;
}

}  // namespace installing
