/*
 * Starts a program as a child process, waits for it, and measures it and the processes below it
 * through /proc. The constructor forks: the child sets up its output, directory and PATH before it
 * executes the program, while the parent keeps the pid. Running() collects an ended child without
 * blocking and remembers the result; WaitForExit() and the destructor rely on it.
 */
#include "ProgramProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// A process that has gone, or whose status has no VmRSS line, counts as 0, so a sum over a
// changing tree still works.
long RssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The parent of every process, from /proc/<pid>/stat.
std::map<pid_t, pid_t> ParentsOfAll()
{
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The command name may hold spaces and parentheses: skip to its end.
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        // From "42 (a b) c) S 7" this leaves " S 7": state S, parent 7.
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        parents[std::stoi(name)] = parent;
    }
    return parents;
}

}  // namespace

ProgramProcess::ProgramProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                               const std::filesystem::path& workDir, const std::filesystem::path& pathFirst,
                               const std::filesystem::path& logFile, const std::filesystem::path& errorFile)
    : logFile_(logFile)
{
    std::vector<std::string> argvStrings{executable.string()};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    const char* oldPath = std::getenv("PATH");
    const std::string path = pathFirst.string() + ":" + (oldPath ? oldPath : "/usr/bin:/bin");

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Parent and child both set the group, since either may run first after the fork.
        setpgid(0, 0);
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        if (!errorFile.empty()) {
            const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (errors >= 0)
                dup2(errors, 2);
        }
        // The log files are opened before this, so their relative paths start from the parent's
        // directory; a relative executable is looked up from workDir.
        if (chdir(workDir.c_str()) != 0)
            _exit(126);
        setenv("PATH", path.c_str(), 1);
        std::vector<char*> argv;
        for (std::string& s : argvStrings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; WaitForExit() reports this 127, or the 126 above, like an
        // exit code of the program.
        _exit(127);
    }
    setpgid(pid_, pid_);
}

ProgramProcess::~ProgramProcess()
{
    // Running() reaps a child that has ended, so the signal goes out only while the pid is still
    // ours; the minus sign addresses its whole group.
    if (Running()) {
        kill(-pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

bool ProgramProcess::Running()
{
    if (reaped_)
        return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        reaped_ = true;
        if (WIFEXITED(status))
            status_ = WEXITSTATUS(status);
        return false;
    }
    return done == 0;
}

std::optional<int> ProgramProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Empty after a timeout and after a death by signal alike; Running() tells them apart.
    return reaped_ ? status_ : std::nullopt;
}

std::vector<pid_t> DescendantsOf(pid_t root)
{
    const std::map<pid_t, pid_t> parents = ParentsOfAll();
    std::vector<pid_t> found{root};
    // The list grows while it is walked, hence the index. With 11 under 10 and 12 under 11, root
    // 10 gives 10, 11, 12, and the root is then dropped.
    for (size_t i = 0; i < found.size(); ++i)
        for (const auto& [child, parent] : parents)
            if (parent == found[i])
                found.push_back(child);
    found.erase(found.begin());
    return found;
}

std::vector<pid_t> ProgramProcess::Descendants() const
{
    return DescendantsOf(pid_);
}

long ProgramProcess::OwnRssKb() const
{
    return RssKb(pid_);
}

long ProgramProcess::TreeRssKb() const
{
    long total = RssKb(pid_);
    for (pid_t child : Descendants())
        total += RssKb(child);
    return total;
}

std::string ProgramProcess::LogTail() const
{
    std::ifstream in(logFile_);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

}  // namespace e2e
