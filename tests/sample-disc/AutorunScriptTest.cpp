// The sample disc's autorun.sh, run as the desktop runs it on mounting, with
// stand-ins for the installed shell and the notifiers on a PATH of our own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDisc.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitNul(const std::string& bytes)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(bytes.substr(start, end - start));
    return parts;
}

class AutorunScriptTest : public testing::Test {
protected:
    void SetUp() override { TempDisc::MakeDirAt(Bin()); }

    fs::path Bin() const { return temp_.Base() / "bin"; }

    // A stand-in command in our PATH folder that records its arguments, NUL-separated.
    fs::path FakeCommand(const std::string& name) const
    {
        const fs::path record = temp_.Base() / (name + ".args");
        const fs::path script =
            TempDisc::WriteAt(Bin() / name, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record.string() + "'\n");
        fs::permissions(script, fs::perms::owner_all);
        return record;
    }

    // Runs `script` (as given, from `workDir`) with only our folder on PATH;
    // returns the exit status, stderr in `errors`.
    int Run(const std::string& script, const fs::path& workDir, std::string& errors) const
    {
        const fs::path errFile = temp_.Base() / "stderr";
        const std::string path = "PATH=" + Bin().string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || dup2(err, 2) < 0 || chdir(workDir.c_str()) != 0)
                _exit(126);
            char* const argv[] = {const_cast<char*>(script.c_str()), nullptr};
            char* const envp[] = {const_cast<char*>(path.c_str()), nullptr};
            execve(script.c_str(), argv, envp);
            _exit(125);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        errors = ReadAll(errFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A copy of the script at the root of a disc folder named `name`.
    fs::path DiscCopy(const std::string& name) const
    {
        const fs::path disc = TempDisc::MakeDirAt(temp_.Base() / name);
        fs::copy_file(fs::path(SAMPLE_DISC_DIR) / "autorun.sh", disc / "autorun.sh");
        return disc;
    }

    TempDisc temp_;
};

TEST_F(AutorunScriptTest, IsAnExecutableAtTheDiscsRoot)
{
    const fs::perms perms = fs::status(fs::path(SAMPLE_DISC_DIR) / "autorun.sh").permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(ReadAll(fs::path(SAMPLE_DISC_DIR) / "autorun.sh").rfind("#!/bin/sh\n", 0), 0u);
}

TEST_F(AutorunScriptTest, StartsTheInstalledShellOnItsOwnDisc)
{
    const fs::path record = FakeCommand("discshell");
    const fs::path sample = fs::canonical(SAMPLE_DISC_DIR);
    const fs::path odd = fs::canonical(DiscCopy("a disc's \"odd\" name $HOME `x`"));
    // Links to a disc's script run it from the disc.
    const fs::path linked = temp_.Base() / "link";
    fs::create_directory_symlink(odd, linked);
    const fs::path trailingNewline = DiscCopy("-disc\n");

    const struct {
        const char* what;
        std::string script;
        fs::path workDir;
        fs::path disc;
    } cases[] = {
        {"by its full path, from elsewhere", (sample / "autorun.sh").string(), temp_.Base(), sample},
        {"from the disc's root, as mounted media are", "./autorun.sh", sample, sample},
        {"a folder name with quotes, spaces and $", (odd / "autorun.sh").string(), temp_.Base(), odd},
        {"through a link to the disc", (linked / "autorun.sh").string(), temp_.Base(), odd},
        {"a folder name ending in a newline", "./autorun.sh", trailingNewline, trailingNewline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(record);
        std::string errors;
        EXPECT_EQ(Run(c.script, c.workDir, errors), 0);
        EXPECT_EQ(errors, "");
        EXPECT_EQ(SplitNul(ReadAll(record)), std::vector<std::string>{c.disc.string()});
    }
}

TEST_F(AutorunScriptTest, WithoutTheShellSaysHowToInstallIt)
{
    const fs::path sample = fs::canonical(SAMPLE_DISC_DIR);
    for (bool notifier : {false, true}) {
        SCOPED_TRACE(notifier ? "with notify-send" : "with no notifier");
        const fs::path record = notifier ? FakeCommand("notify-send") : fs::path();
        std::string errors;
        EXPECT_EQ(Run((sample / "autorun.sh").string(), temp_.Base(), errors), 127);
        // One line on standard error that says what is missing and how to get it.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find("not installed"), std::string::npos) << errors;
        EXPECT_NE(errors.find("apt install"), std::string::npos) << errors;
        EXPECT_NE(errors.find("discshell '" + sample.string() + "'"), std::string::npos) << errors;
        if (notifier) {
            const std::vector<std::string> args = SplitNul(ReadAll(record));
            ASSERT_GE(args.size(), 2u);
            EXPECT_EQ(args[args.size() - 2], "Disc shell is not installed");
            EXPECT_EQ(args.back(), errors.substr(errors.find(": ") + 2, errors.size() - errors.find(": ") - 3));
        }
    }
}

}  // namespace
