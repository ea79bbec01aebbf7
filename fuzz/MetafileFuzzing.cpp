#include "fuzz/MetafileFuzzing.h"

#include <algorithm>
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "pictures/Metafile.h"
#include "windows/MetafilePainter.h"

namespace fuzzing {

namespace {

// Drawing is clipped to the device, so a small one keeps every run cheap
// while the whole metafile is still played.
constexpr int kDeviceSide = 96;

} // namespace

void StartPainting(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
}

void DecodeAndPlay(MetafileDecoder decode, const uint8_t* data, size_t size)
{
    std::unique_ptr<pictures::Picture> picture;
    try {
        picture = decode(std::vector<uint8_t>(data, data + size));
    } catch (const pictures::PictureError&) {
        return;  // "Metafile is not valid": the expected way out
    }
    const pictures::Metafile* metafile = picture->Records();
    if (metafile == nullptr)
        std::abort();

    QImage device(kDeviceSide, kDeviceSide, QImage::Format_ARGB32_Premultiplied);
    device.fill(Qt::white);
    QPainter painter(&device);
    PaintMetafile(painter, *metafile, QRect(0, 0, picture->Width(), picture->Height()));
}

} // namespace fuzzing
