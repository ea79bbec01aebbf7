#pragma once

// A terminal program run the way a user runs it, in a pseudo-terminal of
// its own: what it prints is read as it comes, its questions are waited
// for by their text and answered with typed lines. The terminal does not
// echo, so the transcript holds only what the program wrote. Used for
// sisinstall, which asks for the drive (and to go on past an installer's
// notes) on its terminal.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/simdevice/Processes.h"

namespace simdevice_test {

class TerminalSession {
public:
    TerminalSession(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
                    const std::filesystem::path& workDir = {})
    {
        std::vector<std::string> env = EnvironmentWith(extraEnv);
        std::vector<char*> args = CStrings(argv);
        std::vector<char*> envp = CStrings(env);
        struct termios mode {};
        cfmakeraw(&mode);
        mode.c_iflag |= ICRNL;  // a typed Return arrives as a newline
        mode.c_oflag |= OPOST | ONLCR;
        mode.c_lflag |= ICANON;  // lines are given whole, without echo
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
        struct winsize size = {24, 80, 0, 0};
        pid_ = forkpty(&terminal_, nullptr, &mode, &size);
        if (pid_ < 0)
            throw std::runtime_error("forkpty failed");
        if (pid_ == 0) {
            if (!workDir.empty() && chdir(workDir.c_str()) != 0)
                _exit(126);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
    }
    ~TerminalSession()
    {
        if (!status_) {
            kill(pid_, SIGKILL);
            simdevice_test::WaitForExit(pid_, std::chrono::seconds(10));
        }
        close(terminal_);
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Reads until `text` appears after the last one waited for; false if it
    // has not within `timeout` (or the program ended first).
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const size_t at = transcript_.find(text, cursor_);
            if (at != std::string::npos) {
                cursor_ = at + text.size();
                return true;
            }
            if (!ReadSome(until))
                return false;
        }
    }

    void Type(const std::string& line)
    {
        const std::string text = line + "\n";
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(terminal_, text.data() + done, text.size() - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

    // The wait status once the program has ended within `timeout`, what it
    // printed until then read into the transcript.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (ReadSome(until)) {}
        if (!status_) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            status_ = simdevice_test::WaitForExit(pid_, std::max(left, std::chrono::milliseconds(0)));
        }
        return status_;
    }

    const std::string& Transcript() const { return transcript_; }
    pid_t Pid() const { return pid_; }

private:
    // False once the program has closed its terminal or the time is up.
    bool ReadSome(std::chrono::steady_clock::time_point until)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        struct pollfd p = {terminal_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            return true;
        if (ready <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(terminal_, buffer, sizeof buffer);
        if (n <= 0)
            return false;  // EIO once the program and its children have closed the terminal
        transcript_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int terminal_ = -1;
    std::string transcript_;
    size_t cursor_ = 0;
    std::optional<int> status_;
};

}  // namespace simdevice_test
