#pragma once

// A folder no program of this user can write in, as a CD's or a read-only
// mount's is. Permission bits do not stop root, so for root the folder is
// bound read-only onto itself in a mount namespace of a child process's own,
// which goes with the child; for another user its write bits are taken away
// for the while. tests/support/read-only-folder.sh does the same for a
// program the test starts.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace test_support {

namespace read_only_detail {

inline void SetWritable(const std::filesystem::path& dir, bool writable)
{
    std::error_code ec;
    const auto change = [writable, &ec](const std::filesystem::path& path) {
        std::filesystem::permissions(
            path,
            std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                std::filesystem::perms::others_write,
            writable ? std::filesystem::perm_options::add : std::filesystem::perm_options::remove, ec);
    };
    change(dir);
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != end(it); it.increment(ec))
        if (it->is_directory(ec))
            change(it->path());
}

inline std::string Guarded(const std::function<std::string()>& check)
{
    try {
        return check();
    } catch (const std::exception& error) {
        return std::string("threw: ") + error.what();
    }
}

}  // namespace read_only_detail

// Runs `check` where `dir` and all below it cannot be written in, and
// returns its answer (empty when what it checked held). When the folder
// cannot be made read-only here (root without the right to mount), nothing
// runs and `skipped` says why.
inline std::string WithReadOnlyFolder(const std::filesystem::path& dir, const std::function<std::string()>& check,
                                      std::string& skipped)
{
    skipped.clear();
    if (::geteuid() != 0) {
        read_only_detail::SetWritable(dir, false);
        std::string answer = read_only_detail::Guarded(check);
        read_only_detail::SetWritable(dir, true);
        return answer;
    }
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "no fork";
    if (child == 0) {
        ::close(channel[0]);
        const char* path = dir.c_str();
        std::string answer;
        int status = 0;
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(path, path, nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
            ::mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            answer = std::string("no read-only mount here: ") + std::strerror(errno);
            status = 77;
        } else {
            answer = read_only_detail::Guarded(check);
        }
        for (std::size_t done = 0; done < answer.size();) {
            const ssize_t put = ::write(channel[1], answer.data() + done, answer.size() - done);
            if (put <= 0)
                break;
            done += static_cast<std::size_t>(put);
        }
        ::_exit(status);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        skipped = answer;
        return "";
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the check's process ended oddly: " + answer;
    return answer;
}

}  // namespace test_support
