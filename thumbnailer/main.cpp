// discshell-thumbnailer -s SIZE INPUT OUTPUT
//
// File managers run this for the handhelds' files (the .thumbnailer entry
// in share/thumbnailers/): it writes the thumbnail of INPUT (a path or a
// file:// URI) as a PNG at OUTPUT, at most SIZE pixels a side. It reads
// whatever a user has, so it holds itself to limits: an input over the
// readers' size limit is refused unread, and the run is cut off after
// kWallSeconds or kCpuSeconds of processor time. Nothing is written but the
// output, and that only once the whole PNG is in memory; anything it cannot
// read ends it with 1 and one line on standard error (2 for wrong arguments).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "disc/RegularFile.h"
#include "installers/ProgramDetails.h"
#include "thumbnailer/Thumbnail.h"

namespace thumbnailer {

namespace {

constexpr const char* kCommand = DISCSHELL_THUMBNAILER;
constexpr unsigned kWallSeconds = 10;
constexpr rlim_t kCpuSeconds = 5;
// The side the freedesktop thumbnail folders call normal, when none is asked for.
constexpr int kDefaultSide = 128;

constexpr int kRefused = 1;
constexpr int kUsage = 2;

// What the time limits' handler needs, set before they are armed: it may
// only call what is safe in a signal handler.
char gOutput[PATH_MAX + 1];
volatile sig_atomic_t gOutputCreated = 0;  // ours to remove
volatile sig_atomic_t gOutputGiven = -1;   // a file that was there: emptied again
std::string gWallMessage;
std::string gCpuMessage;

void OnTimeLimit(int signal)
{
    if (gOutputCreated)
        ::unlink(gOutput);
    else if (gOutputGiven >= 0)
        (void)::ftruncate(gOutputGiven, 0);
    const std::string& message = signal == SIGXCPU ? gCpuMessage : gWallMessage;
    (void)::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(kRefused);
}

// A name as one line of the message: control characters shown as '?'.
std::string Shown(const std::string& name)
{
    std::string shown = name;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

int Fail(const std::string& name, const std::string& reason, int status = kRefused)
{
    std::fprintf(stderr, "%s: %s: %s\n", kCommand, Shown(name).c_str(), reason.c_str());
    return status;
}

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "%s: %s (usage: %s [-s SIZE] INPUT OUTPUT)\n", kCommand, problem.c_str(), kCommand);
    return kUsage;
}

void ArmTimeLimits(const std::string& input)
{
    gWallMessage = std::string(kCommand) + ": " + Shown(input) + ": took longer than " + std::to_string(kWallSeconds) +
                   " seconds\n";
    gCpuMessage = std::string(kCommand) + ": " + Shown(input) + ": used more than " + std::to_string(kCpuSeconds) +
                  " seconds of processor time\n";
    struct sigaction action {};
    action.sa_handler = OnTimeLimit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::sigaction(SIGXCPU, &action, nullptr);
    // A file size limit met while writing is a write that fails (EFBIG), so
    // that the part written is taken back, not a process killed halfway.
    ::signal(SIGXFSZ, SIG_IGN);
    // The soft limit sends SIGXCPU; the hard one, a second later, kills.
    rlimit cpu{};
    if (::getrlimit(RLIMIT_CPU, &cpu) == 0) {
        cpu.rlim_max = std::min<rlim_t>(cpu.rlim_max, kCpuSeconds + 1);
        cpu.rlim_cur = std::min<rlim_t>(cpu.rlim_max, kCpuSeconds);
        ::setrlimit(RLIMIT_CPU, &cpu);
    }
    ::alarm(kWallSeconds);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A file:// URI's local path (file managers may pass %u); any other text
// with a scheme is refused, and anything else is a path as given.
bool LocalPath(const std::string& input, std::string& path, std::string& reason)
{
    const size_t colon = input.find("://");
    const bool hasScheme = colon != std::string::npos && colon > 0 &&
                           std::isalpha(static_cast<unsigned char>(input[0])) &&
                           std::all_of(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
                               return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                           });
    if (!hasScheme) {
        path = input;
        return true;
    }
    std::string scheme = input.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t slash = input.find('/', colon + 3);
    const std::string host =
        input.substr(colon + 3, slash == std::string::npos ? std::string::npos : slash - colon - 3);
    if (scheme != "file" || slash == std::string::npos || !(host.empty() || host == "localhost")) {
        reason = "only local files are read (a path or a file:// URI)";
        return false;
    }
    path.clear();
    for (size_t i = slash; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '?' || c == '#') {
            reason = "a file:// URI with a query or fragment names no file";
            return false;
        }
        if (c != '%') {
            path += c;
            continue;
        }
        const int high = i + 2 < input.size() ? HexDigit(input[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(input[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) {
            reason = "the file:// URI is not well formed";
            return false;
        }
        path += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return true;
}

// Why a file could not be read, worded after the fact.
std::string WhyUnreadable(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "not a regular file";
    return "cannot be read";
}

// Writes the whole PNG to `path`, created afresh, or emptied and written when
// the file manager made it already; a link or a non-regular file is never
// written through. On failure nothing of ours is left.
bool WriteOutput(const std::string& path, const std::vector<uint8_t>& png, std::string& reason)
{
    if (path.size() > PATH_MAX) {
        reason = "the name is too long";
        return false;
    }
    std::memcpy(gOutput, path.c_str(), path.size() + 1);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        gOutputCreated = 1;
    } else if (errno == EEXIST) {
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd);
            reason = "not a regular file";
            return false;
        }
        if (fd >= 0)
            gOutputGiven = fd;
    }
    if (fd < 0) {
        reason = std::string("cannot be written (") + std::strerror(errno) + ")";
        return false;
    }
    bool written = gOutputCreated || ::ftruncate(fd, 0) == 0;
    for (size_t done = 0; written && done < png.size();) {
        const ssize_t put = ::write(fd, png.data() + done, png.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        written = put > 0;
        if (written)
            done += static_cast<size_t>(put);
    }
    const int error = written ? 0 : errno;
    if (!written && !gOutputCreated)
        (void)::ftruncate(fd, 0);
    gOutputGiven = -1;  // the descriptor is gone from here on
    const bool closed = ::close(fd) == 0;
    if (written && closed) {
        // Done: a time limit reached from here on has nothing to undo.
        ::alarm(0);
        gOutputCreated = 0;
        return true;
    }
    reason = std::string("cannot be written (") + std::strerror(written ? errno : error) + ")";
    if (gOutputCreated) {
        ::unlink(path.c_str());
    } else if (written) {
        // Written but not closed cleanly (a network file system's late
        // error): emptied again, through a descriptor, never a link.
        const int again = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};
        if (again >= 0 && ::fstat(again, &info) == 0 && S_ISREG(info.st_mode))
            (void)::ftruncate(again, 0);
        if (again >= 0)
            ::close(again);
    }
    return false;
}

}  // namespace

// The command: arguments, limits, one read and one write.
int Run(int argc, char** argv)
{
    int side = kDefaultSide;
    std::vector<std::string> names;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--help")) {
            std::printf(
                "Usage: %s [-s SIZE] INPUT OUTPUT\n"
                "Writes the thumbnail of a handheld's file (an EPOC installer, application\n"
                "information file or multi-bitmap, a SIBO OPL application or picture) as a\n"
                "PNG of at most SIZE pixels a side (default %d, at most %d).\n"
                "INPUT is a path or a file:// URI. Exit status: 0 written, 1 not, 2 usage.\n",
                kCommand, kDefaultSide, kMaxSide);
            return 0;
        } else if (options && (argument == "-s" || argument == "--size")) {
            if (++i == argc)
                return Usage("-s needs a size");
            const std::string value = argv[i];
            if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), ::isdigit) ||
                std::stoi(value) == 0)
                return Usage("the size is not a whole number of pixels: " + Shown(value));
            side = std::min(std::stoi(value), kMaxSide);
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            return Usage("unknown option " + Shown(argument));
        } else {
            names.push_back(argument);
        }
    }
    if (names.size() != 2)
        return Usage("an input and an output are needed");
    const std::string& input = names[0];
    const std::string& output = names[1];
    ArmTimeLimits(input);

    std::string path;
    std::string reason;
    if (!LocalPath(input, path, reason))
        return Fail(input, reason);
    std::vector<uint8_t> bytes;
    switch (disc::ReadRegularFile(path, installers::kMaxProgramFileBytes, bytes)) {
    case disc::ReadOutcome::Read: break;
    case disc::ReadOutcome::TooBig:
        return Fail(input, "larger than " + std::to_string(installers::kMaxProgramFileBytes >> 20) + " MiB; not read");
    case disc::ReadOutcome::CannotOpen: return Fail(input, WhyUnreadable(path));
    }
    const Png png = ThumbnailPng(bytes, side);
    if (!png.error.empty())
        return Fail(input, png.error);
    if (!WriteOutput(output, png.bytes, reason))
        return Fail(output, reason);
    return 0;
}

}  // namespace thumbnailer

int main(int argc, char** argv)
{
    return thumbnailer::Run(argc, argv);
}
