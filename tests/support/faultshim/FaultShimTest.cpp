// The fault-injection shim, preloaded into this test with the rules of its
// CMakeLists.txt: each effect on the file it names, in a folder called
// FaultShimTest-*, and nothing on any other file.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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
                                 "both.bin", "other.bin"}) {
            Write(folder_ / name);
            Write(elsewhere_ / name);
        }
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

    fs::path folder_;
    fs::path elsewhere_;
};

TEST_F(FaultShimTest, IsLoadedWithTheTestsRules)
{
    using RuleCount = int (*)();
    const auto rules = reinterpret_cast<RuleCount>(dlsym(RTLD_DEFAULT, "discshell_faultshim_rules"));
    ASSERT_NE(rules, nullptr) << "the shim is not preloaded (LD_PRELOAD="
                              << (std::getenv("LD_PRELOAD") ? std::getenv("LD_PRELOAD") : "") << ")";
    EXPECT_EQ(rules(), 9);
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
    // The last two are well formed, on /dev/null's reads and not.
    ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr);
    for (const auto [setting, expected] :
         {Case{"bogus:*", 97}, Case{"eio", 97}, Case{"eio@5-:", 97}, Case{"eio@9-3:*", 97}, Case{"short=0:*", 97},
          Case{"errno=EWHAT:*", 97}, Case{"slow=many:*", 97}, Case{"cut=5@1-2:*", 97}, Case{"eio:/dev/null", 1},
          Case{"eio:/nowhere/*", 0}}) {
        SCOPED_TRACE(setting);
        std::vector<std::string> environment{std::string("LD_PRELOAD=") + std::getenv("LD_PRELOAD"),
                                             std::string("DISCSHELL_FAULTS=") + setting};
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char cat[] = "/bin/cat";
        char devNull[] = "/dev/null";
        char* argv[] = {cat, devNull, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, cat, &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), expected);
    }
}

}  // namespace
