#include "catalogue/ImageArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The ZIP reader is the one that seeks to the central directory, so a
// file's bytes are found without reading what comes before them.
Archive OpenArchive(const fs::path& image, std::string& error)
{
    Archive a(archive_read_new());
    if (!a) {
        error = "out of memory";
        return nullptr;
    }
    archive_read_support_format_iso9660(a.get());
    archive_read_support_format_zip_seekable(a.get());
    if (archive_read_open_filename(a.get(), image.c_str(), kImageReadBlock) != ARCHIVE_OK) {
        const char* why = archive_error_string(a.get());
        error = why ? why : "cannot be opened";
        return nullptr;
    }
    return a;
}
