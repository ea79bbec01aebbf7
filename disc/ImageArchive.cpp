#include "disc/ImageArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace disc {

namespace fs = std::filesystem;

ImageFile::~ImageFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ImageFile::Open()
{
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return false;
    bytes_ = static_cast<uint64_t>(info.st_size);
    return true;
}

bool ImageFile::Replaced() const
{
    struct stat opened {};
    struct stat named {};
    if (fd_ < 0 || ::fstat(fd_, &opened) != 0 || ::stat(path_.c_str(), &named) != 0)
        return false;
    return opened.st_dev != named.st_dev || opened.st_ino != named.st_ino;
}

namespace {

// The image as the archive reader reads it: in blocks, from a place of its
// own. The ISO reader skips over every file's bytes on its way through the
// directory; moving that place costs no system call, where the reader's own
// file source asks the kernel twice for each file.
struct ImageSource {
    int fd = -1;
    int64_t at = 0;
    int64_t size = 0;
    std::vector<char> block = std::vector<char>(kImageReadBlock);
};

la_ssize_t ReadBlock(archive* a, void* data, const void** buffer)
{
    auto* source = static_cast<ImageSource*>(data);
    ssize_t got = 0;
    do {
        got = ::pread(source->fd, source->block.data(), source->block.size(), source->at);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        archive_set_error(a, errno, "Error reading file");
        return -1;
    }
    source->at += got;
    *buffer = source->block.data();
    return got;
}

// As the reader's own source does, a skip never goes past the end: the
// reader then reads what is left and finds the image cut short.
la_int64_t SkipBytes(archive*, void* data, la_int64_t request)
{
    auto* source = static_cast<ImageSource*>(data);
    if (request <= 0 || source->at >= source->size || request > source->size - source->at)
        return 0;
    source->at += request;
    return request;
}

la_int64_t SeekTo(archive* a, void* data, la_int64_t offset, int whence)
{
    auto* source = static_cast<ImageSource*>(data);
    const int64_t base = whence == SEEK_CUR ? source->at : whence == SEEK_END ? source->size : 0;
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > INT64_MAX - base)) {
        archive_set_error(a, EINVAL, "Seek out of range");
        return ARCHIVE_FATAL;
    }
    source->at = base + offset;
    return source->at;
}

int CloseSource(archive*, void* data)
{
    auto* source = static_cast<ImageSource*>(data);
    ::close(source->fd);
    delete source;
    return ARCHIVE_OK;
}

}  // namespace

// The ZIP reader is the one that seeks to the central directory, so a
// file's bytes are found without reading what comes before them.
Archive OpenArchive(const ImageFile& image, std::string& error)
{
    Archive a(archive_read_new());
    if (!a) {
        error = "out of memory";
        return nullptr;
    }
    archive_read_support_format_iso9660(a.get());
    archive_read_support_format_zip_seekable(a.get());
    auto* source = new ImageSource;
    // The file opened at the start, not its path again: an image deleted
    // or replaced under the shell is still the one its index was built
    // from (a deleted file lives on while it is open), and one cut short
    // fails the reads past its new end.
    source->fd = image.Descriptor() < 0 ? -1 : ::dup(image.Descriptor());
    if (source->fd >= 0)
        ::fcntl(source->fd, F_SETFD, FD_CLOEXEC);
    struct stat info {};
    if (source->fd < 0 || ::fstat(source->fd, &info) != 0) {
        error = "Failed to open '" + image.Path().string() + "'";
        if (source->fd >= 0)
            ::close(source->fd);
        delete source;
        return nullptr;
    }
    source->size = info.st_size;
    // From here the reader owns the source: it closes it when it is freed,
    // or at once when the opening fails.
    archive_read_set_read_callback(a.get(), ReadBlock);
    archive_read_set_skip_callback(a.get(), SkipBytes);
    archive_read_set_seek_callback(a.get(), SeekTo);
    archive_read_set_close_callback(a.get(), CloseSource);
    archive_read_set_callback_data(a.get(), source);
    if (archive_read_open1(a.get()) != ARCHIVE_OK) {
        const char* why = archive_error_string(a.get());
        error = why ? why : "cannot be opened";
        return nullptr;
    }
    return a;
}

}  // namespace disc
