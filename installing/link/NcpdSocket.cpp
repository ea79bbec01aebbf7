/*
 * Carries length-prefixed messages to and from ncpd over a non-blocking TCP socket, with deadlines
 * in place of blocking calls. The address comes from the environment or the defaults, Connect
 * opens the socket, AskDeviceKind can then learn the kind of device, and OpenService ties the
 * connection to one service, after which Ask exchanges a request for its answer. Send and Receive
 * loop over partial transfers and wait in WaitFor. A timeout, a lost connection or an answer out
 * of form closes the descriptor, so later calls fail with DeviceGone until Connect is called
 * again.
 */
#include "installing/link/NcpdSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace installing::link {

namespace {

using Clock = NcpdSocket::Clock;

std::string SystemError(int error)
{
    // This relies on the GNU strerror_r, which returns the text and may leave `buffer` unused, so
    // the returned pointer is what counts.
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

bool ParsePort(const std::string& text, uint16_t& port)
{
    // Five digits cannot overflow `value`: the most they make is 99999, which the range check
    // below refuses. Signs and spaces fail the digit test.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool NumericHost(const std::string& host)
{
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

// Milliseconds left to the deadline, at least 0, for poll.
int Remaining(Clock::time_point deadline)
{
    // A negative time would make poll wait without end, so a passed deadline becomes 0, with which
    // poll looks once and returns.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > 1'000'000 ? 1'000'000 : static_cast<int>(left);
}

// Waits until the socket is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    while (true) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, Remaining(deadline));
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        // A signal only restarts the wait, with the time left worked out afresh, so interruptions
        // do not stretch the deadline.
        if (errno != EINTR)
            return true;  // the read or write that follows says what is wrong
    }
}

// Quotes the start of an answer for the log: the bytes 'O', 'k', 0 become "Ok\x00". Bytes outside
// printable ASCII are escaped and only the first 40 are shown, which keeps binary answers short
// and readable.
std::string Printable(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < 40; ++i) {
        const uint8_t b = bytes[i];
        if (b >= 0x20 && b < 0x7f) {
            text += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            text += hex;
        }
    }
    return "\"" + text + (bytes.size() > 40 ? "...\"" : "\"");
}

std::vector<uint8_t> Terminated(const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// Compares a prefix only, so a NUL or more text after it makes no difference; the length test
// keeps memcmp within short and empty answers.
bool StartsWith(const std::vector<uint8_t>& bytes, const char* text)
{
    const std::size_t n = std::strlen(text);
    return bytes.size() >= n && std::memcmp(bytes.data(), text, n) == 0;
}

}  // namespace

std::string NcpdAddress::Text() const
{
    // An IPv6 address has colons of its own, so brackets set it off from the port.
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<NcpdAddress> ParseNcpdAddress(const std::string& text)
{
    NcpdAddress address;
    std::string host;
    // With no colon the whole text is the port and `host` stays empty, which keeps the default
    // 127.0.0.1.
    std::string port = text;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find("]:");
        if (close == std::string::npos)
            return std::nullopt;
        // For "[::1]:7501" `close` is 4, so the host is "::1" and the port text starts at 6.
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        in6_addr v6{};
        if (inet_pton(AF_INET6, host.c_str(), &v6) != 1)
            return std::nullopt;
    } else if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
        // An IPv6 address without brackets is refused: "::1:7501" is cut at its first colon, which
        // leaves an empty host.
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host != "localhost" && !NumericHost(host))
            return std::nullopt;
    }
    if (!ParsePort(port, address.port))
        return std::nullopt;
    if (!host.empty())
        address.host = host == "localhost" ? "127.0.0.1" : host;
    return address;
}

AddressChoice NcpdAddressFromEnvironment()
{
    AddressChoice choice;
    if (const char* given = std::getenv(kNcpdAddressVariable); given && *given) {
        if (const std::optional<NcpdAddress> address = ParseNcpdAddress(given)) {
            choice.address = *address;
            return choice;
        }
        // A malformed value is not fatal: the complaint travels with the choice and the lookup
        // below still runs.
        choice.problem = std::string(kNcpdAddressVariable) + "=\"" + given +
                         "\" is not PORT, ADDRESS:PORT or [ADDRESS]:PORT with a numeric address; using the default";
    }
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    // s_port is in network byte order. Where the lookup fails or finds no entry, the address keeps
    // kNcpdPort.
    if (getservbyname_r("psion", "tcp", &entry, buffer, sizeof buffer, &found) == 0 && found)
        choice.address.port = ntohs(static_cast<uint16_t>(found->s_port));
    return choice;
}

NcpdSocket::~NcpdSocket()
{
    Close();
}

NcpdSocket::NcpdSocket(NcpdSocket&& other) noexcept : fd_(other.fd_), address_(std::move(other.address_))
{
    // The moved-from socket must give up the descriptor, or its destructor would close the one now
    // owned here.
    other.fd_ = -1;
}

NcpdSocket& NcpdSocket::operator=(NcpdSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        address_ = std::move(other.address_);
        other.fd_ = -1;
    }
    return *this;
}

void NcpdSocket::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a second Close do nothing. address_ stays as it was, since callers still name it in
    // messages after closing.
    fd_ = -1;
}

LinkStatus NcpdSocket::Connect(const NcpdAddress& address, std::chrono::milliseconds timeout)
{
    Close();
    address_ = address;
    const Clock::time_point deadline = Clock::now() + timeout;
    // sockaddr_storage is large enough for either family; `v4` and `v6` view the same bytes, and
    // the port and family are set only through the one whose address parses.
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address.host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(address.port);
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address.host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(address.port);
        length = sizeof *v6;
    } else {
        return LinkFailure(Failure::NoNcpd, "not a numeric address: " + address.host);
    }
    fd_ = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0)
        return LinkFailure(Failure::NoNcpd, "socket: " + SystemError(errno));
    int error = 0;
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            if (!WaitFor(fd_, POLLOUT, deadline)) {
                Close();
                return LinkFailure(Failure::NoNcpd, "no answer from " + address.Text() + " within " +
                                                        std::to_string(timeout.count()) + " ms");
            }
            // Writable means only that the attempt has ended. SO_ERROR tells how: 0 for connected,
            // else the error, such as ECONNREFUSED.
            socklen_t size = sizeof error;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        Close();
        return LinkFailure(Failure::NoNcpd, "cannot connect to ncpd at " + address.Text() + ": " + SystemError(error));
    }
    return Ok();
}

LinkStatus NcpdSocket::Send(const std::vector<uint8_t>& message, Clock::time_point deadline)
{
    if (fd_ < 0)
        return LinkFailure(Failure::DeviceGone, "the connection to ncpd is closed");
    // Refused before a byte goes out, so the stream stays in step and the connection stays open.
    if (message.size() > kMaxClientMessage)
        return LinkFailure(Failure::Local,
                           "a message of " + std::to_string(message.size()) + " bytes, more than ncpd takes");
    std::vector<uint8_t> framed(4 + message.size());
    const auto size = static_cast<uint32_t>(message.size());
    // The length goes first, high byte first, and does not count itself: the 9 bytes of "NCP$INFO"
    // with its NUL follow 00 00 00 09.
    framed[0] = static_cast<uint8_t>(size >> 24);
    framed[1] = static_cast<uint8_t>(size >> 16);
    framed[2] = static_cast<uint8_t>(size >> 8);
    framed[3] = static_cast<uint8_t>(size);
    std::copy(message.begin(), message.end(), framed.begin() + 4);
    std::size_t sent = 0;
    while (sent < framed.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t n = ::send(fd_, framed.data() + sent, framed.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd_, POLLOUT, deadline)) {
                // Part of the frame may already be out, and ncpd would take the next message for
                // the rest of it, so the connection cannot be kept.
                Close();
                return LinkFailure(Failure::TimedOut, "ncpd took no more of a request in time");
            }
            continue;
        }
        const int error = n < 0 ? errno : EPIPE;
        Close();
        return LinkFailure(Failure::DeviceGone, "ncpd closed the connection: " + SystemError(error));
    }
    return Ok();
}

LinkStatus NcpdSocket::Receive(std::vector<uint8_t>& message, Clock::time_point deadline)
{
    message.clear();
    if (fd_ < 0)
        return LinkFailure(Failure::DeviceGone, "the connection to ncpd is closed");
    uint8_t header[4];
    std::size_t wanted = sizeof header;
    std::size_t got = 0;
    bool inHeader = true;
    while (true) {
        uint8_t* into = inHeader ? header + got : message.data() + got;
        // Tested before recv so that an empty message completes: asking recv for 0 bytes would
        // return 0, which below means a closed connection.
        if (got == wanted) {
            if (!inHeader)
                return Ok();
            const uint32_t size = static_cast<uint32_t>(header[0]) << 24 | static_cast<uint32_t>(header[1]) << 16 |
                                  static_cast<uint32_t>(header[2]) << 8 | header[3];
            // Checked before the buffer grows, so a peer speaking another protocol causes no huge
            // allocation: "HTTP" read as a length is 1213486160.
            if (size > kMaxNcpdMessage) {
                Close();
                return LinkFailure(Failure::NotNcpd, "a message of " + std::to_string(size) + " bytes announced");
            }
            inHeader = false;
            message.resize(size);
            wanted = size;
            got = 0;
            continue;
        }
        const ssize_t n = ::recv(fd_, into, wanted - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd_, POLLIN, deadline)) {
                // The answer may still come; the connection cannot be trusted after this.
                Close();
                return LinkFailure(Failure::TimedOut, "no answer in time");
            }
            continue;
        }
        // The text is made before Close, because closing may change errno.
        const std::string why = n == 0 ? "ncpd closed the connection" : "ncpd connection: " + SystemError(errno);
        Close();
        return LinkFailure(Failure::DeviceGone, why);
    }
}

LinkStatus NcpdSocket::Ask(const std::vector<uint8_t>& request, std::vector<uint8_t>& answer,
                           std::chrono::milliseconds timeout)
{
    // One deadline covers both halves: with a timeout of 5 s, a Send that takes 2 s leaves Receive
    // 3 s.
    const Clock::time_point deadline = Clock::now() + timeout;
    LinkStatus status = Send(request, deadline);
    if (status.ok())
        status = Receive(answer, deadline);
    return status;
}

LinkStatus AskDeviceKind(NcpdSocket& socket, std::chrono::milliseconds timeout, DeviceKind& kind)
{
    std::vector<uint8_t> answer;
    LinkStatus status = socket.Ask(Terminated("NCP$INFO"), answer, timeout);
    // A connection lost during this first question is reported as a missing device, not as one
    // that went away.
    if (status.failure == Failure::DeviceGone)
        return LinkFailure(Failure::NoDevice, "ncpd at " + socket.Address().Text() + " closed the connection at once");
    if (!status.ok())
        return status;
    // `kind` is written only on a recognised answer, and the socket then stays open, ready for
    // OpenService.
    if (StartsWith(answer, "Series 5")) {
        kind = DeviceKind::Epoc;
        return Ok();
    }
    if (StartsWith(answer, "Series 3")) {
        kind = DeviceKind::Sibo;
        return Ok();
    }
    socket.Close();
    if (StartsWith(answer, "No Psion"))
        return LinkFailure(Failure::NoDevice, "ncpd at " + socket.Address().Text() + " has no device on its link");
    return LinkFailure(Failure::NotNcpd, "NCP$INFO at " + socket.Address().Text() + " answered " + Printable(answer));
}

LinkStatus OpenService(NcpdSocket& socket, const std::string& name, std::chrono::milliseconds timeout)
{
    std::vector<uint8_t> answer;
    const LinkStatus status = socket.Ask(Terminated(name), answer, timeout);
    if (!status.ok())
        return status;
    if (StartsWith(answer, "Ok"))
        return Ok();
    // Without "Ok" no service stands behind this connection, so it is closed and another try needs
    // a new Connect.
    socket.Close();
    if (StartsWith(answer, "NAK"))
        return LinkFailure(Failure::Refused, "ncpd could not connect to the device's " + name);
    return LinkFailure(Failure::NotNcpd, name + " answered " + Printable(answer));
}

}  // namespace installing::link
