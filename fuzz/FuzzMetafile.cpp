// Feeds arbitrary bytes to the metafile decoder, either kind, and plays what
// it accepts: most of what a record can ask for (transforms, fonts, pen
// widths, huge coordinates) only costs at drawing.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "pictures/Decoders.h"
#include "pictures/metafile/Metafile.h"
#include "painting/MetafilePainter.h"

namespace {

// Drawing is clipped to the device, so a small one keeps every run cheap
// while the whole metafile is still played.
constexpr int kDeviceSide = 96;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fonts and painting need a GUI application; no display is at hand.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<pictures::Picture> picture;
    try {
        picture = pictures::DecodeMetafile(std::vector<uint8_t>(data, data + size));
    } catch (const pictures::PictureError&) {
        return 0;  // refused with the metafile error: the expected way out
    }
    const pictures::metafile::Metafile* metafile = picture->Records();
    if (metafile == nullptr)
        std::abort();

    QImage device(kDeviceSide, kDeviceSide, QImage::Format_ARGB32_Premultiplied);
    device.fill(Qt::white);
    QPainter painter(&device);
    painting::PaintMetafile(painter, *metafile, QRect(0, 0, picture->Width(), picture->Height()));
    return 0;
}
