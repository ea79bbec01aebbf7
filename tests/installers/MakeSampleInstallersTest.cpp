// The sample disc holds exactly what the installers' generator
// (tests/tools/MakeSampleInstallers.cpp) writes, byte for byte: a change to
// the generator or to the writer it uses shows here until the disc is
// written anew (make sample-installers).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "InstallerTestFiles.h"
#include "support/TempFolder.h"

using installer_tests::FileBytes;

namespace {

namespace fs = std::filesystem;

// The generator's exit status with these arguments; its output goes to
// /dev/null.
int RunGenerator(std::vector<std::string> args)
{
    args.insert(args.begin(), SAMPLE_INSTALLERS_TOOL);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " SAMPLE_INSTALLERS_TOOL);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        throw std::runtime_error(SAMPLE_INSTALLERS_TOOL " did not exit");
    return WEXITSTATUS(status);
}

// Every file below `root`, by its path from there.
std::map<std::string, std::vector<uint8_t>> FilesBelow(const fs::path& root)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).generic_string()] = FileBytes(entry.path());
    return files;
}

// Where two files first differ, for the message.
std::string FirstDifference(const std::vector<uint8_t>& made, const std::vector<uint8_t>& kept)
{
    size_t at = 0;
    while (at < made.size() && at < kept.size() && made[at] == kept[at])
        ++at;
    return "made " + std::to_string(made.size()) + " bytes, the disc holds " + std::to_string(kept.size()) +
           "; first difference at byte " + std::to_string(at);
}

TEST(MakeSampleInstallersTest, TheDiscHoldsWhatItWrites)
{
    TempFolder out;
    ASSERT_EQ(RunGenerator({out.Path().string()}), 0);
    const auto made = FilesBelow(out.Path());
    ASSERT_GE(made.size(), 20u);
    const fs::path disc = SAMPLE_DISC_DIR;
    for (const auto& [relative, bytes] : made) {
        SCOPED_TRACE(relative);
        ASSERT_EQ(relative.rfind("Coll/", 0), 0u) << "written outside Coll";
        ASSERT_TRUE(fs::is_regular_file(disc / relative)) << "not on the disc";
        const std::vector<uint8_t> kept = FileBytes(disc / relative);
        EXPECT_TRUE(bytes == kept) << FirstDifference(bytes, kept);
    }
    // And every installer the disc holds is one it writes: none is left
    // from before.
    for (const auto& [relative, bytes] : FilesBelow(disc / "Coll")) {
        if (relative.rfind("Old/", 0) == 0 || relative == "data.txt")
            continue;
        EXPECT_TRUE(made.count("Coll/" + relative)) << relative << " is not the generator's";
    }
}

TEST(MakeSampleInstallersTest, RefusesWhatItCannotDo)
{
    EXPECT_EQ(RunGenerator({}), 2);
    EXPECT_EQ(RunGenerator({"a", "b"}), 2);
    // A file where the folder should be: nothing can be written there.
    TempFolder out;
    const fs::path blocked = out.Path() / "Coll";
    std::ofstream(blocked).put('x');
    EXPECT_EQ(RunGenerator({out.Path().string()}), 1);
}

}  // namespace
