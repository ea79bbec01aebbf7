#include "disc/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace disc {

namespace {

// Closes the descriptor on every way out.
class ReadOnlyFile {
public:
    // Non-blocking, so that a named pipe cannot stall the open; it is then
    // refused as not a regular file.
    explicit ReadOnlyFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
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

}  // namespace

ReadOutcome ReadRegularFile(const std::filesystem::path& host, uint64_t maxBytes, std::vector<uint8_t>& bytes)
{
    ReadOnlyFile file(host);
    struct stat info {};
    if (file.Fd() < 0 || ::fstat(file.Fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return ReadOutcome::CannotOpen;
    if (static_cast<uint64_t>(info.st_size) > maxBytes)
        return ReadOutcome::TooBig;
    bytes.assign(static_cast<std::size_t>(info.st_size), 0);
    std::size_t filled = 0;
    for (;;) {
        uint8_t probe = 0;
        const bool full = filled == bytes.size();
        // Once the expected bytes are in, one more read tells the end of the
        // file from a file that grew.
        const ssize_t got =
            full ? ::read(file.Fd(), &probe, 1) : ::read(file.Fd(), bytes.data() + filled, bytes.size() - filled);
        // A file that ends before the size it gave was cut short, or lost
        // its tail on a failing medium: its first part is not the file.
        if (got == 0) {
            if (filled < static_cast<uint64_t>(info.st_size))
                return ReadOutcome::CannotOpen;
            break;
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ReadOutcome::CannotOpen;
        }
        if (full) {
            if (bytes.size() >= maxBytes)
                return ReadOutcome::TooBig;
            bytes.resize(std::min<uint64_t>(std::max<uint64_t>(bytes.size() * 2, 65536), maxBytes));
            bytes[filled] = probe;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return ReadOutcome::Read;
}

bool ReadInPieces(int fd, uint64_t from, uint64_t length, const ByteSink& sink)
{
    // Pieces large enough that the calls cost little beside the bytes.
    constexpr uint64_t kPieceBytes = 256 * 1024;
    std::vector<uint8_t> piece(static_cast<std::size_t>(std::min(length, kPieceBytes)));
    for (uint64_t done = 0; done < length;) {
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(piece.size(), length - done));
        const ssize_t got = ::pread(fd, piece.data(), want, static_cast<off_t>(from + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        sink(piece.data(), static_cast<std::size_t>(got));
        done += static_cast<uint64_t>(got);
    }
    return true;
}

RangeOutcome ReadRegularRange(const std::filesystem::path& host, uint64_t offset, uint64_t length, const ByteSink& sink)
{
    ReadOnlyFile file(host);
    struct stat info {};
    if (file.Fd() < 0 || ::fstat(file.Fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return RangeOutcome::CannotOpen;
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    const uint64_t asked = RangeEnd(offset, length);
    const uint64_t end = std::min(asked, size);
    // Ending before the size it gave is a file cut short, as for a whole read.
    if (end > offset && !ReadInPieces(file.Fd(), offset, end - offset, sink))
        return RangeOutcome::CannotOpen;
    return asked > size ? RangeOutcome::Ended : RangeOutcome::Read;
}

}  // namespace disc
