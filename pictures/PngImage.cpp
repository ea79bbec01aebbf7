#include "pictures/PngImage.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "pictures/PictureLimits.h"

namespace pictures {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t BigEndian32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// libpng's simplified reader and writer catch their own errors (they keep
// the jump inside the library) and report them as a zero return; this frees
// what they hold on every way out.
class PngReader {
public:
    PngReader()
    {
        std::memset(&image_, 0, sizeof image_);
        image_.version = PNG_IMAGE_VERSION;
    }
    ~PngReader() { png_image_free(&image_); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    png_image& Get() { return image_; }

private:
    png_image image_;
};

}  // namespace

bool IsPng(const base::ByteReader& data)
{
    return data.Has(0, 8) && std::equal(kSignature, kSignature + 8, data.Data());
}

std::optional<PngHeader> ReadPngHeader(const base::ByteReader& data)
{
    // The signature, then the 13-byte IHDR chunk: width, height, bit depth, colour type.
    if (!IsPng(data) || !data.Has(8, 8 + 13))
        return std::nullopt;
    const uint8_t* p = data.Data() + 8;
    if (BigEndian32(p) != 13 || std::memcmp(p + 4, "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t width = BigEndian32(p + 8);
    const uint32_t height = BigEndian32(p + 12);
    const int depth = p[16];
    int channels = 0;
    switch (p[17]) {
    case 0: channels = 1; break;  // grey
    case 2: channels = 3; break;  // RGB
    case 3: channels = 1; break;  // palette
    case 4: channels = 2; break;  // grey and alpha
    case 6: channels = 4; break;  // RGBA
    default: return std::nullopt;
    }
    if (width == 0 || height == 0 || !WithinPictureLimits(width, height))
        return std::nullopt;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return std::nullopt;
    return PngHeader{static_cast<int>(width), static_cast<int>(height), std::min(channels * depth, 32)};
}

Image DecodePngImage(const base::ByteReader& data)
{
    PngReader reader;
    png_image& png = reader.Get();
    if (!png_image_begin_read_from_memory(&png, data.Data(), data.Size()))
        throw InvalidPng();
    // Refused before the pixels are allocated.
    if (!WithinPictureLimits(png.width, png.height) || png.width == 0 || png.height == 0)
        throw InvalidPng();
    // Blue, green, red, alpha in memory: one little-endian 0xAARRGGBB a pixel.
    png.format = PNG_FORMAT_BGRA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(static_cast<size_t>(png.width) * png.height, 0);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
        throw InvalidPng();
    for (uint32_t& pixel : image.pixels) {
        const auto* b = reinterpret_cast<const uint8_t*>(&pixel);
        pixel = static_cast<uint32_t>(b[3]) << 24 | static_cast<uint32_t>(b[2]) << 16 |
                static_cast<uint32_t>(b[1]) << 8 | b[0];
    }
    return image;
}

std::vector<uint8_t> EncodePng(const Image& image)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return {};
    // Red, green, blue, alpha in memory, whatever the machine's byte order.
    std::vector<uint8_t> rgba;
    rgba.reserve(image.pixels.size() * 4);
    for (uint32_t pixel : image.pixels) {
        rgba.push_back(static_cast<uint8_t>(pixel >> 16));
        rgba.push_back(static_cast<uint8_t>(pixel >> 8));
        rgba.push_back(static_cast<uint8_t>(pixel));
        rgba.push_back(static_cast<uint8_t>(pixel >> 24));
    }
    PngReader writer;  // the same png_image, freed on every way out
    png_image& png = writer.Get();
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    // 8-bit sRGB with alpha: libpng keeps such alpha straight.
    png.format = PNG_FORMAT_RGBA;
    // Written once into room for the largest file such an image can make.
    std::vector<uint8_t> file(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = file.size();
    if (!png_image_write_to_memory(&png, file.data(), &size, 0, rgba.data(), 0, nullptr))
        return {};
    file.resize(size);
    return file;
}

}  // namespace pictures
