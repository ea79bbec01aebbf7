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
// The size is checked before reading and again while reading, since the file
// may grow in between.
bool ReadWhole(const char* path, std::string& bytes)
{
    ReadOnlyFile file(path);
    if (file.Fd() < 0)
        return false;
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (static_cast<unsigned long long>(info.st_size) > kMaxTextFileBytes)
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
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxTextFileBytes)
            return false;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// Splits by the reading rules; false as soon as the text has more lines, or
// a longer line, than allowed.
bool SplitWithin(const std::string& bytes, std::size_t maxLines, std::size_t maxLineBytes, Lines& lines)
{
    std::size_t pos = 0;
    const std::size_t end = bytes.size();
    while (pos < end && bytes[pos] != '\0') {
        const std::size_t start = pos;
        while (pos < end && bytes[pos] != '\0' && bytes[pos] != '\r' && bytes[pos] != '\n')
            ++pos;
        if (lines.size() == maxLines || pos - start > maxLineBytes)
            return false;
        lines.emplace_back(bytes, start, pos - start);
        if (pos < end && bytes[pos] == '\r')
            ++pos;
        if (pos < end && bytes[pos] == '\n')
            ++pos;
    }
    return true;
}

} // namespace

Lines LoadLines(const DiscRoot& disc, const std::string& discPath)
{
    const std::filesystem::path host = disc.HostPath(discPath);
    std::string bytes;
    Lines lines;
    if (!ReadWhole(host.c_str(), bytes) || !SplitWithin(bytes, kMaxTextLines, kMaxTextLineBytes, lines))
        throw CannotOpenFile(discPath);
    return lines;
}

Lines SplitLines(const std::string& bytes)
{
    Lines lines;
    SplitWithin(bytes, bytes.size() + 1, bytes.size(), lines);
    return lines;
}
