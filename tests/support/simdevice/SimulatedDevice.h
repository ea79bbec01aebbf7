#pragma once

// A simulated handheld on a fresh pseudo-terminal pair, with the real
// ncpd on the other end listening on a private port (never the usual 7501,
// so that tests run side by side and beside a user's own daemon). The
// constructor returns once the link is up, that is once ncpd has taken the
// device's channels and answers its clients; the destructor stops ncpd,
// then the device, and removes the drive folders.
//
//   SimulatedDevice device;                       // EPOC, drives C: and D:
//   SimulatedDevice sibo(DeviceOptions().WithModel(Model::Sibo).WithReadOnly('A'));
//   RunProgram({Plpftp(), "-p", device.PortText(), "ls"}, {}, "", 60s);
//   device.Drive('C') / "System" / "Install"      // what the device received
//
// The link tools find the daemon through device.Port(); sisinstall, which
// has no option for it, is started with ToolEnvironment() (the link shim
// preloaded, answering its port lookup). See README.md beside this file.
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DeviceFiles.h"
#include "support/simdevice/Processes.h"

namespace simdevice_test {

enum class Model { Epoc, Sibo };

struct DeviceOptions {
    Model model = Model::Epoc;
    // Its drives; empty: C: and D: for EPOC, M: and A: for SIBO.
    std::vector<char> drives;
    std::map<char, uint64_t> capacity;  // bytes a drive holds (16 MiB if not given)
    std::vector<char> readOnly;         // write-protected drives
    long baud = 0;                      // the line's rate; 0: as fast as the host goes
    uint64_t vanishAfter = 0;           // gone once this many file bytes were written
    uint32_t language = 1;              // the machine's own, in EPOC's numbering (16 Russian)

    DeviceOptions& WithModel(Model m)
    {
        model = m;
        return *this;
    }
    DeviceOptions& WithDrives(std::vector<char> letters)
    {
        drives = std::move(letters);
        return *this;
    }
    DeviceOptions& WithCapacity(char letter, uint64_t bytes)
    {
        capacity[letter] = bytes;
        return *this;
    }
    DeviceOptions& WithReadOnly(char letter)
    {
        readOnly.push_back(letter);
        return *this;
    }
    DeviceOptions& WithBaud(long rate)
    {
        baud = rate;
        return *this;
    }
    DeviceOptions& WithVanishAfter(uint64_t bytes)
    {
        vanishAfter = bytes;
        return *this;
    }
    DeviceOptions& WithLanguage(uint32_t code)
    {
        language = code;
        return *this;
    }
};

// The link tools, or the reason a test cannot use them.
inline std::filesystem::path Ncpd()
{
    return FindProgram("ncpd");
}
inline std::filesystem::path Plpftp()
{
    return FindProgram("plpftp");
}
inline std::filesystem::path Sisinstall()
{
    return FindProgram("sisinstall");
}
inline std::string MissingLinkTools()
{
    for (const char* tool : {"ncpd", "plpftp", "sisinstall"})
        if (FindProgram(tool).empty())
            return std::string(tool) + " is not installed (Debian package plptools, scripts/packages-test.txt)";
    return {};
}

class SimulatedDevice {
public:
    explicit SimulatedDevice(DeviceOptions options = {}) : options_(std::move(options))
    {
        if (options_.drives.empty())
            options_.drives = options_.model == Model::Epoc ? std::vector<char>{'C', 'D'} : std::vector<char>{'M', 'A'};
        char pattern[] = "/tmp/simdevXXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp failed");
        base_ = pattern;
        for (char d : options_.drives)
            std::filesystem::create_directories(Drive(d));
        try {
            StartDevice();
            StartNcpd();
        } catch (...) {
            Shutdown();
            throw;
        }
    }
    ~SimulatedDevice() { Shutdown(); }
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    int Port() const { return port_; }
    std::string PortText() const { return std::to_string(port_); }
    std::filesystem::path Drive(char letter) const { return base_ / "drives" / std::string(1, letter); }
    // The host file a device path ("D:\System\Apps\x.app", Windows-1251)
    // names, found as the device finds it (ignoring letter case); empty
    // when the device would refuse the path.
    std::filesystem::path HostPath(const std::string& devicePath) const
    {
        std::vector<simdevice::DriveConfig> drives;
        for (char d : options_.drives) {
            simdevice::DriveConfig c;
            c.letter = d;
            c.root = Drive(d);
            drives.push_back(c);
        }
        simdevice::DeviceFiles files(
            drives, options_.model == Model::Epoc ? simdevice::NameRule::Long : simdevice::NameRule::EightDotThree);
        return files.HostPathOf(devicePath);
    }
    std::filesystem::path Base() const { return base_; }
    const DeviceOptions& Options() const { return options_; }

    // The environment a link tool is started with to reach this device's
    // ncpd without an option for its port (sisinstall).
    std::vector<std::string> ToolEnvironment() const
    {
        return {std::string("LD_PRELOAD=") + SIMDEVICE_LINKSHIM, "DISCSHELL_SIMLINK_PORT=" + PortText()};
    }

    // "down", "up" (ncpd has the device's channels) or "vanished".
    std::string State() const { return FirstLine(base_ / "state"); }
    bool WaitForState(const std::string& state, std::chrono::milliseconds timeout) const
    {
        return WaitUntil([&] { return State() == state; }, timeout);
    }

    // One line for each request the device answered ("rfsv32 CREATE_FILE
    // D:\x -> 0"), for a test to see what a tool asked of it.
    std::string Journal() const { return Contents(base_ / "journal"); }
    std::string NcpdLog() const { return Contents(base_ / "ncpd.log"); }

    // The device goes away, as a handheld switched off or unplugged (its
    // DSR line drops while ncpd keeps the port), and comes back.
    void Vanish() const { kill(device_, SIGUSR1); }
    void Return() const { kill(device_, SIGUSR2); }

    pid_t DevicePid() const { return device_; }
    pid_t NcpdPid() const { return ncpd_; }
    bool NcpdRunning() const { return ncpd_ > 0 && !Ended(ncpd_); }

private:
    static std::string Contents(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string FirstLine(const std::filesystem::path& p)
    {
        std::string text = Contents(p);
        return text.substr(0, text.find('\n'));
    }
    // Whether `pid` has ended, leaving it to be reaped by Stop.
    static bool Ended(pid_t pid)
    {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
    }

    // What ncpd logs besides its errors: SIMDEVICE_NCPD_LOG names its log
    // classes, comma-separated ("ll,nl": the link's frames and NCP), for a
    // look at a conversation in ncpd.log (with SIMDEVICE_KEEP=1).
    static std::vector<std::string> NcpdLogClasses()
    {
        std::vector<std::string> classes;
        const char* wanted = getenv("SIMDEVICE_NCPD_LOG");
        std::stringstream list(wanted ? wanted : "");
        for (std::string c; std::getline(list, c, ',');)
            if (!c.empty())
                classes.push_back(c);
        return classes;
    }

    // A port that was free a moment ago; 7501, the daemon's usual one, never.
    static int FreePort()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            int port = 0;
            if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
                port = ntohs(address.sin_port);
            close(s);
            if (port > 0 && port != 7501)
                return port;
        }
        throw std::runtime_error("no free port");
    }

    void StartDevice()
    {
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        char name[128];
        if (ptsname_r(master, name, sizeof name) != 0) {
            close(master);
            throw std::runtime_error("no pseudo-terminal name");
        }
        line_ = name;
        // The device holds the slave side open as well, so that ncpd
        // closing and opening its line again never hangs the line up.
        const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) {
            close(master);
            throw std::runtime_error("cannot open " + line_);
        }
        struct termios raw;
        if (tcgetattr(slave, &raw) == 0) {
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
        }
        std::vector<std::string> argv = {SIMDEVICE_PROGRAM,
                                         "--model",
                                         options_.model == Model::Epoc ? "epoc" : "sibo",
                                         "--line-fd",
                                         "3",
                                         "--state",
                                         (base_ / "state").string(),
                                         "--lines",
                                         (base_ / "lines").string(),
                                         "--journal",
                                         (base_ / "journal").string(),
                                         "--trace",
                                         (base_ / "frames").string(),
                                         "--language",
                                         std::to_string(options_.language)};
        for (char d : options_.drives) {
            argv.push_back("--drive");
            argv.push_back(std::string(1, d) + "=" + Drive(d).string());
        }
        for (const auto& [d, bytes] : options_.capacity) {
            argv.push_back("--capacity");
            argv.push_back(std::string(1, d) + "=" + std::to_string(bytes));
        }
        for (char d : options_.readOnly) {
            argv.push_back("--read-only");
            argv.push_back(std::string(1, d));
        }
        if (options_.baud > 0) {
            argv.push_back("--baud");
            argv.push_back(std::to_string(options_.baud));
        }
        if (options_.vanishAfter > 0) {
            argv.push_back("--vanish-after");
            argv.push_back(std::to_string(options_.vanishAfter));
        }
        try {
            device_ = Spawn(argv, EnvironmentWith({}), {{3, master}, {4, slave}}, base_ / "device.log");
        } catch (...) {
            close(master);
            close(slave);
            throw;
        }
        close(master);
        close(slave);
        if (!WaitUntil([&] { return State() == "down"; }, 30s))
            throw std::runtime_error("the simulated device did not start: " + Contents(base_ / "device.log"));
    }

    void StartNcpd()
    {
        const std::filesystem::path ncpd = Ncpd();
        if (ncpd.empty())
            throw std::runtime_error(MissingLinkTools());
        const std::string baud = std::to_string(options_.baud > 0 ? options_.baud : 115200);
        // A port taken between the look and ncpd's listen ends ncpd at once:
        // try another. An ncpd that, once in some thousand starts on a busy
        // machine, takes the device's first frames and then never answers
        // them (its side of the link stays silent) is started again, as a
        // user would: once; a second that does the same is a fault.
        int silentStarts = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreePort();
            std::vector<std::string> argv = {ncpd.string(), "-d", "-s", line_, "-p", "127.0.0.1:" + PortText(),
                                             "-b",          baud};
            for (const std::string& logClass : NcpdLogClasses()) {
                argv.push_back("-v");
                argv.push_back(logClass);
            }
            ncpd_ = Spawn(argv,
                          EnvironmentWith({std::string("LD_PRELOAD=") + SIMDEVICE_LINKSHIM,
                                           "DISCSHELL_SIMLINK_LINES=" + (base_ / "lines").string()}),
                          {}, base_ / "ncpd.log");
            const bool up = WaitUntil([&] { return State() == "up" || Ended(ncpd_); }, 30s) && State() == "up";
            if (up)
                return;
            const bool ended = Ended(ncpd_);
            Stop(ncpd_, SIGKILL, 10s);
            ncpd_ = -1;
            if (!ended && ++silentStarts == 2)
                throw std::runtime_error("the link did not come up: " + NcpdLog());
            if (!ended) {
                std::ofstream(base_ / "ncpd.log", std::ios::app)
                    << "simulated device: the link did not come up in 30 s; "
                       "ncpd started again\n";
            }
        }
        throw std::runtime_error("ncpd did not start: " + NcpdLog());
    }

    void Shutdown()
    {
        if (ncpd_ > 0)
            Stop(ncpd_, SIGTERM, 20s);
        ncpd_ = -1;
        if (device_ > 0) {
            // A device that ended badly (a crash, a sanitizer's report) is said.
            const std::optional<int> status = Stop(device_, SIGTERM, 10s);
            if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
                std::cerr << "the simulated device ended abnormally: " << Contents(base_ / "device.log") << "\n";
        }
        device_ = -1;
        std::error_code ignored;
        if (base_.empty())
            return;
        if (getenv("SIMDEVICE_KEEP"))
            std::cerr << "the simulated device's folders are kept in " << base_.string() << "\n";
        else
            std::filesystem::remove_all(base_, ignored);
    }

    DeviceOptions options_;
    std::filesystem::path base_;
    std::string line_;
    int port_ = 0;
    pid_t device_ = -1;
    pid_t ncpd_ = -1;
};

}  // namespace simdevice_test
