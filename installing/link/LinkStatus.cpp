/*
 * Makes the LinkStatus values the link code returns, each with a Russian text for the user and an
 * English line for the log. Failures of the connection itself go through LinkFailure; numbers sent
 * by a device go through DeviceAnswer, which maps them to a DeviceError to decide on and to an
 * English name to log. The two machines number their errors differently, so the DeviceKind must go
 * with each code.
 */
#include "installing/link/LinkStatus.h"

#include <array>
#include <string_view>

#include "installing/link/DeviceTexts.h"

namespace installing::link {

namespace {

// EPOC's numbers run from -1 down to -43.
constexpr std::array<std::string_view, 43> kEpocNames = {
    "not found",
    "general error",
    "cancelled",
    "out of memory",
    "not supported",
    "bad argument",
    "loss of precision",
    "bad handle",
    "overflow",
    "underflow",
    "already exists",
    "path not found",
    "died",
    "in use",
    "server terminated",
    "server busy",
    "not completed",
    "not ready",
    "unknown media",
    "corrupt",
    "access denied",
    "locked",
    "write error",
    "dismounted",
    "end of file",
    "disk full",
    "bad driver",
    "bad name",
    "line failure",
    "framing error",
    "overrun",
    "parity error",
    "timed out",
    "could not connect",
    "could not disconnect",
    "disconnected",
    "bad entry point",
    "bad descriptor",
    "aborted",
    "too big",
    "divide by zero",
    "bad power",
    "folder full",
};

// The numbers have gaps, hence a switch and not a table as for EPOC. A number without a name gives
// an empty view, which EnglishName turns into "error".
std::string_view SiboName(int32_t code)
{
    switch (code) {
    case -1: return "general failure";
    case -2: return "bad argument";
    case -3: return "system error";
    case -4: return "not supported";
    case -5: return "underflow";
    case -6: return "overflow";
    case -7: return "out of range";
    case -8: return "divide by zero";
    case -9: return "in use";
    case -10: return "out of memory";
    case -14: return "already open";
    case -15: return "not open";
    case -18: return "device error";
    case -19: return "no file system";
    case -20: return "not ready";
    case -32: return "already exists";
    case -33: return "not found";
    case -34: return "write error";
    case -35: return "read error";
    case -36: return "end of file";
    case -37: return "disk full";
    case -38: return "bad name";
    case -39: return "access denied";
    case -40: return "locked";
    case -41: return "no such device";
    case -42: return "no such folder";
    case -44: return "read-only";
    case -45: return "invalid operation";
    case -48: return "cancelled";
    case -50: return "disconnected";
    case -53: return "line failure";
    case -62: return "not ready";
    case -63: return "unknown media";
    case -64: return "folder full";
    case -65: return "write-protected";
    case -66: return "corrupt";
    case -67: return "aborted";
    default: return "";
    }
}

// Folds errors that call for the same decision: "in use" and "locked" both become InUse, and "disk
// full" and "folder full" both become DiskFull. The exact number is not lost, as DeviceAnswer
// keeps it in the status and the log.
DeviceError EpocError(int32_t code)
{
    switch (code) {
    case 0: return DeviceError::None;
    case -1: return DeviceError::NotFound;
    case -5: return DeviceError::NotSupported;
    case -11: return DeviceError::Exists;
    case -12: return DeviceError::PathNotFound;
    case -14:
    case -22: return DeviceError::InUse;
    case -18:
    case -19:
    case -24: return DeviceError::NotReady;
    case -21: return DeviceError::AccessDenied;
    case -25: return DeviceError::EndOfFile;
    case -26:
    case -43: return DeviceError::DiskFull;
    case -28: return DeviceError::BadName;
    default: return DeviceError::Other;
    }
}

// The same number can mean another thing here than on EPOC: -1 is "not found" there but a general
// failure on SIBO, which falls to Other.
DeviceError SiboError(int32_t code)
{
    switch (code) {
    case 0: return DeviceError::None;
    case -4: return DeviceError::NotSupported;
    case -9:
    case -40: return DeviceError::InUse;
    case -32: return DeviceError::Exists;
    case -33: return DeviceError::NotFound;
    case -36: return DeviceError::EndOfFile;
    case -37:
    case -64: return DeviceError::DiskFull;
    case -38: return DeviceError::BadName;
    case -39:
    case -44: return DeviceError::AccessDenied;
    case -42: return DeviceError::PathNotFound;
    case -20:
    case -41:
    case -62:
    case -63: return DeviceError::NotReady;
    case -65: return DeviceError::WriteProtected;
    default: return DeviceError::Other;
    }
}

}  // namespace

LinkStatus Ok()
{
    return {};
}

// Sets no device error or code, since no device answered with one; only `failure` tells what went
// wrong.
LinkStatus LinkFailure(Failure failure, const std::string& log)
{
    LinkStatus status;
    status.failure = failure;
    status.user = FailureText(failure);
    status.log = log;
    return status;
}

DeviceError ErrorOf(DeviceKind kind, int32_t code)
{
    return kind == DeviceKind::Epoc ? EpocError(code) : SiboError(code);
}

std::string EnglishName(DeviceKind kind, int32_t code)
{
    std::string_view name;
    // Entry 0 is for -1 and entry 42 for -43, hence the index -code - 1. The range is checked
    // before negating, so 0, positive numbers and those below -43 never reach the table.
    if (kind == DeviceKind::Epoc && code < 0 && code >= -static_cast<int32_t>(kEpocNames.size()))
        name = kEpocNames[static_cast<std::size_t>(-code - 1)];
    else if (kind == DeviceKind::Sibo)
        name = SiboName(code);
    return name.empty() ? "error" : std::string(name);
}

// Zero is the only success; a positive code is a failure too and maps to Other. For EPOC code -1
// on a delete the log reads like "DELETE C:\a.txt: not found (EPOC error -1)", while the user gets
// the text of NotFound.
LinkStatus DeviceAnswer(DeviceKind kind, int32_t code, const std::string& request)
{
    if (code == 0)
        return Ok();
    LinkStatus status;
    status.failure = Failure::Device;
    status.error = ErrorOf(kind, code);
    status.code = code;
    status.user = DeviceErrorText(status.error, code);
    status.log = request + ": " + EnglishName(kind, code) + " (" + (kind == DeviceKind::Epoc ? "EPOC" : "SIBO") +
                 " error " + std::to_string(code) + ")";
    return status;
}

}  // namespace installing::link
