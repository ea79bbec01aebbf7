// Reading the web engine's files ahead: whole regular files are read unless
// the cache holds them already, and nothing else can hold the reading thread
// or make it fail. A sparse file stands for a file not in the cache: its
// holes have no pages there until read; a file just written is all there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileWarming.h"
#include "support/TempDisc.h"

namespace {

TEST(FileWarmingTest, ReadsEveryFileNotInTheCacheToItsEnd)
{
    const TempDisc disc;
    // Bigger than one read, and not a multiple of it.
    const std::uintmax_t big = 3 * (1 << 20) + 7;
    const std::vector<std::string> files = {TempDisc::MakeSparseAt(disc.Root() / "a.so", 3),
                                            TempDisc::MakeSparseAt(disc.Root() / "big.pak", big),
                                            TempDisc::WriteAt(disc.Root() / "empty", "")};
    const std::atomic<bool> stop = false;
    EXPECT_EQ(platform::WarmFiles(files, stop), 3 + big);
}

TEST(FileWarmingTest, LeavesFilesTheCacheHoldsAlready)
{
    const TempDisc disc;
    const std::vector<std::string> files = {TempDisc::WriteAt(disc.Root() / "cached.so", std::string(70000, 'x')),
                                            TempDisc::MakeSparseAt(disc.Root() / "cold.so", 5)};
    const std::atomic<bool> stop = false;
    EXPECT_EQ(platform::WarmFiles(files, stop), 5u);
    // What was read is in the cache now.
    EXPECT_EQ(platform::WarmFiles(files, stop), 0u);
}

TEST(FileWarmingTest, PassesOverWhatIsNoReadableFileWithoutWaiting)
{
    const TempDisc disc;
    const std::vector<std::string> files = {
        (disc.Root() / "missing.so").string(),
        TempDisc::MakeDirAt(disc.Root() / "folder"),
        // Opening a pipe with no writer for reading would wait for one.
        TempDisc::MakeFifoAt(disc.Root() / "pipe"),
        "",
        TempDisc::MakeSparseAt(disc.Root() / "last.so", 5),
    };
    const std::atomic<bool> stop = false;
    EXPECT_EQ(platform::WarmFiles(files, stop), 5u);
}

TEST(FileWarmingTest, ReadsNothingOnceAskedToStop)
{
    const TempDisc disc;
    const std::vector<std::string> files = {TempDisc::MakeSparseAt(disc.Root() / "a.so", 3)};
    const std::atomic<bool> stop = true;
    EXPECT_EQ(platform::WarmFiles(files, stop), 0u);
}

// The list follows the installed engine: a file it names that is not there
// would leave that file's disk reads in the frozen steps again.
TEST(FileWarmingTest, TheEngineFilesNamedAreThereAndIncludeItsCoreLibrary)
{
    const std::vector<std::string> files = platform::WebEngineFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files)
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const std::string& file) {
        return file.find("libQt6WebEngineCore.so") != std::string::npos;
    }));
}

}  // namespace
