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
//   count               nothing: the reads are only counted (as every
//                       rule's are, see Counters below)
//   drive=MODEL[,scale=F][,spinning]
//                       the files are on a disc in a CD-ROM drive of
//                       DriveModel.h's table (cd52, cd8), each read charged
//                       its seek, its bytes and after an idle the spin-up,
//                       by sleeping (see A drive below)
//
// Several rules may match one file; their effects add up (but a file is on
// one drive: the first drive rule's). A malformed DISCSHELL_FAULTS is
// reported on standard error and the process exits with 97, so that a typo
// cannot pass for a file that reads well.
//
// A drive. Each drive rule is one drive: one head and one clock for every
// file it matches (a regular file opened for reading only), in every thread,
// its reads served one at a time while the reader sleeps its charge. The
// place of a read on the disc:
//   - a GLOB not ending in "/*" names disc images: the offset in the file;
//   - a GLOB ending in "/*" names the files of a disc in a folder, the
//     folder being the shortest leading part of the path that the GLOB
//     without its "/*" matches: the file's place in the folder's layout plus
//     the offset. The layout is that of a walk of the folder, each folder's
//     entries in the byte order of their names, a subfolder's files where
//     its name comes, each file starting on the sector after the one before,
//     as a disc image is written; it is made at the first open of one of its
//     files and kept for the process (a file that was not there then is put
//     after the end).
// A read is charged for the whole sectors (2048 bytes) it touches that no
// read brought in before, the system's page cache keeping what was read off
// a disc (per process: each one starts cold). A read of sectors all read
// before costs nothing and leaves the head. Else: the spin-up if the drive
// is at rest or idled, then for each run of sectors not read before, the
// head's move to it and the run's bytes (DriveModel.h). The reader sleeps
// the charge times F (scale=, 1 when not given), less the time the real read
// took and any time the shim spent laying out a folder. With scale=0 it
// never sleeps and real time never makes a drive idle (only
// discshell_faultshim_idle does), so the counters follow from the reads
// alone. A drive starts at rest, unless `spinning` is given.
//
// Counters: for each pattern (GLOB), its files' reads and bytes, and for a
// drive its disc bytes, read-through bytes, seeks, spin-ups and the time
// charged in its own figures; ShimCounters.h reads them: in the process
// through discshell_faultshim_counters (with discshell_faultshim_reset,
// discshell_faultshim_idle and discshell_faultshim_place beside it), and
// from any process through the file DISCSHELL_FAULTS_COUNTERS names, to
// which each process appends its lines (those not all zero) as it exits
// normally.
//
// Intercepted as glibc exports them: open, open64, openat, openat64 and
// their _2 fortified forms; read, pread, pread64, readv, preadv, preadv64 and
// the _chk forms; close, dup, dup2, dup3. Reads through stdio (fread), mmap
// and descriptors above kMaxDescriptors are not affected nor charged: the
// shell reads disc files through descriptors, and the archive reader does
// too, through the shell's own callbacks (pread); no reader maps a disc
// file. stat(2) and directory listings are left true and free: a medium's
// directory is read once and cached, and a cut file is one whose listing
// still gives its old size. Child processes inherit the shim and its rules
// with the environment.
//
// Why LD_PRELOAD rather than a FUSE file system: FUSE needs /dev/fuse, the
// fusermount helper and a mount that outlives a crashed test; here (root in
// a container) fusermount is not installed and mounting needs privileges a
// test machine may not grant. A preloaded shim needs nothing but the dynamic
// loader, runs per process, faults byte ranges exactly, and goes away with
// the process it was loaded into.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <math.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "DriveModel.h"
#include "ShimCounters.h"

namespace {

constexpr int kMaxRules = 64;
constexpr int kMaxDescriptors = 65536;
constexpr int kMaxDiscs = 1024;
constexpr int kBadConfiguration = 97;

enum class Effect { Fail, OpenFail, Short, Cut, Slow, Count, Drive };

struct Rule {
    Effect effect = Effect::Fail;
    int error = EIO;
    long long from = 0;
    long long to = -1;  // -1: to the end of the file
    long long amount = 0;
    int counted = 0;  // the rule whose counters this one's reads go to: the first on its glob
    char glob[PATH_MAX] = {};
};

constinit Rule rules[kMaxRules];
int ruleCount = 0;
uint64_t driveRules = 0;    // one bit per drive rule
uint64_t passiveRules = 0;  // rules that change no read: count and drive
// Per descriptor, the rules its file matched, one bit each; 0 untouched.
std::atomic<uint64_t> descriptorRules[kMaxDescriptors];
// Per descriptor on a drive, its disc (index + 1; 0 none) and its file's place there.
std::atomic<int> descriptorDisc[kMaxDescriptors];
std::atomic<long long> descriptorPlace[kMaxDescriptors];
const char* countersFile = nullptr;

struct Tally {
    std::atomic<long long> reads, bytes, discBytes, readThrough, seeks, spinUps, chargedNs;
};
Tally tallies[kMaxRules];

// A drive rule's drive. What follows `lock` is kept under it.
struct DriveState {
    const drive_model::Drive* model = nullptr;
    double scale = 1;
    bool startsSpinning = false;
    bool folderDisc = false;
    char rootGlob[PATH_MAX] = {};  // a folder disc's glob without its "/*"
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    bool spinning = false;
    int headDisc = -1;  // -1: at the centre of whichever disc comes first
    long long head = 0;
    long long lastEndNs = 0;
    long long passedNs = 0;  // idle time told by discshell_faultshim_idle since
    long long owedNs = 0;    // the shim's own time, taken off the sleeps that follow
};
// Constant-initialised, so that the constructor below, which parses the
// rules, cannot run before them.
constinit DriveState drives[kMaxRules];

struct Range {
    long long from, to;
};

// A disc in a drive: an image file, or a folder with its layout. Made under
// discLock and never freed; `cached` is kept under its drive's lock.
struct Disc {
    int drive = -1;
    bool folder = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string root;
    std::unordered_map<std::string, long long> places;  // path under the root: place
    long long end = 0;
    std::vector<Range> cached;  // sectors read before, sorted, apart
};
Disc* discs[kMaxDiscs];
int discCount = 0;
pthread_mutex_t discLock = PTHREAD_MUTEX_INITIALIZER;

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

long long NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// MODEL[,scale=F][,spinning], for the drive of rule `index`.
void ParseDrive(char* argument, int index, const char* text)
{
    DriveState& drive = drives[index];
    char* save = nullptr;
    char* model = strtok_r(argument, ",", &save);
    drive.model = model ? drive_model::DriveNamed(model) : nullptr;
    if (!drive.model)
        BadConfiguration("unknown drive", text);
    for (char* option = strtok_r(nullptr, ",", &save); option; option = strtok_r(nullptr, ",", &save)) {
        if (strncmp(option, "scale=", 6) == 0) {
            char* end = nullptr;
            errno = 0;
            drive.scale = strtod(option + 6, &end);
            if (errno != 0 || end == option + 6 || *end != '\0' || !(drive.scale >= 0 && drive.scale <= 1000))
                BadConfiguration("bad drive scale", text);
        } else if (strcmp(option, "spinning") == 0) {
            drive.startsSpinning = true;
        } else {
            BadConfiguration("unknown drive option", text);
        }
    }
    const Rule& rule = rules[index];
    const size_t length = strlen(rule.glob);
    drive.folderDisc = length > 2 && strcmp(rule.glob + length - 2, "/*") == 0;
    if (drive.folderDisc) {
        memcpy(drive.rootGlob, rule.glob, length - 2);
        drive.rootGlob[length - 2] = '\0';
    }
    drive.spinning = drive.startsSpinning;
    drive.lastEndNs = NowNs();
}

// EFFECT[=ARG][@FROM-TO]:GLOB
void ParseRule(char* text, int index)
{
    Rule& rule = rules[index];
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
    } else if (strcmp(text, "count") == 0 && !argument) {
        rule.effect = Effect::Count;
        passiveRules |= uint64_t{1} << index;
    } else if (strcmp(text, "drive") == 0 && argument) {
        rule.effect = Effect::Drive;
        ParseDrive(argument, index, text);
        driveRules |= uint64_t{1} << index;
        passiveRules |= uint64_t{1} << index;
    } else {
        BadConfiguration("unknown effect", text);
    }
    if ((rule.effect != Effect::Fail) && (rule.from != 0 || rule.to != -1))
        BadConfiguration("a byte range is for eio and errno only", text);
    rule.counted = index;
    for (int i = 0; i < index; ++i)
        if (strcmp(rules[i].glob, rule.glob) == 0) {
            rule.counted = i;
            break;
        }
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
    if (const char* file = getenv("DISCSHELL_FAULTS_COUNTERS"); file && *file)
        countersFile = strdup(file);
    char* copy = strdup(setting);
    char* save = nullptr;
    for (char* text = strtok_r(copy, ";", &save); text; text = strtok_r(nullptr, ";", &save)) {
        if (ruleCount == kMaxRules)
            BadConfiguration("more than 64 rules", setting);
        ParseRule(text, ruleCount);
        ++ruleCount;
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

uint64_t RulesFor(const char* absolute)
{
    uint64_t matched = 0;
    for (int i = 0; i < ruleCount; ++i)
        if (fnmatch(rules[i].glob, absolute, 0) == 0)
            matched |= uint64_t{1} << i;
    return matched;
}

int DriveOf(uint64_t matched)
{
    const uint64_t drive = matched & driveRules;
    return drive ? __builtin_ctzll(drive) : -1;
}

uint64_t RulesOf(int fd)
{
    return fd >= 0 && fd < kMaxDescriptors ? descriptorRules[fd].load(std::memory_order_acquire) : 0;
}

void Track(int fd, uint64_t matched, int disc = 0, long long place = 0)
{
    if (fd < 0 || fd >= kMaxDescriptors)
        return;
    descriptorDisc[fd].store(disc, std::memory_order_relaxed);
    descriptorPlace[fd].store(place, std::memory_order_relaxed);
    descriptorRules[fd].store(matched, std::memory_order_release);
}

void TrackCopy(int copy, int fd)
{
    if (fd >= 0 && fd < kMaxDescriptors)
        Track(copy, RulesOf(fd), descriptorDisc[fd].load(std::memory_order_relaxed),
              descriptorPlace[fd].load(std::memory_order_relaxed));
    else
        Track(copy, 0);
}

// An absolute path without its ".", ".." and doubled slashes, in place.
void Normalise(char* path)
{
    size_t length = 0;
    const char* in = path;
    while (*in) {
        while (*in == '/')
            ++in;
        const char* start = in;
        while (*in && *in != '/')
            ++in;
        const size_t n = static_cast<size_t>(in - start);
        if (n == 0 || (n == 1 && start[0] == '.'))
            continue;
        if (n == 2 && start[0] == '.' && start[1] == '.') {
            while (length > 0 && path[length - 1] != '/')
                --length;
            if (length > 0)
                --length;
            continue;
        }
        path[length++] = '/';
        memmove(path + length, start, n);
        length += n;
    }
    if (length == 0)
        path[length++] = '/';
    path[length] = '\0';
}

// The length of the folder disc's root in `path`: the shortest leading part
// the root pattern matches; 0 for none.
size_t RootLength(const char* rootGlob, char* path)
{
    for (size_t i = 1; path[i]; ++i) {
        if (path[i] != '/')
            continue;
        path[i] = '\0';
        const bool root = fnmatch(rootGlob, path, 0) == 0;
        path[i] = '/';
        if (root)
            return i;
    }
    return 0;
}

// The layout of a folder disc: every regular file under `folder`, in the
// walk's order, each on the sector after the one before.
void LayOut(std::string& folder, std::string& relative, Disc& disc)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const size_t folderLength = folder.size();
        const size_t relativeLength = relative.size();
        folder += '/';
        folder += name;
        relative += name;
        struct stat info {};
        if (lstat(folder.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                relative += '/';
                LayOut(folder, relative, disc);
            } else if (S_ISREG(info.st_mode)) {
                disc.places.emplace(relative, disc.end);
                disc.end += drive_model::SectorEnd(info.st_size);
            }
        }
        folder.resize(folderLength);
        relative.resize(relativeLength);
    }
}

Disc* NewDisc(int drive)
{
    if (discCount == kMaxDiscs)
        return nullptr;
    Disc* disc = new Disc;
    disc->drive = drive;
    discs[discCount++] = disc;
    return disc;
}

// The disc of a regular file on drive `drive`, and the file's place on it:
// the disc's index + 1 (0: none, more discs than the shim keeps).
int PlaceOf(int drive, const char* absolute, const struct stat& info, long long& place)
{
    DriveState& state = drives[drive];
    char normal[PATH_MAX * 2];
    snprintf(normal, sizeof normal, "%s", absolute);
    Normalise(normal);
    const size_t rootLength = state.folderDisc ? RootLength(state.rootGlob, normal) : 0;
    place = 0;
    pthread_mutex_lock(&discLock);
    int index = 0;
    for (; index < discCount; ++index) {
        const Disc& disc = *discs[index];
        if (disc.drive != drive)
            continue;
        if (rootLength ? disc.folder && disc.root.compare(0, std::string::npos, normal, rootLength) == 0
                       : !disc.folder && disc.device == info.st_dev && disc.inode == info.st_ino)
            break;
    }
    const bool known = index < discCount;
    Disc* disc = known ? discs[index] : NewDisc(drive);
    if (disc && !known) {
        if (rootLength) {
            disc->folder = true;
            disc->root.assign(normal, rootLength);
            const long long start = NowNs();
            std::string folder = disc->root;
            std::string relative;
            LayOut(folder, relative, *disc);
            pthread_mutex_lock(&state.lock);
            state.owedNs += NowNs() - start;
            pthread_mutex_unlock(&state.lock);
        } else {
            disc->device = info.st_dev;
            disc->inode = info.st_ino;
        }
    }
    if (disc && disc->folder) {
        const std::string relative(normal + rootLength + 1);
        auto found = disc->places.find(relative);
        if (found == disc->places.end()) {
            found = disc->places.emplace(relative, disc->end).first;
            disc->end += drive_model::SectorEnd(info.st_size);
        }
        place = found->second;
    }
    const int result = disc ? index + 1 : 0;
    pthread_mutex_unlock(&discLock);
    return result;
}

// Opens through `opener` unless an openfail rule refuses first; the
// descriptor then carries the rules its path matched, and on a drive (a
// regular file opened for reading only) its disc and place.
template <typename Opener>
int Open(int dirfd, const char* path, int flags, Opener opener)
{
    Ready();
    char absolute[PATH_MAX * 2];
    const uint64_t matched = ruleCount > 0 && AbsolutePath(dirfd, path, absolute) ? RulesFor(absolute) : 0;
    for (int i = 0; i < ruleCount; ++i)
        if ((matched >> i & 1) && rules[i].effect == Effect::OpenFail) {
            errno = rules[i].error;
            return -1;
        }
    const int fd = opener();
    if (fd < 0)
        return fd;
    const int saved = errno;
    int disc = 0;
    long long place = 0;
    struct stat info {};
    // A disc is read only: a file written (as a test makes its disc) is not placed.
    if (const int drive = DriveOf(matched);
        drive >= 0 && (flags & O_ACCMODE) == O_RDONLY && fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        disc = PlaceOf(drive, absolute, info, place);
    Track(fd, matched, disc, place);
    errno = saved;
    return fd;
}

void SleepNs(long long ns)
{
    if (ns <= 0)
        return;
    timespec wait{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
}

void SleepMs(long long ms)
{
    SleepNs(ms * 1000000LL);
}

// Adds [from, to) to the sorted, apart ranges.
void Insert(std::vector<Range>& ranges, long long from, long long to)
{
    auto first = std::lower_bound(ranges.begin(), ranges.end(), from,
                                  [](const Range& range, long long at) { return range.to < at; });
    auto last = first;
    for (; last != ranges.end() && last->from <= to; ++last) {
        from = std::min(from, last->from);
        to = std::max(to, last->to);
    }
    first = ranges.erase(first, last);
    ranges.insert(first, Range{from, to});
}

// Charges a read of disc places [from, to) on `drive` and sleeps for it;
// `realNs` is what the real read took.
void Charge(int drive, int discIndex, long long from, long long to, long long realNs)
{
    DriveState& state = drives[drive];
    const drive_model::Drive& model = *state.model;
    Tally& tally = tallies[rules[drive].counted];
    Disc& disc = *discs[discIndex];
    const long long first = drive_model::SectorStart(from);
    const long long last = drive_model::SectorEnd(to);
    pthread_mutex_lock(&state.lock);
    std::vector<Range>& cached = disc.cached;
    auto next = std::lower_bound(cached.begin(), cached.end(), first,
                                 [](const Range& range, long long at) { return range.to <= at; });
    double ms = 0;
    bool charged = false;
    for (long long at = first; at < last;) {
        if (next != cached.end() && next->from <= at) {
            at = std::max(at, next->to);
            ++next;
            continue;
        }
        const long long end = next != cached.end() && next->from < last ? next->from : last;
        if (!charged) {
            const long long idleNs =
                (state.scale > 0 ? static_cast<long long>((NowNs() - state.lastEndNs) / state.scale) : 0) +
                state.passedNs;
            if (!state.spinning || idleNs >= static_cast<long long>(model.idleMs * 1e6)) {
                ms += model.spinUpMs;
                ++tally.spinUps;
                state.spinning = true;
            }
            charged = true;
        }
        if (state.headDisc >= 0 && state.headDisc != discIndex) {
            ms += drive_model::SeekMs(model, drive_model::kDiscBytes);
            ++tally.seeks;
        } else {
            const drive_model::Move move = drive_model::MoveHead(model, state.head, at);
            ms += move.ms;
            tally.seeks += move.seek ? 1 : 0;
            tally.readThrough += move.readThrough;
        }
        ms += drive_model::ReadMs(model, at, end - at);
        tally.discBytes += end - at;
        state.headDisc = discIndex;
        state.head = end;
        at = end;
    }
    if (charged) {
        Insert(cached, first, last);
        const long long chargedNs = llround(ms * 1e6);
        tally.chargedNs += chargedNs;
        long long sleep = llround(ms * 1e6 * state.scale) - realNs;
        const long long owed = std::min(std::max(sleep, 0LL), state.owedNs);
        state.owedNs -= owed;
        SleepNs(sleep - owed);
        state.lastEndNs = NowNs();
        state.passedNs = 0;
    }
    pthread_mutex_unlock(&state.lock);
}

// Counts a read that gave `got` bytes at `at` (-1: not known) under the
// rules `matched`, and charges it on its drive.
void Account(int fd, uint64_t matched, long long at, ssize_t got, long long realNs)
{
    for (int i = 0; i < ruleCount; ++i)
        if ((matched >> i & 1) && rules[i].counted == i) {
            ++tallies[i].reads;
            tallies[i].bytes += got;
        }
    const int drive = DriveOf(matched);
    const int disc = fd < kMaxDescriptors ? descriptorDisc[fd].load(std::memory_order_relaxed) : 0;
    if (drive < 0 || disc == 0 || got <= 0 || at < 0)
        return;
    const long long place = descriptorPlace[fd].load(std::memory_order_relaxed);
    Charge(drive, disc - 1, place + at, place + at + got, realNs);
}

// A read through `reader` (no arguments) that is counted and charged:
// `offset` is the read's own, -1 for the descriptor's.
template <typename Reader>
ssize_t Counted(int fd, uint64_t matched, long long offset, Reader reader)
{
    const long long at = offset < 0 && (matched & driveRules) ? real.lseek(fd, 0, SEEK_CUR) : offset;
    const long long start = NowNs();
    const ssize_t got = reader();
    if (got >= 0) {
        const int saved = errno;
        Account(fd, matched, at, got, NowNs() - start);
        errno = saved;
    }
    return got;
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
        case Effect::OpenFail:
        case Effect::Count:
        case Effect::Drive: break;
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
    return Counted(fd, matched, offset,
                   [&]() -> ssize_t { return allowed == 0 ? 0 : reader(static_cast<size_t>(allowed)); });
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

// A vectored read: whole when only counted or charged, else as its first
// buffer with room.
template <typename Whole, typename One>
ssize_t ReadVector(int fd, const struct iovec* iov, int count, long long offset, Whole whole, One one)
{
    Ready();
    const uint64_t matched = RulesOf(fd);
    if (matched == 0)
        return whole();
    if ((matched & ~passiveRules) == 0)
        return Counted(fd, matched, offset, whole);
    const struct iovec* room = FirstRoom(iov, count);
    if (!room)
        return whole();
    return Read(fd, room->iov_len, offset, [&](size_t n) { return one(room->iov_base, n); });
}

int ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, int) : 0;
}

// Each pattern's counters, appended to DISCSHELL_FAULTS_COUNTERS's file as
// the process ends.
__attribute__((destructor)) void WriteCounters()
{
    if (!countersFile)
        return;
    const int fd = real.open(countersFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    for (int i = 0; i < ruleCount; ++i) {
        if (rules[i].counted != i)
            continue;
        const Tally& tally = tallies[i];
        if (tally.reads == 0)
            continue;
        char line[PATH_MAX + 512];
        const int length = snprintf(line, sizeof line,
                                    "%d\treads=%lld bytes=%lld disc_bytes=%lld read_through=%lld seeks=%lld "
                                    "spin_ups=%lld charged_ns=%lld\t%s\n",
                                    static_cast<int>(getpid()), tally.reads.load(), tally.bytes.load(),
                                    tally.discBytes.load(), tally.readThrough.load(), tally.seeks.load(),
                                    tally.spinUps.load(), tally.chargedNs.load(), rules[i].glob);
        if (length > 0 && length < static_cast<int>(sizeof line) && write(fd, line, static_cast<size_t>(length)) < 0)
            break;
    }
    real.close(fd);
}

}  // namespace

extern "C" {

// Tells a test that the shim is loaded, and how many rules it read.
__attribute__((visibility("default"))) int discshell_faultshim_rules()
{
    Ready();
    return ruleCount;
}

__attribute__((visibility("default"))) int discshell_faultshim_counters(const char* glob,
                                                                        discshell_faultshim_counters* out)
{
    Ready();
    for (int i = 0; i < ruleCount; ++i) {
        if (strcmp(rules[i].glob, glob) != 0)
            continue;
        const Tally& tally = tallies[rules[i].counted];
        *out = {tally.reads.load(), tally.bytes.load(),   tally.discBytes.load(), tally.readThrough.load(),
                tally.seeks.load(), tally.spinUps.load(), tally.chargedNs.load()};
        return 1;
    }
    return 0;
}

__attribute__((visibility("default"))) void discshell_faultshim_reset()
{
    Ready();
    for (Tally& tally : tallies)
        for (std::atomic<long long>* counter : {&tally.reads, &tally.bytes, &tally.discBytes, &tally.readThrough,
                                                &tally.seeks, &tally.spinUps, &tally.chargedNs})
            counter->store(0);
    pthread_mutex_lock(&discLock);
    for (int i = 0; i < ruleCount; ++i) {
        if (!(driveRules >> i & 1))
            continue;
        DriveState& state = drives[i];
        pthread_mutex_lock(&state.lock);
        state.spinning = state.startsSpinning;
        state.headDisc = -1;
        state.head = 0;
        state.lastEndNs = NowNs();
        state.passedNs = 0;
        state.owedNs = 0;
        for (int d = 0; d < discCount; ++d)
            if (discs[d]->drive == i)
                discs[d]->cached.clear();
        pthread_mutex_unlock(&state.lock);
    }
    pthread_mutex_unlock(&discLock);
}

__attribute__((visibility("default"))) void discshell_faultshim_idle(long long ms)
{
    Ready();
    for (int i = 0; i < ruleCount; ++i) {
        if (!(driveRules >> i & 1))
            continue;
        pthread_mutex_lock(&drives[i].lock);
        drives[i].passedNs += ms * 1000000LL;
        pthread_mutex_unlock(&drives[i].lock);
    }
}

__attribute__((visibility("default"))) long long discshell_faultshim_place(const char* path)
{
    Ready();
    char absolute[PATH_MAX * 2];
    struct stat info {};
    const int drive = AbsolutePath(AT_FDCWD, path, absolute) ? DriveOf(RulesFor(absolute)) : -1;
    if (drive < 0 || stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    long long place = 0;
    return PlaceOf(drive, absolute, info, place) ? place : -1;
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open(AT_FDCWD, path, flags, [&] { return real.open(path, flags, mode); });
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open(AT_FDCWD, path, flags, [&] { return real.open64(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open(dirfd, path, flags, [&] { return real.openat(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open(dirfd, path, flags, [&] { return real.openat64(dirfd, path, flags, mode); });
}

int __open_2(const char* path, int flags)
{
    return Open(AT_FDCWD, path, flags, [&] { return real.open(path, flags, 0); });
}

int __open64_2(const char* path, int flags)
{
    return Open(AT_FDCWD, path, flags, [&] { return real.open64(path, flags, 0); });
}

int __openat_2(int dirfd, const char* path, int flags)
{
    return Open(dirfd, path, flags, [&] { return real.openat(dirfd, path, flags, 0); });
}

int __openat64_2(int dirfd, const char* path, int flags)
{
    return Open(dirfd, path, flags, [&] { return real.openat64(dirfd, path, flags, 0); });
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
    return ReadVector(
        fd, iov, count, -1, [&] { return real.readv(fd, iov, count); },
        [&](void* buffer, size_t n) { return real.read(fd, buffer, n); });
}

ssize_t preadv(int fd, const struct iovec* iov, int count, off_t offset)
{
    return ReadVector(
        fd, iov, count, offset, [&] { return real.preadv(fd, iov, count, offset); },
        [&](void* buffer, size_t n) { return real.pread(fd, buffer, n, offset); });
}

ssize_t preadv64(int fd, const struct iovec* iov, int count, off_t offset)
{
    return ReadVector(
        fd, iov, count, offset, [&] { return real.preadv64(fd, iov, count, offset); },
        [&](void* buffer, size_t n) { return real.pread64(fd, buffer, n, offset); });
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
        TrackCopy(copy, fd);
    return copy;
}

int dup2(int fd, int target)
{
    Ready();
    const int copy = real.dup2(fd, target);
    if (copy >= 0)
        TrackCopy(copy, fd);
    return copy;
}

int dup3(int fd, int target, int flags)
{
    Ready();
    const int copy = real.dup3(fd, target, flags);
    if (copy >= 0)
        TrackCopy(copy, fd);
    return copy;
}

}  // extern "C"
