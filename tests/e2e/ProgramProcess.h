#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Every process below `root` (children, theirs, ...), from /proc.
std::vector<pid_t> DescendantsOf(pid_t root);

// The program under test, started in a process group of its own so that it
// and its helper processes can be ended together if the test gives up.
class ProgramProcess {
public:
    // Starts `executable` with `arguments` in `workDir`, with `pathFirst`
    // put in front of PATH; output goes to `logFile`, standard error to
    // `errorFile` when one is given.
    ProgramProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workDir, const std::filesystem::path& pathFirst,
                   const std::filesystem::path& logFile, const std::filesystem::path& errorFile = {});
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // The exit code once the program has ended normally within `timeout`.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    bool Running();

    // Resident memory of the program and all its descendants, in kB.
    long TreeRssKb() const;
    long OwnRssKb() const;
    std::vector<pid_t> Descendants() const;

    std::string LogTail() const;

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::optional<int> status_;
    std::filesystem::path logFile_;
};

}  // namespace e2e
