// A simulated handheld for the tests: it speaks the handheld's side of the
// serial link (frames, link layer, NCP channels, the file service and the
// remote-command service) as the desktop's link tools expect it, on the
// master side of a pseudo-terminal, and keeps each of its drives as a
// host folder. It was written from the desktop tools' side of the
// conversation; see README.md beside it for what it models and what not.
//
//   discshell_simdevice --model epoc|sibo --drive C=DIR [--drive D=DIR ...]
//       [--capacity D=BYTES] [--read-only D] [--media D=ram|disk|flash|rom]
//       [--language N] [--owner TEXT] [--baud N] [--vanish-after BYTES]
//       [--line-fd FD] [--state FILE] [--lines FILE] [--journal FILE]
//       [--trace FILE]
//
// --line-fd names an inherited pseudo-terminal master; without it the
// device opens a pseudo-terminal itself and prints "line /dev/pts/N".
// The device writes its state ("down", "up" once the desktop's daemon has
// taken its channels, "vanished") to --state, and its DSR line ("1" or "0")
// to --lines, which the link shim reads; --trace gets a line for every
// frame that crossed the line, either way. SIGUSR1 makes it go away (as a
// handheld switched off), SIGUSR2 brings it back, SIGTERM ends it.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "DeviceFiles.h"
#include "Frames.h"
#include "Link.h"
#include "Ncp.h"
#include "Services.h"

namespace simdevice {
namespace {

struct Options {
    bool epoc = true;
    std::vector<DriveConfig> drives;
    MachineInfo machine;
    long baud = 0;
    uint64_t vanishAfter = 0;
    int lineFd = -1;
    std::string stateFile;
    std::string linesFile;
    std::string journalFile;
    std::string traceFile;
};

[[noreturn]] void Usage(const std::string& why)
{
    std::cerr << "discshell_simdevice: " << why << "\n";
    std::exit(2);
}

std::pair<char, std::string> DriveArgument(const std::string& value)
{
    if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0])))
        Usage("expected X=VALUE, got " + value);
    return {static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))), value.substr(2)};
}

Options Parse(int argc, char** argv)
{
    Options o;
    std::map<char, uint64_t> capacities;
    std::map<char, Media> media;
    std::vector<char> readOnly;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--model") {
            const std::string m = value();
            if (m != "epoc" && m != "sibo")
                Usage("--model is epoc or sibo");
            o.epoc = m == "epoc";
        } else if (arg == "--drive") {
            auto [letter, path] = DriveArgument(value());
            DriveConfig d;
            d.letter = letter;
            d.root = path;
            o.drives.push_back(d);
        } else if (arg == "--capacity") {
            auto [letter, bytes] = DriveArgument(value());
            capacities[letter] = std::stoull(bytes);
        } else if (arg == "--media") {
            auto [letter, kind] = DriveArgument(value());
            media[letter] = kind == "ram"     ? Media::Ram
                            : kind == "disk"  ? Media::Disk
                            : kind == "flash" ? Media::Flash
                            : kind == "rom"   ? Media::Rom
                                              : (Usage("--media is ram, disk, flash or rom"), Media::Ram);
        } else if (arg == "--read-only") {
            readOnly.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value()[0]))));
        } else if (arg == "--language") {
            o.machine.language = static_cast<uint32_t>(std::stoul(value()));
        } else if (arg == "--owner") {
            o.machine.owner = value();
        } else if (arg == "--baud") {
            o.baud = std::stol(value());
        } else if (arg == "--vanish-after") {
            o.vanishAfter = std::stoull(value());
        } else if (arg == "--line-fd") {
            o.lineFd = std::stoi(value());
        } else if (arg == "--state") {
            o.stateFile = value();
        } else if (arg == "--lines") {
            o.linesFile = value();
        } else if (arg == "--journal") {
            o.journalFile = value();
        } else if (arg == "--trace") {
            o.traceFile = value();
        } else {
            Usage("unknown option " + arg);
        }
    }
    if (o.drives.empty())
        Usage("at least one --drive X=DIR is needed");
    o.machine.epoc = o.epoc;
    for (DriveConfig& d : o.drives) {
        // An EPOC machine's C: is its RAM and Z: its ROM, other letters are
        // memory cards; a SIBO machine's M: is its RAM, the others are
        // solid-state disks.
        if (o.epoc)
            d.media = d.letter == 'C' ? Media::Ram : d.letter == 'Z' ? Media::Rom : Media::Disk;
        else
            d.media = d.letter == 'M' ? Media::Ram : Media::Flash;
        if (media.count(d.letter))
            d.media = media[d.letter];
        if (capacities.count(d.letter))
            d.capacity = capacities[d.letter];
        d.readOnly = d.media == Media::Rom;
        for (char r : readOnly)
            if (r == d.letter)
                d.readOnly = true;
        d.volume = d.media == Media::Ram ? "Internal" : d.media == Media::Rom ? "ROM" : "Disk";
        std::error_code ec;
        if (!std::filesystem::is_directory(d.root, ec))
            Usage(std::string("drive ") + d.letter + ": no folder " + d.root.string());
    }
    return o;
}

// Writes a small file whole, so that a reader never sees half of it.
void WriteWhole(const std::string& path, const std::string& text)
{
    if (path.empty())
        return;
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << text;
    }
    std::rename(temporary.c_str(), path.c_str());
}

int OpenOwnLine()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return -1;
    const char* slaveName = ptsname(master);
    if (!slaveName)
        return -1;
    // Held open for the device's lifetime, so that the daemon closing and
    // opening the line again never hangs it up under the device.
    const int slave = open(slaveName, O_RDWR | O_NOCTTY);
    if (slave < 0)
        return -1;
    struct termios raw;
    if (tcgetattr(slave, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    std::cout << "line " << slaveName << std::endl;
    return master;
}

class Device {
public:
    explicit Device(const Options& o)
        : options_(o),
          files_(o.drives, o.epoc ? NameRule::Long : NameRule::EightDotThree),
          journal_(o.journalFile),
          trace_(o.traceFile),
          link_(o.epoc ? Link::Kind::Epoc : Link::Kind::Sibo,
                Link::Handlers{[this](const Bytes& frame) { Transmit(frame); }, [this] { ncp_.LinkUp(); },
                               [this] { ncp_.Restart(); }, [this](const Bytes& data) { ncp_.Receive(data); },
                               o.traceFile.empty() ? std::function<void(bool, const Bytes&)>()
                                                   : [this](bool sent, const Bytes& p) { Trace(sent, p); }}),
          ncp_(
              link_, o.epoc, [this](const std::string& name) { return Serve(name); },
              [this](bool up) { State(up ? "up" : "down"); }),
          decoder_([this](const Bytes& payload) {
              if (!vanished_ && !vanishPending_)
                  link_.Receive(payload, Clock::now());
          })
    {
        if (o.baud > 0)
            byteTime_ = std::chrono::nanoseconds(10'000'000'000LL / o.baud);  // a start bit, 8 data bits, a stop bit
        files_.OnWrite([this](uint64_t total) {
            // Gone before the write is answered; the rest waits for the
            // request in hand to finish.
            if (options_.vanishAfter && total >= options_.vanishAfter && !vanished_) {
                options_.vanishAfter = 0;
                vanishPending_ = true;
            }
        });
        WriteWhole(options_.linesFile, "1");
        State("down");
    }

    int Run(int line, int signals)
    {
        fcntl(line, F_SETFL, fcntl(line, F_GETFL) | O_NONBLOCK);
        bool lineResting = false;
        Clock::time_point restUntil;
        for (;;) {
            const Clock::time_point now = Clock::now();
            while (!rx_.empty() && rx_.front().at <= now) {
                const Bytes chunk = std::move(rx_.front().bytes);
                rx_.pop_front();
                if (!vanished_)
                    decoder_.Feed(chunk.data(), chunk.size());
                if (vanishPending_)
                    Vanish();
            }
            if (!vanished_)
                link_.Tick(now);
            bool waitingToWrite = false;
            while (!tx_.empty() && tx_.front().at <= Clock::now()) {
                Bytes& chunk = tx_.front().bytes;
                const ssize_t n = write(line, chunk.data(), chunk.size());
                if (n < 0) {
                    if (errno == EAGAIN || errno == EINTR) {
                        waitingToWrite = true;
                        break;
                    }
                    tx_.clear();  // nobody at the other end
                    break;
                }
                chunk.erase(chunk.begin(), chunk.begin() + n);
                if (chunk.empty())
                    tx_.pop_front();
            }
            std::optional<Clock::time_point> next;
            auto earliest = [&](Clock::time_point t) {
                if (!next || t < *next)
                    next = t;
            };
            if (!rx_.empty())
                earliest(rx_.front().at);
            if (!tx_.empty() && !waitingToWrite)
                earliest(tx_.front().at);
            if (!vanished_)
                if (std::optional<Clock::time_point> d = link_.NextDeadline())
                    earliest(*d);
            if (lineResting)
                earliest(restUntil);
            int timeout = -1;
            if (next) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
                timeout = static_cast<int>(std::max<long long>(0, wait));
            }
            if (lineResting && Clock::now() >= restUntil)
                lineResting = false;
            struct pollfd fds[2] = {
                {line, static_cast<short>((lineResting ? 0 : POLLIN) | (waitingToWrite ? POLLOUT : 0)), 0},
                {signals, POLLIN, 0}};
            if (poll(fds, 2, timeout) < 0 && errno != EINTR)
                return 1;
            if (fds[1].revents & POLLIN) {
                struct signalfd_siginfo info;
                if (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                    if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT)
                        return 0;
                    if (info.ssi_signo == SIGUSR1 && !vanished_)
                        Vanish();
                    if (info.ssi_signo == SIGUSR2 && vanished_)
                        Return();
                }
            }
            if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
                uint8_t buffer[4096];
                const ssize_t n = read(line, buffer, sizeof buffer);
                if (n > 0) {
                    const Clock::time_point arrived = std::max(rxClock_, Clock::now()) + byteTime_ * n;
                    rxClock_ = arrived;
                    rx_.push_back({arrived, Bytes(buffer, buffer + n)});
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    // No one has the line open on the other side: rest a while.
                    lineResting = true;
                    restUntil = Clock::now() + std::chrono::milliseconds(50);
                }
            }
        }
    }

private:
    struct Timed {
        Clock::time_point at;
        Bytes bytes;
    };

    std::unique_ptr<Service> Serve(const std::string& name)
    {
        if (name == "LINK")
            return MakeLinkServer([](const std::string& n) { return n == "SYS$RFSV" || n == "SYS$RPCS"; }, journal_);
        if (name == "SYS$RFSV")
            return options_.epoc ? MakeRfsv32(files_, journal_) : MakeRfsv16(files_, journal_);
        if (name == "SYS$RPCS")
            return MakeRpcs(options_.machine, journal_);
        journal_.Line("ncp CONNECT " + name + " -> refused");
        return nullptr;
    }

    // "1.234 > 30 5 253": the time since the device started, sent (>) or
    // received (<), the frame's type, its sequence number, its length.
    void Trace(bool sent, const Bytes& payload)
    {
        const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        unsigned seq = payload[0] & 0x0f;
        if ((seq & 8) && payload.size() > 1)
            seq = (static_cast<unsigned>(payload[1]) << 3) | (seq & 7);
        char line[96];
        std::snprintf(line, sizeof line, "%.3f %c %02x %u %zu", seconds, sent ? '>' : '<', payload[0] & 0xf0, seq,
                      payload.size());
        trace_.Line(line);
    }

    void Transmit(const Bytes& frame)
    {
        if (vanished_ || vanishPending_)
            return;
        const Clock::time_point done = std::max(txClock_, Clock::now()) + byteTime_ * frame.size();
        txClock_ = done;
        tx_.push_back({done, frame});
    }

    void State(const std::string& state)
    {
        if (!vanished_)
            WriteWhole(options_.stateFile, state + "\n");
    }

    void Vanish()
    {
        journal_.Line("device VANISH");
        vanished_ = true;
        vanishPending_ = false;
        link_.Drop();
        ncp_.Restart();
        rx_.clear();
        tx_.clear();
        decoder_.Reset();
        WriteWhole(options_.linesFile, "0");
        WriteWhole(options_.stateFile, "vanished\n");
    }

    void Return()
    {
        journal_.Line("device RETURN");
        vanished_ = false;
        WriteWhole(options_.linesFile, "1");
        State("down");
    }

    Options options_;
    DeviceFiles files_;
    Journal journal_;
    Journal trace_;
    Clock::time_point started_ = Clock::now();
    Link link_;
    Ncp ncp_;
    FrameDecoder decoder_;
    std::chrono::nanoseconds byteTime_{0};
    Clock::time_point rxClock_{};
    Clock::time_point txClock_{};
    std::deque<Timed> rx_;
    std::deque<Timed> tx_;
    bool vanished_ = false;
    bool vanishPending_ = false;
};

}  // namespace
}  // namespace simdevice

int main(int argc, char** argv)
{
    using namespace simdevice;
    const Options options = Parse(argc, argv);
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2})
        sigaddset(&mask, s);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const int signals = signalfd(-1, &mask, SFD_CLOEXEC);
    const int line = options.lineFd >= 0 ? options.lineFd : OpenOwnLine();
    if (signals < 0 || line < 0) {
        std::perror("discshell_simdevice");
        return 1;
    }
    Device device(options);
    return device.Run(line, signals);
}
