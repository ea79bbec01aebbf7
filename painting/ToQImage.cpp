#include "painting/ToQImage.h"

#include <cstdint>
#include <cstring>

namespace painting {

QImage ToQImage(const pictures::Image& image)
{
    // Both are 0xAARRGGBB words with straight alpha, top row first.
    QImage result(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(result.scanLine(y), &image.pixels[static_cast<size_t>(y) * image.width],
                    static_cast<size_t>(image.width) * sizeof(uint32_t));
    return result;
}

}  // namespace painting
