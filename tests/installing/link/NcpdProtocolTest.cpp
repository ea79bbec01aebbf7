// The client's side of ncpd's protocol without plptools: ncpd's address,
// the device's error numbers, and a stand-in ncpd of the test's own that
// answers as ncpd does, or wrongly, or not at all.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "installing/link/DeviceLink.h"
#include "installing/link/DeviceTexts.h"

using namespace installing::link;
using namespace std::chrono_literals;

namespace {

// ---- ncpd's address ----

struct AddressCase {
    const char* text;
    std::optional<std::string> address;  // as Text() gives it; nothing: refused
};

const AddressCase kAddresses[] = {
    {"7501", "127.0.0.1:7501"},
    {"17501", "127.0.0.1:17501"},
    {"127.0.0.1:7502", "127.0.0.1:7502"},
    {"192.168.1.20:7501", "192.168.1.20:7501"},
    {"localhost:7503", "127.0.0.1:7503"},
    {"[::1]:7504", "[::1]:7504"},
    {"", std::nullopt},
    {"0", std::nullopt},
    {"65536", std::nullopt},
    {"75o1", std::nullopt},
    {"7501 ", std::nullopt},
    {"127.0.0.1:", std::nullopt},
    {":7501", std::nullopt},
    {"psion.example.org:7501", std::nullopt},  // a name would need a lookup without a time limit
    {"[::1]7501", std::nullopt},
    {"[nonsense]:7501", std::nullopt},
};

TEST(NcpdAddressTest, ReadsPortAndAddressAndRefusesTheRest)
{
    for (const AddressCase& c : kAddresses) {
        SCOPED_TRACE(c.text);
        const std::optional<NcpdAddress> address = ParseNcpdAddress(c.text);
        // Stops at a mismatch, since the next step dereferences both values; when both are empty
        // the refusal was expected and there is no text to compare.
        ASSERT_EQ(address.has_value(), c.address.has_value());
        if (address) {
            EXPECT_EQ(address->Text(), *c.address);
        }
    }
}

TEST(NcpdAddressTest, TheEnvironmentNamesItAndAMalformedOneIsSaid)
{
    // The environment belongs to the whole process, so the variable is removed again at the end.
    // The checks in between are EXPECTs, which carry on after a failure, so that the removal is
    // still reached.
    setenv(kNcpdAddressVariable, "127.0.0.1:17777", 1);
    AddressChoice choice = NcpdAddressFromEnvironment();
    EXPECT_EQ(choice.address.Text(), "127.0.0.1:17777");
    EXPECT_TRUE(choice.problem.empty());
    setenv(kNcpdAddressVariable, "somewhere:1", 1);
    choice = NcpdAddressFromEnvironment();
    // A malformed value does not stop the caller: the usual host is used and the problem quotes
    // the variable with its value. The name is spelled out here, so renaming the constant's text
    // would show.
    EXPECT_EQ(choice.address.host, "127.0.0.1");
    EXPECT_NE(choice.problem.find("DISCSHELL_NCPD_PORT=\"somewhere:1\""), std::string::npos) << choice.problem;
    unsetenv(kNcpdAddressVariable);
    EXPECT_TRUE(NcpdAddressFromEnvironment().problem.empty());
}

// ---- The device's error numbers ----

struct ErrorCase {
    DeviceKind kind;
    int32_t code;
    DeviceError error;
    // The English words go into the log, the Russian text to the user.
    const char* english;
    const char* russian;
};

// The kind belongs to the key because the machines number their errors differently: "not found" is
// -1 on EPOC and -33 on SIBO. Several numbers may share one meaning, as -26 and -43 both become
// DiskFull while the log keeps them apart. A number without a meaning of its own becomes Other,
// and the user is shown the number.
const ErrorCase kErrors[] = {
    {DeviceKind::Epoc, -26, DeviceError::DiskFull, "disk full", "на диске устройства нет места"},
    {DeviceKind::Epoc, -21, DeviceError::AccessDenied, "access denied",
     "запись запрещена: диск защищён от записи или файл только для чтения"},
    {DeviceKind::Epoc, -12, DeviceError::PathNotFound, "path not found", "нет такой папки"},
    {DeviceKind::Epoc, -1, DeviceError::NotFound, "not found", "нет такого файла"},
    {DeviceKind::Epoc, -11, DeviceError::Exists, "already exists", "такой файл уже есть"},
    {DeviceKind::Epoc, -18, DeviceError::NotReady, "not ready", "диск не готов: нет такого диска или в нём нет карты"},
    {DeviceKind::Epoc, -43, DeviceError::DiskFull, "folder full", "на диске устройства нет места"},
    {DeviceKind::Epoc, -36, DeviceError::Other, "disconnected", "ошибка устройства -36"},
    {DeviceKind::Epoc, -99, DeviceError::Other, "error", "ошибка устройства -99"},
    {DeviceKind::Sibo, -37, DeviceError::DiskFull, "disk full", "на диске устройства нет места"},
    {DeviceKind::Sibo, -65, DeviceError::WriteProtected, "write-protected", "диск защищён от записи"},
    {DeviceKind::Sibo, -42, DeviceError::PathNotFound, "no such folder", "нет такой папки"},
    {DeviceKind::Sibo, -33, DeviceError::NotFound, "not found", "нет такого файла"},
    {DeviceKind::Sibo, -32, DeviceError::Exists, "already exists", "такой файл уже есть"},
    {DeviceKind::Sibo, -38, DeviceError::BadName, "bad name", "устройство не принимает такое имя"},
    {DeviceKind::Sibo, -62, DeviceError::NotReady, "not ready", "диск не готов: нет такого диска или в нём нет карты"},
};

TEST(DeviceErrorTest, EachMachinesNumbersMapToTheirMeaningAndTexts)
{
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(std::to_string(c.code));
        // The request's text opens the log line. For the first case it reads "WRITE_FILE C:\x:
        // disk full (EPOC error -26)".
        const LinkStatus status = DeviceAnswer(c.kind, c.code, "WRITE_FILE C:\\x");
        EXPECT_EQ(status.failure, Failure::Device);
        EXPECT_EQ(status.error, c.error);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.user, c.russian);
        EXPECT_EQ(status.log, std::string("WRITE_FILE C:\\x: ") + c.english + " (" +
                                  (c.kind == DeviceKind::Epoc ? "EPOC" : "SIBO") + " error " + std::to_string(c.code) +
                                  ")");
    }
    // Zero is the device's success, not an error.
    EXPECT_TRUE(DeviceAnswer(DeviceKind::Epoc, 0, "x").ok());
}

TEST(DeviceTextsTest, SizesAreWrittenAsARussianReaderReadsThem)
{
    // The noun follows the Russian plural: 2 and 22 take one form, 12 is an exception and takes
    // another. Units step by 1024, so 1000 is still written in bytes, and 6964 / 1024 = 6.80
    // becomes "6,8" with a decimal comma.
    EXPECT_EQ(BytesText(1), "1 байт");
    EXPECT_EQ(BytesText(2), "2 байта");
    EXPECT_EQ(BytesText(12), "12 байт");
    EXPECT_EQ(BytesText(22), "22 байта");
    EXPECT_EQ(BytesText(1000), "1000 байт");
    EXPECT_EQ(BytesText(6964), "6,8 КБ");
    EXPECT_EQ(BytesText(3u << 20), "3,0 МБ");
}

// ---- A stand-in ncpd ----

std::vector<uint8_t> Bytes(const std::string& text, bool terminated = true)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The closing zero is part of the message and counts in its length: "Ok" travels as three
    // bytes.
    if (terminated)
        bytes.push_back(0);
    return bytes;
}

// Listens on a free port; each connection is handed to `serve` on a thread
// of its own, the connection's messages read and written by its helpers.
class StandInNcpd {
public:
    explicit StandInNcpd(std::function<void(StandInNcpd&, int)> serve) : serve_(std::move(serve))
    {
        // Close-on-exec keeps the listener from being inherited by a program started from the test
        // process.
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port was left at zero, so the system picks a free one at bind; getsockname then
        // writes it back into address, where port_ is taken from.
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(address.sin_port);
        // Started last, when the listener and the port are ready. This one thread both accepts and
        // serves, so connections are handled one after another: a second client waits in the queue
        // until serve_ has returned for the first.
        thread_ = std::thread([this] {
            while (true) {
                pollfd p{listener_, POLLIN, 0};
                // Wakes every 50 ms to look at stop_. Blocking in accept instead would leave the
                // destructor's join waiting for a client that never comes.
                if (poll(&p, 1, 50) <= 0) {
                    if (stop_)
                        return;
                    continue;
                }
                const int fd = accept(listener_, nullptr, nullptr);
                if (fd < 0)
                    return;
                serve_(*this, fd);
                // The connection is closed here for every handler. A handler therefore drops its
                // client simply by returning, and must not close the descriptor itself.
                close(fd);
            }
        });
    }
    ~StandInNcpd()
    {
        stop_ = true;
        thread_.join();
        close(listener_);
    }

    LinkOptions Options() const
    {
        LinkOptions options;
        options.address.port = port_;
        // Short limits, so that tests which wait for a timeout end quickly.
        options.connectTimeout = 500ms;
        options.requestTimeout = 500ms;
        return options;
    }

    // The next message, or nothing once the client has gone.
    static std::optional<std::vector<uint8_t>> Read(int fd)
    {
        // A message is a four-byte length, highest byte first, and then that many bytes: 0, 0, 0,
        // 3 comes before "Ok" and its zero.
        uint8_t header[4];
        if (!ReadAll(fd, header, 4))
            return std::nullopt;
        std::vector<uint8_t> message(
            static_cast<std::size_t>(header[0] << 24 | header[1] << 16 | header[2] << 8 | header[3]));
        // A length of zero reads nothing and gives an empty message, which is different from no
        // message at all.
        if (!ReadAll(fd, message.data(), message.size()))
            return std::nullopt;
        return message;
    }
    static void Write(int fd, const std::vector<uint8_t>& message)
    {
        // Length and content go out in one buffer with one send. MSG_NOSIGNAL matters: writing to
        // a client that has already gone would otherwise raise SIGPIPE and end the test process.
        // The result is ignored for the same reason, as a client may leave early.
        const uint32_t n = static_cast<uint32_t>(message.size());
        std::vector<uint8_t> framed = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                       static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
        framed.insert(framed.end(), message.begin(), message.end());
        (void)!send(fd, framed.data(), framed.size(), MSG_NOSIGNAL);
    }
    // ncpd's own part: the device's kind, then the service named.
    static bool Greet(int fd, const char* kind)
    {
        // False means the client left before the greeting was complete, as one that asks for the
        // kind alone does; the handler then has nothing to serve. What the client sends is not
        // examined, so any service is granted.
        if (!Read(fd))
            return false;
        Write(fd, Bytes(kind));
        if (!Read(fd))
            return false;
        Write(fd, Bytes("Ok"));
        return true;
    }
    // Holds the connection until the client closes it.
    static void Drain(int fd)
    {
        while (Read(fd)) {}
    }

private:
    static bool ReadAll(int fd, uint8_t* into, std::size_t size)
    {
        std::size_t got = 0;
        while (got < size) {
            // TCP may deliver a message in pieces, so reading goes on until the size is reached.
            // Zero, the peer's close, and a negative error both end it.
            const ssize_t n = recv(fd, into + got, size - got, 0);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::function<void(StandInNcpd&, int)> serve_;
    int listener_ = -1;
    uint16_t port_ = 0;
    // Atomic because the destructor sets it while the serving thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(NcpdProtocolTest, NcpdWithoutADeviceIsNoDevice)
{
    // The handler runs anew for each connection, so Open and Probe below both get this answer in
    // place of a device's kind.
    StandInNcpd ncpd([](StandInNcpd&, int fd) {
        StandInNcpd::Read(fd);
        StandInNcpd::Write(fd, Bytes("No Psion Connected\n"));
    });
    std::unique_ptr<DeviceLink> link;
    const LinkStatus status = DeviceLink::Open(ncpd.Options(), link);
    EXPECT_EQ(status.failure, Failure::NoDevice) << status.log;
    EXPECT_EQ(status.user, FailureText(Failure::NoDevice));
    // A failed Open leaves the caller's pointer empty.
    EXPECT_FALSE(link);
    const ProbeResult probe = Probe(ncpd.Options());
    EXPECT_EQ(probe.answer, ProbeAnswer::NoDevice);
    EXPECT_EQ(probe.line, ConnectDeviceLine());
}

TEST(NcpdProtocolTest, SomethingElseOnThePortIsNotNcpd)
{
    StandInNcpd server([](StandInNcpd&, int fd) {
        // Sent without a length in front, so the client finds "HTTP" where the length should be:
        // 0x48545450, over 1.2 billion bytes, which cannot be a message of ncpd's. The array's
        // closing zero is left out.
        const char reply[] = "HTTP/1.0 400 Bad Request\r\n\r\n";
        (void)!send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
        StandInNcpd::Drain(fd);
    });
    std::unique_ptr<DeviceLink> link;
    EXPECT_EQ(DeviceLink::Open(server.Options(), link).failure, Failure::NotNcpd);
    const ProbeResult probe = Probe(server.Options());
    EXPECT_EQ(probe.answer, ProbeAnswer::NotNcpd);
    EXPECT_EQ(probe.line, NotNcpdLine(server.Options().address.Text()));
}

TEST(NcpdProtocolTest, ASilentListenerIsBoundedInTime)
{
    // The connection is accepted and read but never answered, so nothing except the client's own
    // limits can end the wait.
    StandInNcpd silent([](StandInNcpd&, int fd) { StandInNcpd::Drain(fd); });
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<DeviceLink> link;
    EXPECT_EQ(DeviceLink::Open(silent.Options(), link).failure, Failure::TimedOut);
    // The same silence that Open reports as TimedOut is NoDevice to the probe, which is given a
    // shorter limit of its own. The five seconds below leave ample room over 500 + 300 ms on a
    // busy machine.
    EXPECT_EQ(Probe(silent.Options(), 300ms).answer, ProbeAnswer::NoDevice);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(NcpdProtocolTest, AServiceNcpdCannotReachIsRefused)
{
    StandInNcpd ncpd([](StandInNcpd&, int fd) {
        StandInNcpd::Read(fd);
        StandInNcpd::Write(fd, Bytes("Series 5"));
        StandInNcpd::Read(fd);
        // The kind was accepted, so the failure belongs to the second step, naming the service.
        // Anything the user could not act on by itself, such as the service's name, is looked for
        // in the log.
        StandInNcpd::Write(fd, Bytes("NAK"));
    });
    std::unique_ptr<DeviceLink> link;
    const LinkStatus status = DeviceLink::Open(ncpd.Options(), link);
    EXPECT_EQ(status.failure, Failure::Refused) << status.log;
    EXPECT_NE(status.log.find("SYS$RFSV"), std::string::npos);
}

TEST(NcpdProtocolTest, ARequestUnansweredTimesOutAndLosesTheLink)
{
    StandInNcpd ncpd([](StandInNcpd&, int fd) {
        // The greeting succeeds, so the link opens; the silence begins with the first real
        // request.
        if (StandInNcpd::Greet(fd, "Series 5"))
            StandInNcpd::Drain(fd);
    });
    std::unique_ptr<DeviceLink> link;
    ASSERT_TRUE(DeviceLink::Open(ncpd.Options(), link).ok());
    EXPECT_EQ(link->Kind(), DeviceKind::Epoc);
    const auto start = std::chrono::steady_clock::now();
    std::vector<DriveInfo> drives;
    const LinkStatus status = link->Drives(drives);
    EXPECT_EQ(status.failure, Failure::TimedOut) << status.log;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // A link that timed out is not used again, since a late answer could be taken for the next
    // request's. The following call therefore fails at once as DeviceGone, without another wait.
    EXPECT_TRUE(link->Lost());
    EXPECT_EQ(link->MakeFolder("C:\\x").failure, Failure::DeviceGone) << "nothing more is asked of it";
}

TEST(NcpdProtocolTest, NcpdDroppingTheClientMidRequestIsTheDeviceGone)
{
    StandInNcpd ncpd([](StandInNcpd&, int fd) {
        if (StandInNcpd::Greet(fd, "Series 5"))
            StandInNcpd::Read(fd);  // and closes, as ncpd does when the link fails
    });
    std::unique_ptr<DeviceLink> link;
    ASSERT_TRUE(DeviceLink::Open(ncpd.Options(), link).ok());
    // The connection closes while this answer is awaited. That is DeviceGone, told apart from the
    // silence above, which is TimedOut.
    DeviceEntry entry;
    const LinkStatus status = link->Entry("C:\\System", entry);
    EXPECT_EQ(status.failure, Failure::DeviceGone) << status.log;
    EXPECT_EQ(status.user, "связь с карманным компьютером прервалась");
    EXPECT_TRUE(link->Lost());
}

// A request the link failed names itself first in the log, whatever failed
// under it: the connection dropped, or no answer in time.
TEST(NcpdProtocolTest, ARequestTheLinkFailedIsNamedInTheLog)
{
    const std::vector<std::pair<bool, Failure>> cases = {{true, Failure::DeviceGone}, {false, Failure::TimedOut}};
    for (const auto& [drop, failure] : cases) {
        // The flag is copied into the handler by name because it comes from a structured binding,
        // which lambdas could not capture directly before C++20.
        StandInNcpd ncpd([drop = drop](StandInNcpd&, int fd) {
            if (!StandInNcpd::Greet(fd, "Series 5"))
                return;
            if (drop)
                StandInNcpd::Read(fd);
            else
                StandInNcpd::Drain(fd);
        });
        std::unique_ptr<DeviceLink> link;
        ASSERT_TRUE(DeviceLink::Open(ncpd.Options(), link).ok());
        DeviceEntry entry;
        const LinkStatus status = link->Entry("C:\\System", entry);
        EXPECT_EQ(status.failure, failure) << status.log;
        // rfind from position 0 can match at the very start alone, so this checks that the log
        // begins with the request.
        EXPECT_EQ(status.log.rfind("REMOTE_ENTRY C:\\System: ", 0), 0u) << status.log;
    }
}

// ncpd 1.0.13 gives a SIBO machine's answer to the connection it sent to
// last, which it notes only after sending: a quick answer to a connection's
// first request can go astray, as here on the first file-service connection.
TEST(NcpdProtocolTest, ASiboAnswerGoneAstrayIsAskedAgainOnANewConnection)
{
    std::atomic<int> fileConnections{0};
    StandInNcpd ncpd([&](StandInNcpd&, int fd) {
        if (!StandInNcpd::Read(fd))
            return;
        StandInNcpd::Write(fd, Bytes("Series 3"));
        const std::optional<std::vector<uint8_t>> service = StandInNcpd::Read(fd);
        if (!service)
            return;  // the connection that asked the kind alone
        StandInNcpd::Write(fd, Bytes("Ok"));
        // The length 9 takes in the closing zero, which the client sends as part of the service's
        // name; comparing with the eight letters alone would never match.
        if (std::string(service->begin(), service->end()) == std::string("SYS$RPCS", 9)) {
            if (StandInNcpd::Read(fd))
                StandInNcpd::Write(fd, {0, 5, 0});  // a Series 3a
            StandInNcpd::Drain(fd);
            return;
        }
        // True for the first file-service connection alone. Its requests are read and left
        // unanswered until the client closes it, and because connections are served in turn, the
        // client must give it up before the next one gets its greeting.
        const bool astray = fileConnections++ == 0;
        while (StandInNcpd::Read(fd))
            if (!astray)
                StandInNcpd::Write(fd, {0x2a, 0, 2, 0, 0, 0});  // done, nothing more to say
    });
    LinkOptions options = ncpd.Options();
    // The lost answer and the second attempt both have to fit into these limits, so they are
    // raised from the 500 ms of Options().
    options.connectTimeout = 5s;
    options.requestTimeout = 5s;
    std::unique_ptr<DeviceLink> link;
    const LinkStatus status = DeviceLink::Open(options, link);
    ASSERT_TRUE(status.ok()) << status.log;
    // One connection whose answer was lost and one that worked. The count stays at two after
    // Machine() and Delete(), so neither opens another file connection.
    EXPECT_EQ(fileConnections, 2);
    EXPECT_EQ(link->Kind(), DeviceKind::Sibo);
    MachineInfo machine;
    ASSERT_TRUE(link->Machine(machine).ok());
    EXPECT_EQ(machine.typeName, "Series 3a");
    EXPECT_TRUE(link->Delete("M:\\X").ok());
    EXPECT_EQ(fileConnections, 2) << "the machine was asked when the link opened, on its own connection";
}

TEST(NcpdProtocolTest, AnAnswerOutOfStepIsNotTakenForTheDevices)
{
    // An EPOC answer with another serial number, then one cut short, then one of another service.
    const std::vector<std::vector<uint8_t>> answers = {
        {0x11, 0, 7, 0, 0, 0, 0, 0},
        {0x11, 0, 0, 0},
        {0x2a, 0, 2, 0, 0, 0},
    };
    for (const std::vector<uint8_t>& answer : answers) {
        StandInNcpd ncpd([&](StandInNcpd&, int fd) {
            if (StandInNcpd::Greet(fd, "Series 5") && StandInNcpd::Read(fd))
                StandInNcpd::Write(fd, answer);
            // Keeps the connection open after the wrong answer, so that the failure comes from the
            // answer itself and not from a dropped connection.
            StandInNcpd::Drain(fd);
        });
        std::unique_ptr<DeviceLink> link;
        ASSERT_TRUE(DeviceLink::Open(ncpd.Options(), link).ok());
        const LinkStatus status = link->Delete("C:\\x");
        EXPECT_EQ(status.failure, Failure::NotNcpd) << status.log;
        EXPECT_TRUE(link->Lost());
    }
}

TEST(NcpdProtocolTest, AHugeLengthIsRefusedNotAllocated)
{
    StandInNcpd ncpd([](StandInNcpd&, int fd) {
        if (StandInNcpd::Greet(fd, "Series 5") && StandInNcpd::Read(fd)) {
            // Announces 0x7fffffff = 2147483647 bytes and sends none of them. A client that
            // believed it would reserve about 2 GiB and then wait until its time ran out; NotNcpd
            // shows that the length itself was refused.
            const uint8_t huge[] = {0x7f, 0xff, 0xff, 0xff};
            (void)!send(fd, huge, sizeof huge, MSG_NOSIGNAL);
        }
        StandInNcpd::Drain(fd);
    });
    std::unique_ptr<DeviceLink> link;
    ASSERT_TRUE(DeviceLink::Open(ncpd.Options(), link).ok());
    std::vector<uint8_t> bytes;
    EXPECT_EQ(link->ReadFile("C:\\x", 100, bytes).failure, Failure::NotNcpd);
}

}  // namespace
