#include "windows/Artwork.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include <QFile>
#include <QResource>

namespace {

const QString kFolder = QStringLiteral(":/assets/");

// "skin.bmp" -> "skin@2x.bmp".
QString DoubleSizeName(const QString& file)
{
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? file + QStringLiteral("@2x") : file.left(dot) + QStringLiteral("@2x") + file.mid(dot);
}

// The picture, decoded, and its stored bytes let go: a picture stored
// unpacked is read where the program's file is mapped, and once decoded
// those pages would only stay counted in the shell's memory. (They are the
// file's: read again from it if ever needed.)
QPixmap Decoded(const QString& path)
{
    QPixmap picture(path);
    const QResource stored(path);
    if (picture.isNull() || !stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression)
        return picture;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(stored.data());
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + static_cast<std::uintptr_t>(stored.size())) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
    return picture;
}

}  // namespace

QPixmap LoadArtwork(const char* file, qreal devicePixelRatio)
{
    const QString name = QLatin1String(file);
    if (devicePixelRatio > 1) {
        QPixmap large = Decoded(kFolder + DoubleSizeName(name));
        if (!large.isNull()) {
            large.setDevicePixelRatio(2);
            return large;
        }
    }
    return Decoded(kFolder + name);
}

QIcon ArtworkIcon()
{
    QIcon icon(kFolder + QStringLiteral("icon.ico"));
    icon.addFile(kFolder + QStringLiteral("icon@2x.png"));
    return icon;
}

std::optional<QByteArray> ArtworkBytes(const char* file)
{
    QFile resource(kFolder + QLatin1String(file));
    if (!resource.open(QIODevice::ReadOnly))
        return std::nullopt;
    return resource.readAll();
}
