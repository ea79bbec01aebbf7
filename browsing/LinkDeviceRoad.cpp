#include "browsing/LinkDeviceRoad.h"

namespace browsing {

namespace {

namespace link = installing::link;

DeviceAnswer AnswerOf(link::ProbeAnswer answer)
{
    switch (answer) {
    case link::ProbeAnswer::NoNcpd: return DeviceAnswer::NoNcpd;
    case link::ProbeAnswer::NotNcpd: return DeviceAnswer::NotNcpd;
    case link::ProbeAnswer::NoDevice: return DeviceAnswer::NoDevice;
    case link::ProbeAnswer::Epoc: return DeviceAnswer::Epoc;
    case link::ProbeAnswer::Sibo: return DeviceAnswer::Sibo;
    }
    return DeviceAnswer::NoDevice;
}

DeviceOutcome OutcomeOf(installing::DeviceInstallOutcome outcome)
{
    switch (outcome) {
    case installing::DeviceInstallOutcome::Installed: return DeviceOutcome::Installed;
    case installing::DeviceInstallOutcome::Refused: return DeviceOutcome::Refused;
    case installing::DeviceInstallOutcome::Failed: return DeviceOutcome::Failed;
    case installing::DeviceInstallOutcome::Cancelled: return DeviceOutcome::Cancelled;
    }
    return DeviceOutcome::Failed;
}

}  // namespace

DeviceProbe LinkDeviceRoad::Probe()
{
    const link::ProbeResult probe = device_.Probe();
    return {AnswerOf(probe.answer), probe.line};
}

DeviceFacts LinkDeviceRoad::Facts()
{
    const installing::DeviceSurvey survey = device_.Survey();
    DeviceFacts facts;
    facts.error = survey.error;
    if (!facts.error.empty())
        return facts;
    facts.sibo = survey.machine.kind == link::DeviceKind::Sibo;
    facts.language = survey.machine.language;
    for (const link::DriveInfo& drive : survey.drives)
        facts.drives.push_back(
            {drive.letter, drive.size, drive.free, drive.Writable(), installing::DriveShownName(drive)});
    return facts;
}

DeviceResult LinkDeviceRoad::Install(const installing::InstallPlan& plan,
                                     const std::function<void(const DeviceProgress&)>& progress,
                                     const std::atomic<bool>& cancel, bool withoutRequisites)
{
    installing::DeviceInstallOptions options;
    options.cancel = &cancel;
    options.ignoreMissingRequisites = withoutRequisites;
    if (progress)
        options.progress = [&progress](const installing::InstallProgress& now) {
            progress({now.done, now.total, now.file});
        };
    const installing::DeviceInstallResult result = device_.Install(plan, options);
    // What was left the window lists itself, below the message.
    const std::string& message = result.leftOnDevice.empty() ? result.message : result.whatFailed;
    return {OutcomeOf(result.outcome), message, result.leftOnDevice, result.missingRequisites};
}

}  // namespace browsing
