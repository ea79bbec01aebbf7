/*
 * Reads files from start to end into one scratch buffer whose contents are discarded, since only
 * the cached pages matter. WebEngineFiles builds a list of paths that WarmFiles can take.
 * WarmFiles opens each path in turn, asks WhollyCached whether reading is needed, and looks at the
 * stop flag before each file and each chunk.
 */
#include "platform/FileWarming.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <QLibraryInfo>
#include <QString>

namespace platform {

namespace {

// Whether every page of the file is in the cache already, as after an earlier
// start: then reading it would only copy memory.
bool WhollyCached(int fd, off_t size)
{
    // Mapping alone reads no file data, so the check does not cause the disk reads it is meant to
    // avoid. The size must be above zero, which WarmFiles tests first.
    void* mapping = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED)
        return false;
    const long page = sysconf(_SC_PAGESIZE);
    // One byte per page, rounded up: with 4096-byte pages, 10000 bytes need 3 entries.
    std::vector<unsigned char> resident((static_cast<std::size_t>(size) + page - 1) / page);
    // If mincore fails, the file counts as not cached and is read.
    bool cached = mincore(mapping, static_cast<std::size_t>(size), resident.data()) == 0;
    for (std::size_t i = 0; cached && i < resident.size(); ++i)
        cached = resident[i] & 1;
    munmap(mapping, static_cast<std::size_t>(size));
    return cached;
}

}  // namespace

std::uint64_t WarmFiles(const std::vector<std::string>& paths, const std::atomic<bool>& stop)
{
    constexpr std::size_t kChunk = 1 << 20;
    const auto buffer = std::make_unique<char[]>(kChunk);
    std::uint64_t total = 0;
    for (const std::string& path : paths) {
        if (stop)
            break;
        // Non-blocking, so that a FIFO in the list cannot hold the thread.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && !WhollyCached(fd, info.st_size)) {
            posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            ssize_t got = 0;
            // A read error ends this file just as its end does; the bytes already read stay
            // counted.
            while (!stop && (got = read(fd, buffer.get(), kChunk)) > 0)
                total += static_cast<std::uint64_t>(got);
        }
        close(fd);
    }
    return total;
}

std::vector<std::string> WebEngineFiles()
{
    std::vector<std::string> files;
    for (const QString& library : QStringLiteral(WEBENGINE_LIBRARIES).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        files.push_back(library.toStdString());
    const QString helpers = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath);
    const QString resources = QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources/");
    for (const QString& file :
         {helpers + QStringLiteral("/QtWebEngineProcess"), resources + QStringLiteral("qtwebengine_resources.pak"),
          resources + QStringLiteral("qtwebengine_resources_100p.pak")})
        files.push_back(file.toStdString());
    return files;
}

}  // namespace platform
