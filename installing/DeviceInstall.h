#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "installing/InstallPlan.h"
#include "installing/link/DeviceLink.h"

// A plan written onto the handheld over its link: for an EPOC installer
// every file of the chosen language at its destination, the installers it
// carries, and each one's install record in C:\System\Install\ (which the
// handheld's own uninstall reads); for a SIBO program its file in its
// kind's folder. Everything is checked before the first byte is written: the
// device's kind, the names in its code page, the drives (there, writable,
// with room for the bytes), the requisites, and what is on the device at
// each place. A transfer refused, cut or failing on the way leaves the
// device as it was where the device still answers; where it does not, what
// was left there is listed.
//
// Names go to the device in Windows-1251: the disc is a Russian collection,
// and Russian handhelds often run an English machine with Cyrillic code
// pages, so the machine's language does not tell its code page.
//
// A file already at a destination: with the same bytes it is left as it
// is; one of the same program (EPOC: an install record of the installer's
// UID is on the device; SIBO: the program's own name in its folder, which
// is how SIBO knows a program) is replaced, as the handheld's installer
// replaces an upgrade's files, and only once all the new files are on the
// device (each written beside its place first, then renamed over it); any
// other is a refusal that names it.
namespace installing {

struct InstallProgress {
    uint64_t done = 0;
    uint64_t total = 0;
    std::string file;  // UTF-8: the device path being written
};

struct DeviceInstallOptions {
    std::function<void(const InstallProgress&)> progress;
    const std::atomic<bool>* cancel = nullptr;
    // Install although a requisite is not on the device (the user said so).
    bool ignoreMissingRequisites = false;
};

enum class DeviceInstallOutcome {
    Installed,
    Refused,    // before anything was written: the device is as it was
    Failed,     // on the way: what this install wrote is removed, or listed in leftOnDevice
    Cancelled,  // the same, by the cancel flag
};

struct DeviceInstallResult {
    DeviceInstallOutcome outcome = DeviceInstallOutcome::Refused;
    std::string message;                    // Russian, UTF-8, for the window
    std::string log;                        // English
    link::LinkStatus status;                // the call that failed, if one did
    std::vector<std::string> written;       // UTF-8 device paths written (replaced ones too)
    std::vector<std::string> alreadyThere;  // the same bytes were there
    // What a failed or cancelled install could not remove: files, then its
    // folders ("C:\System\Apps\Foo\"), or what may have been made before
    // the device went away.
    std::vector<std::string> leftOnDevice;
    // Failed or cancelled: the message's first sentence alone ("Не удалось
    // записать …: …", "Установка прервана."), for a window that lists
    // leftOnDevice in its own way.
    std::string whatFailed;
    // Files the handheld runs when it installs them (FILERUN); nothing runs
    // them over the link.
    std::vector<std::string> toRun;
    // Refused for requisites the device lacks, and for nothing else found
    // before: each one's name and version (UTF-8, "Fox Library 1.02"), for
    // the user to be asked whether to install all the same
    // (ignoreMissingRequisites).
    std::vector<std::string> missingRequisites;
    uint64_t bytes = 0;  // bytes written

    bool Ok() const { return outcome == DeviceInstallOutcome::Installed; }
};

DeviceInstallResult InstallOnDevice(const InstallPlan& plan, link::DeviceLink& device,
                                    const DeviceInstallOptions& options = {});

// The languages to plan an installer with for this device, best first: its
// own language when it tells it, then `others` (the user's).
std::vector<uint16_t> DeviceLanguages(const link::MachineInfo& machine, const std::vector<uint16_t>& others);

// The drives "!:" may stand for on this device: writable, with a medium, in
// the device's order.
std::vector<char> DrivesForChoice(const std::vector<link::DriveInfo>& drives);

// A destination as the device's bytes ("C:\System\Apps\Foo\Foo.app" in
// Windows-1251); empty when a name has a character Windows-1251 lacks.
std::string DeviceBytes(const DevicePath& path);

}  // namespace installing
