/*
 * Loads pictures from the program's resources, preferring the double-size one on dense screens and
 * falling back to the plain one.
 */
#include "windows/Artwork.h"

#include <QFile>

namespace {

const QString kFolder = QStringLiteral(":/assets/");

// "skin.bmp" -> "skin@2x.bmp".
QString DoubleSizeName(const QString& file)
{
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? file + QStringLiteral("@2x") : file.left(dot) + QStringLiteral("@2x") + file.mid(dot);
}

}  // namespace

QPixmap LoadArtwork(const char* file, qreal devicePixelRatio)
{
    const QString name = QLatin1String(file);
    if (devicePixelRatio > 1) {
        QPixmap large(kFolder + DoubleSizeName(name));
        if (!large.isNull()) {
            // The ratio describes the picture, not the screen, so it is 2 even at 1.25: 200 pixels
            // stay 100 logical ones.
            large.setDevicePixelRatio(2);
            return large;
        }
    }
    return QPixmap(kFolder + name);
}

QIcon ArtworkIcon()
{
    QIcon icon(kFolder + QStringLiteral("icon.ico"));
    icon.addFile(kFolder + QStringLiteral("icon@2x.png"));
    return icon;
}
