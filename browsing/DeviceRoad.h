#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace installing {
struct InstallPlan;
}  // namespace installing

// The handheld on its serial link, as Install's roads ask of it: whether a
// device answers, what it is, and a plan written onto it. What speaks to
// the link (the shell's client to ncpd) stands behind this; the window's
// logic knows no more of it than this.
namespace browsing {

// Whether a device answers on the link.
enum class DeviceAnswer {
    NoNcpd,    // nothing listens where ncpd should: it is not running
    NotNcpd,   // something else listens there
    NoDevice,  // ncpd runs, no device answers: the cable, or the handheld's link
    Epoc,      // an EPOC machine answers
    Sibo,      // a SIBO machine answers
};

struct DeviceProbe {
    DeviceAnswer answer = DeviceAnswer::NoNcpd;
    // Russian, UTF-8, one line for the box: what to start or connect, or
    // the device that answers.
    std::string line;

    bool Answers() const { return answer == DeviceAnswer::Epoc || answer == DeviceAnswer::Sibo; }
};

struct DeviceDrive {
    char letter = 0;
    uint64_t size = 0;
    uint64_t free = 0;
    // Files can be written there: false for a write-protected medium, ROM,
    // a drive without its medium.
    bool writable = true;
    std::string name;  // UTF-8: the medium's kind or volume as the device gives it ("RAM", "Карта памяти")
};

// What the device tells of itself once the user has chosen it.
struct DeviceFacts {
    // Empty when the device answered; else why not (Russian, UTF-8).
    std::string error;
    bool sibo = false;
    std::optional<uint16_t> language;  // its own language, in EPOC's numbering
    std::vector<DeviceDrive> drives;   // in the device's order
};

struct DeviceProgress {
    uint64_t done = 0;
    uint64_t total = 0;
    std::string file;  // UTF-8: the device path being written
};

enum class DeviceOutcome {
    Installed,
    Refused,    // before anything was written: the device is as it was
    Failed,     // on the way: what was written is removed, or listed in leftOnDevice
    Cancelled,  // the same, by the user
};

struct DeviceResult {
    DeviceOutcome outcome = DeviceOutcome::Refused;
    // Russian, UTF-8: "Установлено на устройство: …", or why not.
    std::string message;
    // What a failed or cancelled install could not remove (UTF-8 device paths).
    std::vector<std::string> leftOnDevice;
    // Refused only for requisites the device lacks: each one's name and
    // version (UTF-8), for the user to say whether to install all the same.
    std::vector<std::string> missingRequisites;
};

// Every call blocks and is made away from the window's thread, each bounded
// in time by what stands behind it. Two may be asked at once (a probe for a
// box while an install runs); what stands behind says what that gives.
class DeviceRoad {
public:
    virtual ~DeviceRoad() = default;
    // Whether a device answers, quickly: for the box and the menu.
    virtual DeviceProbe Probe() = 0;
    // Its kind, language and drives, for the choices before installing.
    virtual DeviceFacts Facts() = 0;
    // The plan written onto the device. `progress` is told on the calling
    // thread as files go; `cancel`, raised from any thread, stops the
    // install before its next piece and undoes what it wrote. A requisite
    // the device lacks refuses the install unless `withoutRequisites` (the
    // user said to install all the same).
    virtual DeviceResult Install(const installing::InstallPlan& plan,
                                 const std::function<void(const DeviceProgress&)>& progress,
                                 const std::atomic<bool>& cancel, bool withoutRequisites) = 0;
};

}  // namespace browsing
