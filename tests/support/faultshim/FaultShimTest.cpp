// The fault-injection shim, preloaded into this test with the rules of its
// CMakeLists.txt: each effect on the file it names, in a folder called
// FaultShimTest-*, and nothing on any other file; the drives' charges
// checked against their table's figures (DriveModel.h).
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/faultshim/DriveModel.h"
#include "support/faultshim/ShimCounters.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class FaultShimTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/FaultShimTest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        char plain[] = "/tmp/shimplainXXXXXX";
        ASSERT_NE(mkdtemp(plain), nullptr);
        elsewhere_ = plain;
        for (const char* name : {"eio.bin", "range.bin", "stale.bin", "locked.bin", "short.bin", "cut.bin", "slow.bin",
                                 "both.bin", "other.bin", "counted.bin"}) {
            Write(folder_ / name);
            Write(elsewhere_ / name);
        }
        const auto reset = faultshim::ShimFunction<faultshim::ResetFn>("discshell_faultshim_reset");
        ASSERT_NE(reset, nullptr) << "the shim is not preloaded";
        reset();
    }
    void TearDown() override
    {
        fs::remove_all(folder_);
        fs::remove_all(elsewhere_);
    }

    // 300 bytes, each its offset's low byte, so a read shows where it was.
    static void Write(const fs::path& path)
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 300; ++i)
            out.put(static_cast<char>(i & 0xFF));
    }

    // Reads a whole file as a careful reader does: on through short reads
    // to the end; the errno of a failed read, 0 else.
    static int ReadAll(const fs::path& path, std::vector<unsigned char>& bytes)
    {
        bytes.clear();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        unsigned char block[64];
        int error = 0;
        for (;;) {
            const ssize_t got = ::read(fd, block, sizeof block);
            if (got < 0) {
                error = errno;
                break;
            }
            if (got == 0)
                break;
            bytes.insert(bytes.end(), block, block + got);
        }
        ::close(fd);
        return error;
    }

    static bool IsPrefix(const std::vector<unsigned char>& bytes)
    {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != (i & 0xFF))
                return false;
        return true;
    }

    // A file of `size` bytes, all a hole: nothing to write.
    static void MakeFile(const fs::path& path, off_t size)
    {
        fs::create_directories(path.parent_path());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }

    static void ReadAt(int fd, off_t at, std::size_t bytes)
    {
        std::vector<char> buffer(bytes);
        ASSERT_EQ(::pread(fd, buffer.data(), bytes, at), static_cast<ssize_t>(bytes)) << "at " << at;
    }

    static faultshim::Counters CountersOf(const std::string& glob)
    {
        faultshim::Counters counters{};
        EXPECT_TRUE(faultshim::CountersOf(glob, counters)) << glob;
        return counters;
    }

    // Runs `argv` with only `environment`; its exit status, -1 if it did not exit.
    static int Run(std::vector<std::string> argv, std::vector<std::string> environment)
    {
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    fs::path folder_;
    fs::path elsewhere_;
};

// The drives of CMakeLists.txt's rules.
const char* const kImageDrive = "*/FaultShimTest-*/disc.iso";
const char* const kFolderDrive = "*/FaultShimTest-*/folder/*";
const char* const kSlowDrive = "*/FaultShimTest-*/threads/*";
const drive_model::Drive& kCd52 = *drive_model::DriveNamed("cd52");
const drive_model::Drive& kCd8 = *drive_model::DriveNamed("cd8");
constexpr off_t kMiB = 1 << 20;
constexpr std::size_t kPiece = 64 << 10;

long long Ns(double ms)
{
    return std::llround(ms * 1e6);
}

TEST_F(FaultShimTest, IsLoadedWithTheTestsRules)
{
    using RuleCount = int (*)();
    const auto rules = reinterpret_cast<RuleCount>(dlsym(RTLD_DEFAULT, "discshell_faultshim_rules"));
    ASSERT_NE(rules, nullptr) << "the shim is not preloaded (LD_PRELOAD="
                              << (std::getenv("LD_PRELOAD") ? std::getenv("LD_PRELOAD") : "") << ")";
    EXPECT_EQ(rules(), 13);
}

// Every effect against what a reader that goes on to the end gets: the
// bytes (a prefix of the file, so none changed) and the errno.
TEST_F(FaultShimTest, EachEffectAsAWholeReadSeesIt)
{
    struct Case {
        const char* name;
        int error;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"eio.bin", EIO, 0},       {"range.bin", EIO, 100}, {"stale.bin", ESTALE, 0},
        {"locked.bin", EACCES, 0}, {"short.bin", 0, 300},   {"cut.bin", 0, 10},
        {"slow.bin", 0, 300},      {"both.bin", 0, 12},     {"other.bin", 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(ReadAll(folder_ / c.name, bytes), c.error);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_TRUE(IsPrefix(bytes));
        // The same name outside the faulted folders reads whole.
        EXPECT_EQ(ReadAll(elsewhere_ / c.name, bytes), 0);
        EXPECT_EQ(bytes.size(), 300u);
    }
}

TEST_F(FaultShimTest, ABadRangeFailsOnlyTheReadsThatReachIt)
{
    const int fd = ::open((folder_ / "range.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    unsigned char buffer[300];
    // Before the range: whole; up to it: stopped at its start; in it: EIO.
    EXPECT_EQ(::read(fd, buffer, 50), 50);
    EXPECT_EQ(::read(fd, buffer, 100), 50);
    errno = 0;
    EXPECT_EQ(::read(fd, buffer, 10), -1);
    EXPECT_EQ(errno, EIO);
    // pread at its own offset, past the range and into it.
    EXPECT_EQ(::pread(fd, buffer, 100, 200), 100);
    EXPECT_EQ(buffer[0], 200);
    EXPECT_EQ(::pread(fd, buffer, 20, 90), 10);
    errno = 0;
    EXPECT_EQ(::pread(fd, buffer, 10, 150), -1);
    EXPECT_EQ(errno, EIO);
    // readv and preadv as their first buffer would.
    struct iovec parts[2] = {{buffer, 0}, {buffer, 40}};
    EXPECT_EQ(::preadv(fd, parts, 2, 80), 20);
    EXPECT_EQ(::lseek(fd, 120, SEEK_SET), 120);
    errno = 0;
    EXPECT_EQ(::readv(fd, parts, 2), -1);
    EXPECT_EQ(errno, EIO);
    // fstat is left alone: the size is the file's.
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    EXPECT_EQ(info.st_size, 300);
    ::close(fd);
}

TEST_F(FaultShimTest, ShortAndCutReadsAddUp)
{
    const int fd = ::open((folder_ / "both.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    unsigned char buffer[100];
    std::vector<ssize_t> got;
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.push_back(n);
    EXPECT_EQ(got, (std::vector<ssize_t>{5, 5, 2}));
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    EXPECT_EQ(info.st_size, 300) << "a cut file still claims its whole size";
    ::close(fd);
}

TEST_F(FaultShimTest, OpenatAndRelativePathsAreMatchedAsAbsolute)
{
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    unsigned char buffer[10];
    const int fd = ::openat(dir, "eio.bin", O_RDONLY);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EIO);
    ::close(fd);
    errno = 0;
    EXPECT_EQ(::openat(dir, "locked.bin", O_RDONLY), -1);
    EXPECT_EQ(errno, EACCES);
    ::close(dir);

    const fs::path before = fs::current_path();
    fs::current_path(folder_);
    const int relative = ::open("eio.bin", O_RDONLY);
    fs::current_path(before);
    ASSERT_GE(relative, 0);
    EXPECT_EQ(::read(relative, buffer, sizeof buffer), -1);
    ::close(relative);
}

// A copy of a descriptor keeps its faults; a number used again after close
// carries none of them.
TEST_F(FaultShimTest, DescriptorsCopiedKeepTheirFaultsAndReusedOnesLoseThem)
{
    unsigned char buffer[10];
    const int fd = ::open((folder_ / "eio.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const int copy = ::dup(fd);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(::read(copy, buffer, sizeof buffer), -1);
    ::close(copy);
    ::close(fd);
    const int reused = ::open((folder_ / "other.bin").c_str(), O_RDONLY);
    ASSERT_EQ(reused, fd) << "the lowest free number is given again";
    EXPECT_EQ(::read(reused, buffer, sizeof buffer), 10);
    const int target = ::open((folder_ / "eio.bin").c_str(), O_RDONLY);
    ASSERT_GE(target, 0);
    ASSERT_EQ(::dup2(reused, target), target);
    EXPECT_EQ(::read(target, buffer, sizeof buffer), 10) << "dup2 onto a faulted number";
    ::close(target);
    ::close(reused);
}

TEST_F(FaultShimTest, ASlowFileTakesAtLeastItsDelayForEachRead)
{
    const int fd = ::open((folder_ / "slow.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    unsigned char buffer[100];
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(::read(fd, buffer, sizeof buffer), 100);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
    ::close(fd);
}

// Threads opening, reading and closing faulted and plain files at once:
// each sees its own file's effect, never another's.
TEST_F(FaultShimTest, ThreadsSeeOnlyTheirOwnFilesFaults)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const bool faulted = (i + t) % 2 == 0;
                std::vector<unsigned char> bytes;
                const int error = ReadAll(folder_ / (faulted ? "range.bin" : "other.bin"), bytes);
                if (error != (faulted ? EIO : 0) || bytes.size() != (faulted ? 100u : 300u))
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(FaultShimTest, AMalformedSettingStopsTheProgramWith97)
{
    struct Case {
        const char* setting;
        int status;
    };
    // The last four are well formed, on /dev/null's reads and not (a drive
    // charges regular files only).
    ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr);
    for (const auto [setting, expected] : {Case{"bogus:*", 97},
                                           Case{"eio", 97},
                                           Case{"eio@5-:", 97},
                                           Case{"eio@9-3:*", 97},
                                           Case{"short=0:*", 97},
                                           Case{"errno=EWHAT:*", 97},
                                           Case{"slow=many:*", 97},
                                           Case{"cut=5@1-2:*", 97},
                                           Case{"count=3:*", 97},
                                           Case{"drive:*", 97},
                                           Case{"drive=:*", 97},
                                           Case{"drive=cd99:*", 97},
                                           Case{"drive=cd52,fast:*", 97},
                                           Case{"drive=cd52,scale=-1:*", 97},
                                           Case{"drive=cd52,scale=x:*", 97},
                                           Case{"drive=cd52,scale=:*", 97},
                                           Case{"drive=cd52@1-2:*", 97},
                                           Case{"drive=cd52:", 97},
                                           Case{"eio:/dev/null", 1},
                                           Case{"eio:/nowhere/*", 0},
                                           Case{"drive=cd8,spinning,scale=0.5:/nowhere/*", 0},
                                           Case{"drive=cd52:/dev/null", 0}}) {
        SCOPED_TRACE(setting);
        EXPECT_EQ(Run({"/bin/cat", "/dev/null"}, {std::string("LD_PRELOAD=") + std::getenv("LD_PRELOAD"),
                                                  std::string("DISCSHELL_FAULTS=") + setting}),
                  expected);
    }
}

TEST_F(FaultShimTest, EachPatternCountsTheReadsAndBytesOfItsFiles)
{
    const int fd = ::open((folder_ / "counted.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ReadAt(fd, 50, 100);
    ::close(fd);
    std::vector<unsigned char> bytes;
    ASSERT_EQ(ReadAll(elsewhere_ / "counted.bin", bytes), 0);
    const faultshim::Counters counted = CountersOf("*/FaultShimTest-*/counted.bin");
    EXPECT_EQ(counted.reads, 1);
    EXPECT_EQ(counted.bytes, 100);
    EXPECT_EQ(counted.disc_bytes + counted.seeks + counted.spin_ups + counted.charged_ns, 0) << "no drive";
    // What the reads gave, through a fault; two rules on one pattern count once.
    ASSERT_EQ(ReadAll(folder_ / "cut.bin", bytes), 0);
    ASSERT_EQ(ReadAll(folder_ / "both.bin", bytes), 0);
    const faultshim::Counters cut = CountersOf("*/FaultShimTest-*/cut.bin");
    EXPECT_EQ(cut.reads, 2) << "10 bytes, then the end";
    EXPECT_EQ(cut.bytes, 10);
    const faultshim::Counters both = CountersOf("*/FaultShimTest-*/both.bin");
    EXPECT_EQ(both.reads, 4) << "5, 5, 2, then the end";
    EXPECT_EQ(both.bytes, 12);
    faultshim::Counters none{};
    EXPECT_FALSE(faultshim::CountersOf("*/no/such/pattern", none));
}

TEST_F(FaultShimTest, TheDrivesFiguresAreTheirTables)
{
    using namespace drive_model;
    // A 52x CAV drive: 52 times single speed at the edge, half at the centre,
    // the edge's speed past a full disc; an 8x CLV drive the same everywhere.
    EXPECT_DOUBLE_EQ(BytesPerSecondAt(kCd52, kDiscBytes), 52 * 153600.0);
    EXPECT_DOUBLE_EQ(BytesPerSecondAt(kCd52, 0), 26 * 153600.0);
    EXPECT_DOUBLE_EQ(BytesPerSecondAt(kCd52, 2 * kDiscBytes), 52 * 153600.0);
    EXPECT_DOUBLE_EQ(ReadMs(kCd8, 0, 8 * 153600), 1000.0);
    EXPECT_DOUBLE_EQ(ReadMs(kCd8, kDiscBytes / 2, 8 * 153600), 1000.0);
    // The time of a read is the sum of 1 / throughput over its bytes: against
    // a sum over slices, and the same however a read is cut.
    for (const long long from : {0LL, kDiscBytes / 3, kDiscBytes - kMiB}) {
        SCOPED_TRACE(from);
        const long long bytes = 64 * kMiB;
        double slices = 0;
        for (int i = 0; i < 1000; ++i)
            slices += 1000.0 * (bytes / 1000.0) / BytesPerSecondAt(kCd52, from + bytes * (2 * i + 1) / 2000);
        EXPECT_NEAR(ReadMs(kCd52, from, bytes), slices, slices * 1e-4);
        EXPECT_NEAR(ReadMs(kCd52, from, bytes),
                    ReadMs(kCd52, from, bytes / 3) + ReadMs(kCd52, from + bytes / 3, bytes - bytes / 3), 1e-6);
    }
    EXPECT_NEAR(ReadMs(kCd52, 0, kMiB), 1000.0 * kMiB / (26 * 153600.0), 1.0) << "about 263 ms a MiB at the centre";
    // Seeks: 80 ms at the least, 120 ms across the disc.
    EXPECT_DOUBLE_EQ(SeekMs(kCd52, kSectorBytes), 80.0 + 40.0 * kSectorBytes / kDiscBytes);
    EXPECT_DOUBLE_EQ(SeekMs(kCd52, kDiscBytes / 2), 100.0);
    EXPECT_DOUBLE_EQ(SeekMs(kCd52, 3 * kDiscBytes), 120.0);
    struct Case {
        long long from, to;
        bool seek;
        long long readThrough;
    };
    for (const Case& c :
         {Case{kMiB, kMiB, false, 0}, Case{kMiB, kMiB + kCd52.readAheadBytes, false, kCd52.readAheadBytes},
          Case{kMiB, kMiB + kCd52.readAheadBytes + kSectorBytes, true, 0}, Case{kMiB, kMiB - kSectorBytes, true, 0}}) {
        SCOPED_TRACE(c.to - c.from);
        const Move move = MoveHead(kCd52, c.from, c.to);
        EXPECT_EQ(move.seek, c.seek);
        EXPECT_EQ(move.readThrough, c.readThrough);
        EXPECT_DOUBLE_EQ(move.ms,
                         c.seek ? SeekMs(kCd52, std::llabs(c.to - c.from)) : ReadMs(kCd52, c.from, c.readThrough));
    }
    EXPECT_LT(MoveHead(kCd52, 0, kCd52.readAheadBytes).ms, kCd52.seekShortMs) << "reading through beats a seek";
    EXPECT_EQ(DriveNamed("cd99"), nullptr);
}

TEST_F(FaultShimTest, ASequentialReadIsChargedItsBytesOnceAtTheThroughputThere)
{
    MakeFile(folder_ / "disc.iso", 4 * kMiB);
    const int fd = ::open((folder_ / "disc.iso").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<char> buffer(kPiece);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(::read(fd, buffer.data(), kPiece), static_cast<ssize_t>(kPiece));
    faultshim::Counters counters = CountersOf(kImageDrive);
    EXPECT_EQ(counters.reads, 16);
    EXPECT_EQ(counters.bytes, kMiB);
    EXPECT_EQ(counters.disc_bytes, kMiB);
    EXPECT_EQ(counters.seeks, 0);
    EXPECT_EQ(counters.read_through, 0);
    EXPECT_EQ(counters.spin_ups, 1) << "a drive starts at rest";
    const long long charged = Ns(kCd52.spinUpMs + drive_model::ReadMs(kCd52, 0, kMiB));
    EXPECT_NEAR(counters.charged_ns, charged, 100);
    // Read again, the page cache gives it: the drive is not asked.
    ReadAt(fd, 4096, 10000);
    counters = CountersOf(kImageDrive);
    EXPECT_EQ(counters.reads, 17);
    EXPECT_EQ(counters.disc_bytes, kMiB);
    EXPECT_NEAR(counters.charged_ns, charged, 100);
    // A vectored read fills every buffer (a drive changes no read), charged
    // whole sectors from where the head is.
    struct iovec parts[2] = {{buffer.data(), 1000}, {buffer.data() + 1000, 3000}};
    EXPECT_EQ(::readv(fd, parts, 2), 4000);
    counters = CountersOf(kImageDrive);
    EXPECT_EQ(counters.bytes, kMiB + 10000 + 4000);
    EXPECT_EQ(counters.disc_bytes, kMiB + 4096);
    EXPECT_EQ(counters.seeks, 0);
    EXPECT_NEAR(counters.charged_ns, charged + Ns(drive_model::ReadMs(kCd52, kMiB, 4096)), 200);
    ::close(fd);
}

TEST_F(FaultShimTest, AJumpIsChargedASeekAndAShortSkipForwardIsReadThrough)
{
    MakeFile(folder_ / "disc.iso", 4 * kMiB);
    const int fd = ::open((folder_ / "disc.iso").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct Step {
        off_t at;
        bool seek;
        off_t readThrough;
    };
    const off_t skip = 100 << 10;
    const Step steps[] = {
        {0, false, 0},
        {kPiece + skip, false, skip},                                                // within the read-ahead
        {3 * kMiB, true, 0},                                                         // far forwards
        {kMiB, true, 0},                                                             // backwards
        {static_cast<off_t>(kMiB + kPiece + kCd52.readAheadBytes + 2048), true, 0},  // just past the read-ahead
    };
    double expected = kCd52.spinUpMs;
    off_t head = 0;
    long long seeks = 0;
    long long readThrough = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        ReadAt(fd, step.at, kPiece);
        const drive_model::Move move = drive_model::MoveHead(kCd52, head, step.at);
        expected += move.ms + drive_model::ReadMs(kCd52, step.at, kPiece);
        head = step.at + kPiece;
        seeks += step.seek;
        readThrough += step.readThrough;
        const faultshim::Counters counters = CountersOf(kImageDrive);
        EXPECT_EQ(counters.seeks, seeks);
        EXPECT_EQ(counters.read_through, readThrough);
        EXPECT_NEAR(counters.charged_ns, Ns(expected), 100);
    }
    EXPECT_GE(CountersOf(kImageDrive).charged_ns, Ns(kCd52.spinUpMs + 3 * kCd52.seekShortMs));
    ::close(fd);
}

TEST_F(FaultShimTest, AFolderDiscLaysOutItsFilesInTheOrderOfItsWalk)
{
    const fs::path disc = folder_ / "folder";
    MakeFile(disc / "b.bin", kMiB);
    MakeFile(disc / "a.bin", kMiB + 1);
    MakeFile(disc / "sub-x.bin", 10);
    MakeFile(disc / "sub" / "c.bin", 5000);
    MakeFile(disc / "sub" / "empty", 0);
    MakeFile(disc / "z.bin", 1);
    MakeFile(elsewhere_ / "a.bin", 10);
    const auto place = faultshim::ShimFunction<faultshim::PlaceFn>("discshell_faultshim_place");
    ASSERT_NE(place, nullptr);
    // Each file on the sector after the one before; a folder's files where
    // its name comes ("sub" before "sub-x.bin").
    struct Case {
        fs::path path;
        long long place;
    };
    for (const Case& c :
         {Case{disc / "a.bin", 0}, Case{disc / "b.bin", kMiB + 2048}, Case{disc / "sub" / "c.bin", 2 * kMiB + 2048},
          Case{disc / "sub" / "empty", 2 * kMiB + 8192}, Case{disc / "sub-x.bin", 2 * kMiB + 8192},
          Case{disc / "z.bin", 2 * kMiB + 10240}, Case{disc / "sub" / ".." / "a.bin", 0},
          Case{elsewhere_ / "a.bin", -1}, Case{disc / "missing.bin", -1}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(place(c.path.c_str()), c.place);
    }
    // A file made once the disc was laid out goes after its end.
    MakeFile(disc / "aa.bin", 100);
    EXPECT_EQ(place((disc / "aa.bin").c_str()), 2 * kMiB + 12288);
    // A read of b.bin is charged at b.bin's place: the centre's read through.
    const int fd = ::open((disc / "b.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ReadAt(fd, 0, kPiece);
    ::close(fd);
    const faultshim::Counters counters = CountersOf(kFolderDrive);
    EXPECT_EQ(counters.seeks, 1) << "from the centre to 1 MiB";
    EXPECT_NEAR(
        counters.charged_ns,
        Ns(kCd52.spinUpMs + drive_model::SeekMs(kCd52, kMiB + 2048) + drive_model::ReadMs(kCd52, kMiB + 2048, kPiece)),
        100);
}

TEST_F(FaultShimTest, TwoFilesReadInDiscOrderCostFewerSeeksThanInterleaved)
{
    const fs::path disc = folder_ / "folder";
    MakeFile(disc / "a.bin", kMiB);
    MakeFile(disc / "b.bin", kMiB);
    const auto reset = faultshim::ShimFunction<faultshim::ResetFn>("discshell_faultshim_reset");
    const auto readBoth = [&](bool interleaved) {
        reset();
        const int a = ::open((disc / "a.bin").c_str(), O_RDONLY);
        const int opened = ::open((disc / "b.bin").c_str(), O_RDONLY);
        const int b = ::dup(opened);  // a copy is on the disc as its original
        ::close(opened);
        EXPECT_GE(a, 0);
        EXPECT_GE(b, 0);
        for (int i = 0; i < 16; ++i) {
            ReadAt(a, i * kPiece, kPiece);
            if (interleaved)
                ReadAt(b, i * kPiece, kPiece);
        }
        for (int i = 0; !interleaved && i < 16; ++i)
            ReadAt(b, i * kPiece, kPiece);
        ::close(a);
        ::close(b);
        return CountersOf(kFolderDrive);
    };
    const faultshim::Counters ordered = readBoth(false);
    const faultshim::Counters interleaved = readBoth(true);
    EXPECT_EQ(ordered.seeks, 0);
    EXPECT_EQ(interleaved.seeks, 31);
    EXPECT_EQ(ordered.disc_bytes, 2 * kMiB);
    EXPECT_EQ(interleaved.disc_bytes, 2 * kMiB);
    EXPECT_NEAR(ordered.charged_ns, Ns(kCd52.spinUpMs + drive_model::ReadMs(kCd52, 0, 2 * kMiB)), 100);
    EXPECT_GE(interleaved.charged_ns, ordered.charged_ns + 31 * Ns(kCd52.seekShortMs));
}

TEST_F(FaultShimTest, AReadAfterAnIdleTimeIsChargedASpinUp)
{
    MakeFile(folder_ / "disc.iso", kMiB);
    const auto idle = faultshim::ShimFunction<faultshim::IdleFn>("discshell_faultshim_idle");
    ASSERT_NE(idle, nullptr);
    const int fd = ::open((folder_ / "disc.iso").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Idle time told in two parts before each read; a read in between
    // starts it again.
    struct Step {
        long long idleMs[2];
        long long spinUps;
    };
    const long long idleMs = std::llround(kCd52.idleMs);
    const Step steps[] = {{{0, 0}, 1},          {{0, 0}, 1},          {{idleMs - 1, 0}, 1},         {{idleMs, 0}, 2},
                          {{idleMs / 2, 0}, 2}, {{idleMs / 2, 0}, 2}, {{idleMs / 2, idleMs / 2}, 3}};
    double expected = 0;
    off_t at = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(at);
        idle(step.idleMs[0]);
        idle(step.idleMs[1]);
        ReadAt(fd, at, kPiece);
        expected += drive_model::ReadMs(kCd52, at, kPiece);
        at += kPiece;
        const faultshim::Counters counters = CountersOf(kImageDrive);
        EXPECT_EQ(counters.spin_ups, step.spinUps);
        EXPECT_EQ(counters.seeks, 0);
        EXPECT_NEAR(counters.charged_ns, Ns(expected + step.spinUps * kCd52.spinUpMs), 100);
    }
    // What the page cache holds is read without the drive, idle or not.
    idle(2 * idleMs);
    ReadAt(fd, 0, kPiece);
    EXPECT_EQ(CountersOf(kImageDrive).spin_ups, 3);
    ::close(fd);
}

// Two threads taking turns on two files of one drive: one head, so each
// turn is a seek.
TEST_F(FaultShimTest, ThreadsShareTheDrivesOneHead)
{
    const fs::path disc = folder_ / "folder";
    MakeFile(disc / "x.bin", kMiB);
    MakeFile(disc / "y.bin", kMiB);
    std::mutex lock;
    std::condition_variable turned;
    int turn = 0;
    const auto reader = [&](const fs::path& path, int parity) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        for (int i = 0; i < 16; ++i) {
            std::unique_lock<std::mutex> held(lock);
            turned.wait(held, [&] { return turn == 2 * i + parity; });
            ReadAt(fd, i * kPiece, kPiece);
            ++turn;
            turned.notify_all();
        }
        ::close(fd);
    };
    std::thread x(reader, disc / "x.bin", 0);
    std::thread y(reader, disc / "y.bin", 1);
    x.join();
    y.join();
    const faultshim::Counters counters = CountersOf(kFolderDrive);
    EXPECT_EQ(counters.seeks, 31);
    EXPECT_EQ(counters.bytes, 2 * kMiB);
}

// Threads reading their own files on one drive at once: the drive serves one
// read at a time, so together they take at least the sum of their charges
// (the drive's scale, 0.05, of each).
TEST_F(FaultShimTest, ReadsOnADriveAreServedOneAtATime)
{
    constexpr int kThreads = 4;
    const fs::path disc = folder_ / "threads";
    for (int t = 0; t < kThreads; ++t)
        MakeFile(disc / ("file" + std::to_string(t)), 256 << 10);
    std::latch start(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const int fd = ::open((disc / ("file" + std::to_string(t))).c_str(), O_RDONLY);
            EXPECT_GE(fd, 0);
            start.arrive_and_wait();
            for (int i = 0; i < 4; ++i)
                ReadAt(fd, i * kPiece, kPiece);
            ::close(fd);
        });
    start.arrive_and_wait();
    const auto began = std::chrono::steady_clock::now();
    for (std::thread& thread : threads)
        thread.join();
    const auto took = std::chrono::steady_clock::now() - began;
    const faultshim::Counters counters = CountersOf(kSlowDrive);
    EXPECT_EQ(counters.bytes, kThreads * (256 << 10));
    EXPECT_EQ(counters.disc_bytes, kThreads * (256 << 10));
    EXPECT_EQ(counters.spin_ups, 0) << "the rule's drive is spinning";
    // Each read's charge is rounded to whole nanoseconds: the sum may fall short of the whole read's by one a read.
    EXPECT_GE(counters.charged_ns + counters.reads, Ns(drive_model::ReadMs(kCd8, 0, kThreads * (256 << 10))));
    EXPECT_GE(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count(), 0.9 * 0.05 * counters.charged_ns);
}

// Processes under the shim append their counters to the file named in their
// environment as they end, one line for each pattern they read.
TEST_F(FaultShimTest, EachProcessAppendsItsCountersToTheCountersFile)
{
    const fs::path image = elsewhere_ / "child.iso";
    MakeFile(image, 100000);
    const fs::path file = folder_ / "counters.txt";
    const std::string rules = "drive=cd52,scale=0:" + image.string() + ";count:" + (elsewhere_ / "unread").string();
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(Run({"/bin/dd", "if=" + image.string(), "of=/dev/null", "bs=4096", "status=none"},
                      {std::string("LD_PRELOAD=") + std::getenv("LD_PRELOAD"), "DISCSHELL_FAULTS=" + rules,
                       "DISCSHELL_FAULTS_COUNTERS=" + file.string()}),
                  0);
    int processes = 0;
    const faultshim::Counters counters = faultshim::CountersInFile(file.string(), image.string(), &processes);
    EXPECT_EQ(processes, 2);
    EXPECT_EQ(counters.bytes, 2 * 100000);
    EXPECT_GE(counters.reads, 2 * 25);
    EXPECT_EQ(counters.disc_bytes, 2 * drive_model::SectorEnd(100000));
    EXPECT_EQ(counters.spin_ups, 2) << "each process's drive starts at rest";
    EXPECT_NEAR(counters.charged_ns,
                2 * Ns(kCd52.spinUpMs + drive_model::ReadMs(kCd52, 0, drive_model::SectorEnd(100000))), 100);
    faultshim::CountersInFile(file.string(), (elsewhere_ / "unread").string(), &processes);
    EXPECT_EQ(processes, 0) << "a pattern nothing was read through has no line";
}

}  // namespace
