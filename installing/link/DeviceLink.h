#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installing/link/DeviceFacts.h"
#include "installing/link/LinkStatus.h"
#include "installing/link/NcpdSocket.h"

// The shell's own client to ncpd: what installing onto a handheld asks of
// it over the serial link, through the device's file service (EPOC's or
// SIBO's, told by ncpd) and its remote-command service. Every call is
// bounded in time; a device that goes away gives Failure::DeviceGone
// (ncpd drops its clients some five seconds after the link fails) or
// Failure::TimedOut, never a hang. Device paths are the device's bytes:
// "C:\System\Apps\Foo\Foo.app" in Windows-1251 (DeviceInstall encodes them).
// One link is used from one thread at a time; only the cancel flag of a
// write may be raised from another.
namespace installing::link {

struct LinkOptions {
    NcpdAddress address;
    // Connecting, and ncpd's own answers (the device's kind, a service opened).
    std::chrono::milliseconds connectTimeout{2000};
    // Each request to the device: a piece of a file at the slowest rate and
    // one retransmission of ncpd's (nine seconds at 115,200 baud) fit in it.
    std::chrono::milliseconds requestTimeout{20000};
};

// The options with the address from the environment (NcpdAddressFromEnvironment).
LinkOptions DefaultLinkOptions();

class FileService;

class DeviceLink {
public:
    // Connects to ncpd, asks the device's kind and opens its file service.
    static LinkStatus Open(const LinkOptions& options, std::unique_ptr<DeviceLink>& link);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    DeviceKind Kind() const { return kind_; }
    const LinkOptions& Options() const { return options_; }
    // The connection is gone (the device went away, or a call timed out):
    // a new link is needed.
    bool Lost() const;

    // EPOC: opens the remote-command service on first use. SIBO: as asked
    // when the link opened, since ncpd 1.0.13 cannot keep two connections to
    // a SIBO machine apart (DeviceLink.cpp, Answered).
    LinkStatus Machine(MachineInfo& info);
    // Every drive the device lists, with its media, room and protection; a
    // drive listed but without a medium comes as Media::NotPresent.
    LinkStatus Drives(std::vector<DriveInfo>& drives);
    LinkStatus Drive(char letter, DriveInfo& info);

    // "C:\System\Apps\Foo" with every folder above it; one there already is fine.
    LinkStatus MakeFolder(const std::string& path);
    // The file's bytes in pieces (2000 bytes on EPOC, 852 on SIBO, as the
    // machines take them), `progress` told the bytes done after each; a
    // raised `cancel` stops before the next piece with Failure::Cancelled,
    // leaving the part written (the caller removes it).
    LinkStatus WriteFile(const std::string& path, const uint8_t* data, uint64_t size, WriteMode mode,
                         const std::function<void(uint64_t done)>& progress = {},
                         const std::atomic<bool>* cancel = nullptr);
    // At most `limit` bytes from the start of the file.
    LinkStatus ReadFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes);
    LinkStatus Delete(const std::string& path);
    // An empty folder.
    LinkStatus RemoveFolder(const std::string& path);
    // A file or folder: DeviceError::NotFound or PathNotFound when it is not there.
    LinkStatus Entry(const std::string& path, DeviceEntry& entry);
    // A folder's entries ("C:\System\Install\"), its files and folders.
    LinkStatus List(const std::string& folder, std::vector<DeviceEntry>& entries);
    LinkStatus Rename(const std::string& from, const std::string& to, bool replace);

private:
    DeviceLink(const LinkOptions& options, DeviceKind kind, NcpdSocket files);

    LinkOptions options_;
    DeviceKind kind_;
    NcpdSocket filesSocket_;
    NcpdSocket commandsSocket_;
    std::unique_ptr<FileService> files_;
    std::optional<MachineInfo> machine_;  // SIBO's, asked when the link opened
};

// Whether a device answers on the link, for the Install box: connecting,
// the device's kind, its file service opened and one request answered, all
// within `bound`.
enum class ProbeAnswer {
    NoNcpd,    // nothing listens: start ncpd
    NoDevice,  // ncpd runs, no device answers: connect the cable
    NotNcpd,   // something else listens there
    Epoc,
    Sibo,
};

struct ProbeResult {
    ProbeAnswer answer = ProbeAnswer::NoNcpd;
    std::string line;  // Russian: what to start or connect, or what answers
    std::string log;   // English
};

ProbeResult Probe(const LinkOptions& options, std::chrono::milliseconds bound = std::chrono::milliseconds(2000));

}  // namespace installing::link
