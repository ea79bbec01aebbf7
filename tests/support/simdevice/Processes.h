#pragma once

// Starting the simulated device, the link tools and their helpers from a
// test: argument lists (never a shell), the test's environment with a few
// variables added, inherited descriptors by number, and waits bounded by a
// generous timeout rather than timed by sleeps.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace simdevice_test {

using namespace std::chrono_literals;

// The test's environment with `extra` ("NAME=value") put over it.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

inline std::vector<char*> CStrings(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// A program found on PATH or in the system's program folders, where
// Debian puts the link daemon; empty when there is none.
inline std::filesystem::path FindProgram(const std::string& name)
{
    std::vector<std::string> dirs;
    if (const char* path = getenv("PATH")) {
        std::string p = path;
        for (size_t at = 0; at <= p.size();) {
            const size_t colon = std::min(p.find(':', at), p.size());
            if (colon > at)
                dirs.push_back(p.substr(at, colon - at));
            at = colon + 1;
        }
    }
    for (const char* d : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
        dirs.push_back(d);
    for (const std::string& d : dirs) {
        const std::filesystem::path candidate = std::filesystem::path(d) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Starts `argv` with the environment given, descriptors `fds` (child
// number -> the test's descriptor) and standard output and error to
// `output` (or the test's own when empty), in `workDir` when one is given.
inline pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::map<int, int>& fds = {},
                   const std::filesystem::path& output = {}, const std::filesystem::path& workDir = {},
                   int standardInput = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (standardInput >= 0)
        posix_spawn_file_actions_adddup2(&actions, standardInput, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    for (const auto& [child, ours] : fds)
        posix_spawn_file_actions_adddup2(&actions, ours, child);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> args = CStrings(argv);
    std::vector<char*> envp = CStrings(env);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

// The wait status once `pid` has ended within `timeout`.
inline std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid)
            return status;
        if (got < 0)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

// Ends `pid` with `signal`, sent to each of its threads and sent again
// every few milliseconds until it has ended, so that a daemon waiting in
// select(2) or sleep(3) on any thread notices at once; SIGKILL once `grace`
// has passed. The wait status when it ended of itself.
inline std::optional<int> Stop(pid_t pid, int signal, std::chrono::milliseconds grace)
{
    if (pid <= 0)
        return std::nullopt;
    const auto until = std::chrono::steady_clock::now() + grace;
    for (;;) {
        std::error_code ec;
        const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
        for (const std::filesystem::directory_entry& t : std::filesystem::directory_iterator(tasks, ec))
            syscall(SYS_tgkill, pid, std::stoi(t.path().filename().string()), signal);
        if (const std::optional<int> status = WaitForExit(pid, 20ms))
            return status;
        if (std::chrono::steady_clock::now() >= until)
            break;
    }
    kill(pid, SIGKILL);
    WaitForExit(pid, 10s);
    return std::nullopt;
}

// Waits until `condition` holds, checking every few milliseconds; false if
// it still does not after `timeout`.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

struct RunResult {
    bool finished = false;  // false: still running at the timeout, and killed
    int status = 0;         // the wait status
    std::string output;     // standard output and error together
    std::chrono::steady_clock::duration took{};

    bool Exited(int code) const { return finished && WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Runs `argv` to its end, feeding it `input`, and gathers what it prints.
inline RunResult RunProgram(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
                            const std::string& input, std::chrono::milliseconds timeout,
                            const std::filesystem::path& workDir = {})
{
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const auto started = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::vector<std::string> env = EnvironmentWith(extraEnv);
    std::vector<char*> args = CStrings(argv);
    std::vector<char*> envp = CStrings(env);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (error != 0) {
        close(in[1]);
        close(out[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    }
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    RunResult result;
    const auto until = started + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        struct pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        if (poll(fds, in[1] >= 0 ? 2 : 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        if (in[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if (n < 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            result.output.append(buffer, static_cast<size_t>(n));
        }
    }
    if (in[1] >= 0)
        close(in[1]);
    close(out[0]);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    std::optional<int> status = WaitForExit(pid, std::max(left, std::chrono::milliseconds(0)));
    if (!status) {
        kill(pid, SIGKILL);
        WaitForExit(pid, 10s);
    } else {
        result.finished = true;
        result.status = *status;
    }
    result.took = std::chrono::steady_clock::now() - started;
    return result;
}

}  // namespace simdevice_test
