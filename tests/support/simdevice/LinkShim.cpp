// The link shim, loaded with LD_PRELOAD into the desktop's link tools when a
// test runs them against the simulated device. It does three things, each only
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
//   The daemon's threads' turns (in the daemon only: DISCSHELL_SIMLINK_LINES
//   set). ncpd 1.0.13 passes frames between its client thread (requests
//   from the tools' sockets, cut into pieces and queued on the link) and its
//   serial thread (the line read, acknowledgements taken, waiting pieces
//   sent) without a lock: the pieces waiting for the window, the sequence
//   number, the output ring and, on a SIBO link, the channel an answer is
//   given to (the one last sent on, noted once every piece is queued). A
//   handheld on a cable answers milliseconds later, long after the client
//   thread has finished; the simulated one answers at once, so on a busy
//   machine the serial thread handles the acknowledgement or the answer
//   while the client thread is still queueing: pieces go out of order (a
//   file arrives damaged), or the answer goes to another channel and the
//   tool waits for ever. So the serial thread's turn and any other
//   thread's turn never overlap. A turn runs from one wait of the thread
//   to its next: select(2); sleep(3) and usleep(3), which the daemon's
//   library calls instead of select when it watches no socket; sigwait(3)
//   and pthread_join(3). The serial thread is the one whose select watches
//   the line (a pseudo-terminal slave). A turn is never given up for a
//   slow machine: only one that waits half a minute, far beyond any turn
//   of the daemon's on a busy machine (a turn lasts microseconds of work),
//   goes ahead, saying so on standard error, rather than hang the daemon
//   for good.
//
//   The serial thread's wake-ups (in the daemon only, as the turns). The
//   daemon's serial thread works out what it waits for (the line readable,
//   and writable while its output ring holds bytes), then waits in select;
//   a client thread that queues bytes wakes it with a signal. A signal that
//   comes between the two is lost, and the bytes wait for whatever wakes
//   the serial thread next: on a quiet link the daemon's retransmission
//   round, seconds later, and then they go out twice. The turns make that
//   moment the very one a waiting client thread starts in, so on a busy
//   machine (the serial thread held up between its turn's end and its
//   select) requests stalled for seconds. So every other thread's wait, and
//   its end, also wakes the serial thread's select, through an eventfd the
//   select watches besides the line: unlike a signal it stays set until
//   the select sees it. The caller sees a select that returned early with
//   nothing ready, which the daemon takes as a time-out, and looks again.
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
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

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

// ---- Turns ----

using SelectFunction = int (*)(int, fd_set*, fd_set*, fd_set*, struct timeval*);
using SleepFunction = unsigned (*)(unsigned);
using UsleepFunction = int (*)(useconds_t);
using SigwaitFunction = int (*)(const sigset_t*, int*);
using JoinFunction = int (*)(pthread_t, void**);

enum Turn : intptr_t { kNoTurn = 0, kClientTurn = 1, kSerialTurn = 2 };

std::atomic<int> clientsInTurn{0};
std::atomic<bool> serialInTurn{false};
pthread_key_t turnKey;
pthread_once_t turnKeyOnce = PTHREAD_ONCE_INIT;

bool TakingTurns()
{
    static const bool taking = [] {
        const char* linesFile = getenv("DISCSHELL_SIMLINK_LINES");
        return linesFile && *linesFile;
    }();
    return taking;
}

void EndTurn(intptr_t turn)
{
    if (turn == kSerialTurn)
        serialInTurn.store(false);
    else if (turn == kClientTurn)
        clientsInTurn.fetch_sub(1);
}

int WakeFd()
{
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

// What another thread did in its turn is there for the serial thread to see.
void WakeSerial()
{
    const int fd = WakeFd();
    const uint64_t one = 1;
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t ignored = write(fd, &one, sizeof one);
    }
}

// A thread that ends (or is cancelled) in its turn gives it up.
void EndTurnAtExit(void* turn)
{
    const intptr_t ended = reinterpret_cast<intptr_t>(turn);
    EndTurn(ended);
    if (ended != kSerialTurn)
        WakeSerial();
}

void MakeTurnKey()
{
    pthread_key_create(&turnKey, EndTurnAtExit);
}

intptr_t CurrentTurn()
{
    return reinterpret_cast<intptr_t>(pthread_getspecific(turnKey));
}

void Nap()
{
    const struct timespec t = {0, 200 * 1000};
    nanosleep(&t, nullptr);
}

struct timespec Now()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

// How long a thread waits for its turn before it goes ahead. Only a fault
// (a thread waiting for another in its turn) ever reaches it: a loaded
// machine delays a turn by milliseconds, and a turn given up early would
// bring the daemon's races back.
constexpr long kTurnBoundSeconds = 30;

bool PastTurnBound(const struct timespec& since)
{
    const struct timespec now = Now();
    return (now.tv_sec - since.tv_sec) * 1000000000L + (now.tv_nsec - since.tv_nsec) > kTurnBoundSeconds * 1000000000L;
}

void SayLongWait(const char* what)
{
    char line[128];
    const int n =
        snprintf(line, sizeof line, "linkshim: waited %ld seconds for %s, going ahead\n", kTurnBoundSeconds, what);
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line, static_cast<size_t>(n));
}

// The serial thread goes first: it says it wants its turn, then waits for
// the others' turns to end; another thread takes a turn only while the
// serial thread has none. Sequentially consistent, so that of two threads
// starting at once at least one sees the other.
void BeginTurn(intptr_t turn)
{
    const struct timespec since = Now();
    if (turn == kSerialTurn) {
        // Noted first: the daemon cancels its serial thread (a restart of
        // the link) while it waits here, and the turn ends with it.
        pthread_setspecific(turnKey, reinterpret_cast<void*>(turn));
        serialInTurn.store(true);
        while (clientsInTurn.load() > 0) {
            if (PastTurnBound(since)) {
                SayLongWait("the client threads");
                break;
            }
            Nap();
        }
    } else {
        for (;;) {
            clientsInTurn.fetch_add(1);
            if (!serialInTurn.load())
                break;
            clientsInTurn.fetch_sub(1);
            while (serialInTurn.load() && !PastTurnBound(since))
                Nap();
            if (serialInTurn.load()) {
                SayLongWait("the serial thread");
                clientsInTurn.fetch_add(1);
                break;
            }
        }
    }
    pthread_setspecific(turnKey, reinterpret_cast<void*>(turn));
}

// Whose select this is: the serial thread's watches the line (a
// pseudo-terminal slave); every other is a client thread's (the tools'
// sockets, the listening one, or none).
intptr_t TurnOf(int nfds, const fd_set* readable, const fd_set* writable)
{
    for (int fd = 0; fd < nfds && fd < FD_SETSIZE; ++fd)
        if (((readable && FD_ISSET(fd, readable)) || (writable && FD_ISSET(fd, writable))) && IsPtySlave(fd))
            return kSerialTurn;
    return kClientTurn;
}

template <typename Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A wait of the calling thread: its turn ends while it waits, and `next`
// begins once it is back.
template <typename Wait>
auto Waiting(intptr_t next, Wait wait)
{
    pthread_once(&turnKeyOnce, MakeTurnKey);
    EndTurn(CurrentTurn());
    pthread_setspecific(turnKey, nullptr);
    if (next != kSerialTurn)
        WakeSerial();
    const auto result = wait();
    const int saved = errno;
    if (next != kNoTurn)
        BeginTurn(next);
    errno = saved;
    return result;
}

// After a sleep or a join a thread goes on as it was (one that had no turn
// yet, as a client).
intptr_t TurnAfterSleep()
{
    pthread_once(&turnKeyOnce, MakeTurnKey);
    const intptr_t turn = CurrentTurn();
    return turn == kNoTurn ? kClientTurn : turn;
}

// The serial thread's select, which the other threads' waits end too (an
// early end with nothing ready, as a time-out).
int SerialSelect(SelectFunction real, int nfds, fd_set* readable, fd_set* writable, fd_set* exceptional,
                 struct timeval* timeout)
{
    const int wake = WakeFd();
    if (wake < 0 || wake >= FD_SETSIZE)
        return real(nfds, readable, writable, exceptional, timeout);
    fd_set own;
    fd_set* watched = readable;
    if (!watched) {
        FD_ZERO(&own);
        watched = &own;
    }
    FD_SET(wake, watched);
    int result = real(nfds > wake ? nfds : wake + 1, watched, writable, exceptional, timeout);
    if (result > 0 && FD_ISSET(wake, watched)) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = read(wake, &count, sizeof count);
        --result;
    }
    FD_CLR(wake, watched);
    return result;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int select(int nfds, fd_set* readable, fd_set* writable, fd_set* exceptional,
                                                  struct timeval* timeout)
{
    static const SelectFunction real = Real<SelectFunction>("select");
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    if (!TakingTurns())
        return real(nfds, readable, writable, exceptional, timeout);
    const intptr_t next = TurnOf(nfds, readable, writable);
    if (next == kSerialTurn)
        return Waiting(next, [&] { return SerialSelect(real, nfds, readable, writable, exceptional, timeout); });
    return Waiting(next, [&] { return real(nfds, readable, writable, exceptional, timeout); });
}

__attribute__((visibility("default"))) unsigned sleep(unsigned seconds)
{
    static const SleepFunction real = Real<SleepFunction>("sleep");
    if (!TakingTurns())
        return real(seconds);
    return Waiting(TurnAfterSleep(), [&] { return real(seconds); });
}

__attribute__((visibility("default"))) int usleep(useconds_t microseconds)
{
    static const UsleepFunction real = Real<UsleepFunction>("usleep");
    if (!TakingTurns())
        return real(microseconds);
    return Waiting(TurnAfterSleep(), [&] { return real(microseconds); });
}

__attribute__((visibility("default"))) int sigwait(const sigset_t* set, int* signal)
{
    static const SigwaitFunction real = Real<SigwaitFunction>("sigwait");
    if (!TakingTurns())
        return real(set, signal);
    return Waiting(TurnAfterSleep(), [&] { return real(set, signal); });
}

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

__attribute__((visibility("default"))) int pthread_join(pthread_t thread, void** result)
{
    static const JoinFunction real = Real<JoinFunction>("pthread_join");
    if (!TakingTurns())
        return real(thread, result);
    return Waiting(TurnAfterSleep(), [&] { return real(thread, result); });
}

}  // extern "C"
