#include "platform/FileWarming.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <QLibraryInfo>
#include <QString>

namespace platform {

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
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            ssize_t got = 0;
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
