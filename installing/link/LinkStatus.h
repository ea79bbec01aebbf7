#pragma once

#include <cstdint>
#include <string>

#include "installing/link/Failures.h"

// How a call over the link to the handheld ended: what failed, the device's
// own error number where the device answered, a short Russian reason for
// the window (DeviceTexts) and the English one for the log.
namespace installing::link {

struct LinkStatus {
    Failure failure = Failure::None;
    DeviceError error = DeviceError::None;
    int32_t code = 0;  // the device's own number (EPOC's or SIBO's), 0 when it gave none
    std::string user;  // Russian, UTF-8: a short reason ("на диске устройства нет места")
    std::string log;   // English: what was asked and what came back

    bool ok() const { return failure == Failure::None; }
    // The link itself failed (as opposed to the device refusing a request):
    // nothing more can be asked over this connection.
    bool LinkLost() const
    {
        return failure == Failure::DeviceGone || failure == Failure::TimedOut || failure == Failure::NotNcpd ||
               failure == Failure::NoDevice || failure == Failure::NoNcpd;
    }
};

LinkStatus Ok();
// A failure of the link or of ncpd, with its Russian text from DeviceTexts.
LinkStatus LinkFailure(Failure failure, const std::string& log);
// The device's answer `code` to `request` (English, naming the path) in the
// numbering of `kind`; Ok() for 0.
LinkStatus DeviceAnswer(DeviceKind kind, int32_t code, const std::string& request);

// A device error number in the numbering of `kind`, and its English name.
DeviceError ErrorOf(DeviceKind kind, int32_t code);
std::string EnglishName(DeviceKind kind, int32_t code);

}  // namespace installing::link
