// A fault-injection shim for the tests, loaded with LD_PRELOAD: it makes
// chosen reads of chosen files fail, come back short, stop early or take
// their time, as a scratched disc, a dying drive or a slow network share
// would, and leaves every other file alone.
//
//   DISCSHELL_FAULTS="RULE;RULE;..."   RULE = EFFECT:GLOB
//
// GLOB is an fnmatch(3) pattern (a '*' crosses slashes) matched against the
// absolute path the file was opened by (relative paths and openat(2) are
// made absolute lexically; symbolic links are not followed). EFFECT is one
// of
//
//   eio[@FROM-TO]       reads fail with EIO; with a byte range, only reads
//                       that reach into [FROM, TO) (TO empty: to the end),
//                       and a read that starts before FROM stops there, as a
//                       drive gives the good sectors before a bad one
//   errno=NAME[@FROM-TO] the same with another errno (EIO, EACCES, ENXIO,
//                       ESTALE, ETIMEDOUT, ENOMEM, EINTR, EAGAIN)
//   openfail=NAME       open(2) itself fails with that errno
//   short[=N]           every read returns at most N bytes (default 1)
//   cut=N               the file ends after N bytes while fstat(2) still
//                       gives its whole size, as a file cut short on a
//                       medium whose directory was not updated
//   slow=MS             every read first sleeps MS milliseconds
//
// Several rules may match one file; their effects add up. A malformed
// DISCSHELL_FAULTS is reported on standard error and the process exits with
// 97, so that a typo cannot pass for a file that reads well.
//
// Intercepted as glibc exports them: open, open64, openat, openat64 and
// their _2 fortified forms; read, pread, pread64, readv, preadv, preadv64 and
// the _chk forms; close, dup, dup2, dup3. Reads through stdio (fread), mmap
// and descriptors above kMaxDescriptors are not affected: the shell reads
// disc files through descriptors, and the archive reader does too. stat(2)
// and directory listings are left true: a medium's directory is read once
// and cached, and a cut file is one whose listing still gives its old size.
// Child processes inherit the shim and its rules with the environment.
//
// Why LD_PRELOAD rather than a FUSE file system: FUSE needs /dev/fuse, the
// fusermount helper and a mount that outlives a crashed test; here (root in
// a container) fusermount is not installed and mounting needs privileges a
// test machine may not grant. A preloaded shim needs nothing but the dynamic
// loader, runs per process, faults byte ranges exactly, and goes away with
// the process it was loaded into.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

constexpr int kMaxRules = 64;
constexpr int kMaxDescriptors = 65536;
constexpr int kBadConfiguration = 97;

enum class Effect { Fail, OpenFail, Short, Cut, Slow };

struct Rule {
    Effect effect = Effect::Fail;
    int error = EIO;
    long long from = 0;
    long long to = -1;  // -1: to the end of the file
    long long amount = 0;
    char glob[PATH_MAX] = {};
};

Rule rules[kMaxRules];
int ruleCount = 0;
// Per descriptor, the rules its file matched, one bit each; 0 untouched.
std::atomic<uint64_t> descriptorRules[kMaxDescriptors];

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using ReadFn = ssize_t (*)(int, void*, size_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);
using ReadvFn = ssize_t (*)(int, const struct iovec*, int);
using PreadvFn = ssize_t (*)(int, const struct iovec*, int, off_t);
using CloseFn = int (*)(int);
using DupFn = int (*)(int);
using Dup2Fn = int (*)(int, int);
using Dup3Fn = int (*)(int, int, int);
using LseekFn = off_t (*)(int, off_t, int);

struct Real {
    OpenFn open, open64;
    OpenatFn openat, openat64;
    ReadFn read;
    PreadFn pread, pread64;
    ReadvFn readv;
    PreadvFn preadv, preadv64;
    CloseFn close;
    DupFn dup;
    Dup2Fn dup2;
    Dup3Fn dup3;
    LseekFn lseek;
} real;

pthread_once_t once = PTHREAD_ONCE_INIT;

[[noreturn]] void BadConfiguration(const char* what, const char* text)
{
    fprintf(stderr, "faultshim: %s in DISCSHELL_FAULTS: \"%s\"\n", what, text);
    _exit(kBadConfiguration);
}

int ErrnoNamed(const char* name, const char* rule)
{
    static const struct {
        const char* name;
        int value;
    } kNames[] = {
        {"EIO", EIO},       {"EACCES", EACCES}, {"ENXIO", ENXIO},   {"ESTALE", ESTALE}, {"ETIMEDOUT", ETIMEDOUT},
        {"ENOMEM", ENOMEM}, {"EINTR", EINTR},   {"EAGAIN", EAGAIN}, {"ENOENT", ENOENT}, {"EPERM", EPERM}};
    for (const auto& known : kNames)
        if (strcmp(known.name, name) == 0)
            return known.value;
    BadConfiguration("unknown errno", rule);
}

long long Number(const char* text, const char* rule)
{
    char* end = nullptr;
    errno = 0;
    const long long value = strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0)
        BadConfiguration("bad number", rule);
    return value;
}

// EFFECT[=ARG][@FROM-TO]:GLOB
void ParseRule(char* text, Rule& rule)
{
    char* colon = strchr(text, ':');
    if (!colon || colon[1] == '\0')
        BadConfiguration("rule without a path pattern", text);
    *colon = '\0';
    if (strlen(colon + 1) >= sizeof rule.glob)
        BadConfiguration("path pattern too long", text);
    strcpy(rule.glob, colon + 1);
    if (char* at = strchr(text, '@')) {
        *at = '\0';
        char* dash = strchr(at + 1, '-');
        if (!dash)
            BadConfiguration("byte range without '-'", text);
        *dash = '\0';
        rule.from = Number(at + 1, text);
        rule.to = dash[1] == '\0' ? -1 : Number(dash + 1, text);
        if (rule.to >= 0 && rule.to <= rule.from)
            BadConfiguration("empty byte range", text);
    }
    char* argument = strchr(text, '=');
    if (argument)
        *argument++ = '\0';
    if (strcmp(text, "eio") == 0 && !argument) {
        rule.effect = Effect::Fail;
    } else if (strcmp(text, "errno") == 0 && argument) {
        rule.effect = Effect::Fail;
        rule.error = ErrnoNamed(argument, text);
    } else if (strcmp(text, "openfail") == 0 && argument) {
        rule.effect = Effect::OpenFail;
        rule.error = ErrnoNamed(argument, text);
    } else if (strcmp(text, "short") == 0) {
        rule.effect = Effect::Short;
        rule.amount = argument ? Number(argument, text) : 1;
        if (rule.amount == 0)
            BadConfiguration("short=0 would read nothing", text);
    } else if (strcmp(text, "cut") == 0 && argument) {
        rule.effect = Effect::Cut;
        rule.amount = Number(argument, text);
    } else if (strcmp(text, "slow") == 0 && argument) {
        rule.effect = Effect::Slow;
        rule.amount = Number(argument, text);
    } else {
        BadConfiguration("unknown effect", text);
    }
    if ((rule.effect != Effect::Fail) && (rule.from != 0 || rule.to != -1))
        BadConfiguration("a byte range is for eio and errno only", text);
}

template <typename Fn>
Fn Next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void Initialise()
{
    real.open = Next<OpenFn>("open");
    real.open64 = Next<OpenFn>("open64");
    real.openat = Next<OpenatFn>("openat");
    real.openat64 = Next<OpenatFn>("openat64");
    real.read = Next<ReadFn>("read");
    real.pread = Next<PreadFn>("pread");
    real.pread64 = Next<PreadFn>("pread64");
    real.readv = Next<ReadvFn>("readv");
    real.preadv = Next<PreadvFn>("preadv");
    real.preadv64 = Next<PreadvFn>("preadv64");
    real.close = Next<CloseFn>("close");
    real.dup = Next<DupFn>("dup");
    real.dup2 = Next<Dup2Fn>("dup2");
    real.dup3 = Next<Dup3Fn>("dup3");
    real.lseek = Next<LseekFn>("lseek");

    const char* setting = getenv("DISCSHELL_FAULTS");
    if (!setting || !*setting)
        return;
    char* copy = strdup(setting);
    char* save = nullptr;
    for (char* text = strtok_r(copy, ";", &save); text; text = strtok_r(nullptr, ";", &save)) {
        if (ruleCount == kMaxRules)
            BadConfiguration("more than 64 rules", setting);
        ParseRule(text, rules[ruleCount++]);
    }
    free(copy);
}

void Ready()
{
    pthread_once(&once, Initialise);
}

// A malformed setting is told at once, not at the first read of a file.
__attribute__((constructor)) void ReadyAtLoad()
{
    Ready();
}

// The path as an absolute one, lexically: relative to the working folder or
// to the folder `dirfd` stands for. False when that cannot be told.
bool AbsolutePath(int dirfd, const char* path, char (&out)[PATH_MAX * 2])
{
    if (!path)
        return false;
    if (path[0] == '/')
        return snprintf(out, sizeof out, "%s", path) < static_cast<int>(sizeof out);
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base))
            return false;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        const ssize_t length = readlink(link, base, sizeof base - 1);
        if (length <= 0)
            return false;
        base[length] = '\0';
    }
    return snprintf(out, sizeof out, "%s/%s", base, path) < static_cast<int>(sizeof out);
}

uint64_t RulesFor(int dirfd, const char* path)
{
    if (ruleCount == 0)
        return 0;
    char absolute[PATH_MAX * 2];
    if (!AbsolutePath(dirfd, path, absolute))
        return 0;
    uint64_t matched = 0;
    for (int i = 0; i < ruleCount; ++i)
        if (fnmatch(rules[i].glob, absolute, 0) == 0)
            matched |= uint64_t{1} << i;
    return matched;
}

uint64_t RulesOf(int fd)
{
    return fd >= 0 && fd < kMaxDescriptors ? descriptorRules[fd].load(std::memory_order_acquire) : 0;
}

void Track(int fd, uint64_t matched)
{
    if (fd >= 0 && fd < kMaxDescriptors)
        descriptorRules[fd].store(matched, std::memory_order_release);
}

// Opens through `opener` unless an openfail rule refuses first; the
// descriptor then carries the rules its path matched.
template <typename Opener>
int Open(int dirfd, const char* path, Opener opener)
{
    Ready();
    const uint64_t matched = RulesFor(dirfd, path);
    for (int i = 0; i < ruleCount; ++i)
        if ((matched >> i & 1) && rules[i].effect == Effect::OpenFail) {
            errno = rules[i].error;
            return -1;
        }
    const int fd = opener();
    if (fd >= 0)
        Track(fd, matched);
    return fd;
}

void SleepMs(long long ms)
{
    timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
}

// What a read of `count` bytes at `offset` (-1: the descriptor's own,
// asked for when needed) may do under the rules `matched`: fail with an
// errno (returned as a negative number), or go ahead with at most the count
// returned (0: the end of the file).
long long Allowed(int fd, uint64_t matched, long long offset, size_t count)
{
    long long allowed = static_cast<long long>(count > SSIZE_MAX ? SSIZE_MAX : count);
    const auto position = [&] {
        if (offset < 0)
            offset = real.lseek(fd, 0, SEEK_CUR);
        return offset;
    };
    for (int i = 0; i < ruleCount; ++i) {
        if (!(matched >> i & 1))
            continue;
        const Rule& rule = rules[i];
        switch (rule.effect) {
        case Effect::Slow: SleepMs(rule.amount); break;
        case Effect::Short:
            if (allowed > rule.amount)
                allowed = rule.amount;
            break;
        case Effect::Cut: {
            const long long at = position();
            if (at < 0)
                break;
            const long long left = at >= rule.amount ? 0 : rule.amount - at;
            if (allowed > left)
                allowed = left;
            break;
        }
        case Effect::Fail: {
            if (rule.from == 0 && rule.to < 0)
                return -rule.error;
            const long long at = position();
            if (at < 0)
                return -rule.error;
            const bool beforeRange = at < rule.from;
            const bool afterRange = rule.to >= 0 && at >= rule.to;
            if (afterRange)
                break;
            if (!beforeRange)
                return -rule.error;
            if (allowed > rule.from - at)
                allowed = rule.from - at;
            break;
        }
        case Effect::OpenFail: break;
        }
    }
    return allowed;
}

// A read of one buffer under the descriptor's rules, through `reader`.
template <typename Reader>
ssize_t Read(int fd, size_t count, long long offset, Reader reader)
{
    Ready();
    const uint64_t matched = RulesOf(fd);
    if (matched == 0 || count == 0)
        return reader(count);
    const long long allowed = Allowed(fd, matched, offset, count);
    if (allowed < 0) {
        errno = static_cast<int>(-allowed);
        return -1;
    }
    if (allowed == 0)
        return 0;
    return reader(static_cast<size_t>(allowed));
}

// A faulted readv fills the first buffer that has room, at most: a short
// read, which every reader of descriptors must take.
const struct iovec* FirstRoom(const struct iovec* iov, int count)
{
    for (int i = 0; i < count; ++i)
        if (iov[i].iov_len > 0)
            return &iov[i];
    return nullptr;
}

int ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, int) : 0;
}

}  // namespace

extern "C" {

// Tells a test that the shim is loaded, and how many rules it read.
__attribute__((visibility("default"))) int discshell_faultshim_rules()
{
    Ready();
    return ruleCount;
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open(AT_FDCWD, path, [&] { return real.open(path, flags, mode); });
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open(AT_FDCWD, path, [&] { return real.open64(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open(dirfd, path, [&] { return real.openat(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open(dirfd, path, [&] { return real.openat64(dirfd, path, flags, mode); });
}

int __open_2(const char* path, int flags)
{
    return Open(AT_FDCWD, path, [&] { return real.open(path, flags, 0); });
}

int __open64_2(const char* path, int flags)
{
    return Open(AT_FDCWD, path, [&] { return real.open64(path, flags, 0); });
}

int __openat_2(int dirfd, const char* path, int flags)
{
    return Open(dirfd, path, [&] { return real.openat(dirfd, path, flags, 0); });
}

int __openat64_2(int dirfd, const char* path, int flags)
{
    return Open(dirfd, path, [&] { return real.openat64(dirfd, path, flags, 0); });
}

ssize_t read(int fd, void* buffer, size_t count)
{
    return Read(fd, count, -1, [&](size_t n) { return real.read(fd, buffer, n); });
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t)
{
    return read(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    return Read(fd, count, offset, [&](size_t n) { return real.pread(fd, buffer, n, offset); });
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    return Read(fd, count, offset, [&](size_t n) { return real.pread64(fd, buffer, n, offset); });
}

ssize_t __pread_chk(int fd, void* buffer, size_t count, off_t offset, size_t)
{
    return pread(fd, buffer, count, offset);
}

ssize_t __pread64_chk(int fd, void* buffer, size_t count, off_t offset, size_t)
{
    return pread64(fd, buffer, count, offset);
}

ssize_t readv(int fd, const struct iovec* iov, int count)
{
    Ready();
    const struct iovec* room = RulesOf(fd) ? FirstRoom(iov, count) : nullptr;
    if (!room)
        return real.readv(fd, iov, count);
    return Read(fd, room->iov_len, -1, [&](size_t n) { return real.read(fd, room->iov_base, n); });
}

ssize_t preadv(int fd, const struct iovec* iov, int count, off_t offset)
{
    Ready();
    const struct iovec* room = RulesOf(fd) ? FirstRoom(iov, count) : nullptr;
    if (!room)
        return real.preadv(fd, iov, count, offset);
    return Read(fd, room->iov_len, offset, [&](size_t n) { return real.pread(fd, room->iov_base, n, offset); });
}

ssize_t preadv64(int fd, const struct iovec* iov, int count, off_t offset)
{
    Ready();
    const struct iovec* room = RulesOf(fd) ? FirstRoom(iov, count) : nullptr;
    if (!room)
        return real.preadv64(fd, iov, count, offset);
    return Read(fd, room->iov_len, offset, [&](size_t n) { return real.pread64(fd, room->iov_base, n, offset); });
}

int close(int fd)
{
    Ready();
    Track(fd, 0);
    return real.close(fd);
}

int dup(int fd)
{
    Ready();
    const int copy = real.dup(fd);
    if (copy >= 0)
        Track(copy, RulesOf(fd));
    return copy;
}

int dup2(int fd, int target)
{
    Ready();
    const int copy = real.dup2(fd, target);
    if (copy >= 0)
        Track(copy, RulesOf(fd));
    return copy;
}

int dup3(int fd, int target, int flags)
{
    Ready();
    const int copy = real.dup3(fd, target, flags);
    if (copy >= 0)
        Track(copy, RulesOf(fd));
    return copy;
}

}  // extern "C"
