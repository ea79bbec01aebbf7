// The link shim, loaded with LD_PRELOAD into the desktop's link tools when a
// test runs them against the simulated device. It does two things, each only
// when the test asks for it through the environment:
//
//   The serial cable's modem lines. A pseudo-terminal has none: TIOCMGET on
//   it fails with ENOTTY, and the link daemon takes a failing TIOCMGET, or a
//   clear DSR, for a cable that is not there, drops the link and starts over
//   every few seconds. On a pseudo-terminal slave only, where the real ioctl
//   fails, the shim answers TIOCMGET, TIOCMSET, TIOCMBIS and TIOCMBIC as a
//   connected cable would: the desktop's own DTR and RTS read back as last
//   set (both on at first), and the handheld's DSR, CTS and DCD on while the
//   handheld is there. The handheld is not there once the master side of
//   the pseudo-terminal has hung up (the device program ended), or while
//   the file named by DISCSHELL_SIMLINK_LINES holds "0" (the device program
//   writes it when it goes away mid-transfer, as a handheld that is switched
//   off or unplugged drops DSR while the port stays open). Any other
//   descriptor, and any other request, goes to the real ioctl untouched.
//
//   The daemon's port. The installer tool takes the daemon's TCP port from
//   getservbyname("psion", "tcp") and has no option for it; tests run their
//   own daemon on a private port, never the usual 7501, so with
//   DISCSHELL_SIMLINK_PORT set, that one lookup answers with the port given.
//   Every other lookup goes to the real getservbyname.
//
// Why a preloaded library rather than a kernel serial pair (a tty0tty-like
// module or socat with a real serial line): those need a kernel module or
// hardware the test machine does not have; the daemon only reads the lines,
// so answering its ioctl is all that a cable adds here.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

using IoctlFunction = int (*)(int, unsigned long, ...);
using GetServByNameFunction = struct servent* (*)(const char*, const char*);

pthread_mutex_t linesLock = PTHREAD_MUTEX_INITIALIZER;
int desktopLines = TIOCM_DTR | TIOCM_RTS;  // what the daemon last set

IoctlFunction RealIoctl()
{
    static IoctlFunction real = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
    return real;
}

// UNIX 98 pseudo-terminal slaves have majors 136 to 143.
bool IsPtySlave(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned major = major(st.st_rdev);
    return major >= 136 && major <= 143;
}

bool HandheldThere(int fd)
{
    struct pollfd p = {fd, 0, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & POLLHUP))
        return false;
    const char* linesFile = getenv("DISCSHELL_SIMLINK_LINES");
    if (!linesFile || !*linesFile)
        return true;
    const int lines = open(linesFile, O_RDONLY | O_CLOEXEC);
    if (lines < 0)
        return true;  // not written yet: the device is there until it says otherwise
    char c = '1';
    const ssize_t n = read(lines, &c, 1);
    close(lines);
    return n != 1 || c != '0';
}

int ModemLines(int fd, unsigned long request, int* arg)
{
    pthread_mutex_lock(&linesLock);
    int result = 0;
    switch (request) {
    case TIOCMGET: *arg = desktopLines | (HandheldThere(fd) ? (TIOCM_DSR | TIOCM_CTS | TIOCM_CAR) : 0); break;
    case TIOCMSET: desktopLines = *arg & (TIOCM_DTR | TIOCM_RTS); break;
    case TIOCMBIS: desktopLines |= *arg & (TIOCM_DTR | TIOCM_RTS); break;
    case TIOCMBIC: desktopLines &= ~(*arg & (TIOCM_DTR | TIOCM_RTS)); break;
    default: errno = EINVAL; result = -1;
    }
    pthread_mutex_unlock(&linesLock);
    return result;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    IoctlFunction real = RealIoctl();
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    const bool modemRequest = request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
    if (!modemRequest)
        return real(fd, request, arg);
    const int saved = errno;
    const int result = real(fd, request, arg);
    if (result == 0 || (errno != ENOTTY && errno != EINVAL) || !arg || !IsPtySlave(fd))
        return result;
    errno = saved;
    return ModemLines(fd, request, static_cast<int*>(arg));
}

__attribute__((visibility("default"))) struct servent* getservbyname(const char* name, const char* proto)
{
    static GetServByNameFunction real = reinterpret_cast<GetServByNameFunction>(dlsym(RTLD_NEXT, "getservbyname"));
    const char* port = getenv("DISCSHELL_SIMLINK_PORT");
    if (port && *port && name && strcmp(name, "psion") == 0 && (!proto || strcmp(proto, "tcp") == 0)) {
        static char serviceName[] = "psion";
        static char protocolName[] = "tcp";
        static char* noAliases[] = {nullptr};
        static struct servent answer;
        answer.s_name = serviceName;
        answer.s_aliases = noAliases;
        answer.s_port = htons(static_cast<uint16_t>(atoi(port)));
        answer.s_proto = protocolName;
        return &answer;
    }
    return real ? real(name, proto) : nullptr;
}

}  // extern "C"
