#include "catalogue/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "catalogue/DiscRoot.h"
#include "catalogue/ShellError.h"

namespace {

// Closes the descriptor on every way out.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const char* path)
        // Non-blocking so that a named pipe cannot stall the open; it is then
        // refused as not a regular file.
        : fd_(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~ReadOnlyFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int Fd() const { return fd_; }

private:
    int fd_;
};

// Only regular files are text files; directories, devices and pipes are not.
bool ReadWhole(const char* path, std::string& bytes)
{
    ReadOnlyFile file(path);
    if (file.Fd() < 0)
        return false;
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.Fd(), buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

Lines LoadLines(const DiscRoot& disc, const std::string& discPath)
{
    const std::filesystem::path host = disc.HostPath(discPath);
    std::string bytes;
    if (!ReadWhole(host.c_str(), bytes))
        throw CannotOpenFile(discPath);
    return SplitLines(bytes);
}

Lines SplitLines(const std::string& bytes)
{
    Lines lines;
    std::size_t pos = 0;
    const std::size_t end = bytes.size();
    while (pos < end && bytes[pos] != '\0') {
        const std::size_t start = pos;
        while (pos < end && bytes[pos] != '\0' && bytes[pos] != '\r' && bytes[pos] != '\n')
            ++pos;
        lines.emplace_back(bytes, start, pos - start);
        if (pos < end && bytes[pos] == '\r')
            ++pos;
        if (pos < end && bytes[pos] == '\n')
            ++pos;
    }
    return lines;
}
