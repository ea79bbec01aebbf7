#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installing/link/LinkStatus.h"

// The connection to ncpd, the daemon of Debian's plptools that keeps the
// serial link to the handheld: a TCP connection on which every message, both
// ways, is a 32-bit big-endian length and that many bytes. A new connection
// first talks to ncpd itself ("NCP$INFO" tells the device's kind), then names
// the device's service it wants ("SYS$RFSV", "SYS$RPCS"), and from then on
// each message is a request to that service or its answer.
namespace installing::link {

// ncpd's own port when nothing else is said (its built-in default).
inline constexpr uint16_t kNcpdPort = 7501;
// Where to find ncpd instead: "PORT", "HOST:PORT" or "[IPv6]:PORT".
inline constexpr const char* kNcpdAddressVariable = "DISCSHELL_NCPD_PORT";
// The largest message taken from ncpd; its answers are a few kilobytes.
inline constexpr std::size_t kMaxNcpdMessage = std::size_t{1} << 20;
// The largest message ncpd takes from a client (it drops the client past it).
inline constexpr std::size_t kMaxClientMessage = 16384;

struct NcpdAddress {
    std::string host = "127.0.0.1";  // a numeric IPv4 or IPv6 address, or "localhost"
    uint16_t port = kNcpdPort;

    std::string Text() const;  // "127.0.0.1:7501", "[::1]:7501"
};

// "7501", "127.0.0.1:7501", "localhost:7501", "[::1]:7501"; nothing for any
// other text (a host name would need a name lookup, which has no time limit).
std::optional<NcpdAddress> ParseNcpdAddress(const std::string& text);

struct AddressChoice {
    NcpdAddress address;
    std::string problem;  // English: a malformed DISCSHELL_NCPD_PORT, which was not taken
};

// DISCSHELL_NCPD_PORT when it is set and well-formed; else the port
// /etc/services names "psion" (ncpd's own default when it is there) on
// 127.0.0.1; else 127.0.0.1:7501.
AddressChoice NcpdAddressFromEnvironment();

class NcpdSocket {
public:
    using Clock = std::chrono::steady_clock;

    NcpdSocket() = default;
    ~NcpdSocket();
    NcpdSocket(NcpdSocket&& other) noexcept;
    NcpdSocket& operator=(NcpdSocket&& other) noexcept;
    NcpdSocket(const NcpdSocket&) = delete;
    NcpdSocket& operator=(const NcpdSocket&) = delete;

    // Connection refused, or none within `timeout`: Failure::NoNcpd.
    LinkStatus Connect(const NcpdAddress& address, std::chrono::milliseconds timeout);
    LinkStatus Send(const std::vector<uint8_t>& message, Clock::time_point deadline);
    // The connection closed: Failure::DeviceGone (ncpd drops its clients
    // when the link fails); nothing by the deadline: Failure::TimedOut.
    LinkStatus Receive(std::vector<uint8_t>& message, Clock::time_point deadline);
    // One message out and the next one back, within `timeout` in all.
    LinkStatus Ask(const std::vector<uint8_t>& request, std::vector<uint8_t>& answer,
                   std::chrono::milliseconds timeout);

    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    const NcpdAddress& Address() const { return address_; }

private:
    int fd_ = -1;
    NcpdAddress address_;
};

// NCP$INFO: the kind of the device on ncpd's link; Failure::NoDevice when
// ncpd has none.
LinkStatus AskDeviceKind(NcpdSocket& socket, std::chrono::milliseconds timeout, DeviceKind& kind);
// Names the device's service this connection is for ("SYS$RFSV"); after it
// every message goes to that service. Failure::Refused when ncpd cannot
// reach it.
LinkStatus OpenService(NcpdSocket& socket, const std::string& name, std::chrono::milliseconds timeout);

}  // namespace installing::link
