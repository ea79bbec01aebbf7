#pragma once

// The two kinds of handheld on the link, and what can go wrong over it, as
// the install decides on it.
namespace installing::link {

enum class DeviceKind { Epoc, Sibo };

enum class Failure {
    None,
    NoNcpd,      // nothing listens where ncpd should (connection refused, or no answer to connecting)
    NoDevice,    // ncpd runs, but no handheld is on its link
    DeviceGone,  // ncpd dropped the connection during a call: the link failed
    TimedOut,    // no answer within the call's time
    NotNcpd,     // what answers does not speak ncpd's protocol as known here
    Refused,     // ncpd could not reach the device's service
    Device,      // the device answered with an error (DeviceError, code)
    Cancelled,   // the caller's cancel flag was raised
    Local,       // refused before anything was asked (a name the device cannot spell)
};

// A device error as the install decides on it; both machines' numbers map here.
enum class DeviceError {
    None,
    NotFound,        // no such file
    PathNotFound,    // no such folder on the way
    Exists,          // already there
    AccessDenied,    // read-only file, or (EPOC) a write-protected medium
    WriteProtected,  // (SIBO) the medium is write-protected
    DiskFull,
    BadName,
    InUse,
    NotReady,  // no such drive, or no medium in it
    EndOfFile,
    NotSupported,
    Other,
};

}  // namespace installing::link
