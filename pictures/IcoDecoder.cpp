#include <algorithm>
#include <new>
#include <optional>

#include "base/ByteReader.h"
#include "pictures/Decoders.h"
#include "pictures/Dib.h"
#include "pictures/PngImage.h"
#include "pictures/RasterPicture.h"

namespace pictures {

namespace {

constexpr uint64_t kDirHeaderSize = 6;
constexpr uint64_t kDirEntrySize = 16;

// One image of the icon: a bitmap, or a PNG image (then only the size and
// depth of `format` are filled in, from the PNG's header).
struct Candidate {
    base::ByteReader data;
    DibFormat format;
    bool png = false;
};

// The image of one directory entry, or nothing when it is not one we can
// show (one whose header is damaged, or a kind of bitmap icons do not use).
std::optional<Candidate> ReadEntry(const base::ByteReader& file, uint64_t entryAt)
{
    const uint32_t size = file.U32(entryAt + 8);
    const uint32_t offset = file.U32(entryAt + 12);
    if (offset >= file.Size())
        return std::nullopt;
    // Writers get the size wrong now and then; the rest of the file bounds it.
    const base::ByteReader data = file.Slice(offset, std::min<uint64_t>(size, file.Size() - offset));
    if (IsPng(data)) {
        const std::optional<PngHeader> header = ReadPngHeader(data);
        if (!header)
            return std::nullopt;
        DibFormat format;
        format.width = header->width;
        format.height = header->height;
        format.bitCount = header->bitCount;
        return Candidate{data, std::move(format), true};
    }
    try {
        DibFormat format = ReadDibFormat(data, 0, true, 0);
        if (format.compression != kBiRgb && format.compression != kBiBitFields)
            return std::nullopt;
        format.alphaFromFourthByte = format.bitCount == 32 && format.compression == kBiRgb;
        return Candidate{data, std::move(format)};
    } catch (const InvalidDib&) {
    } catch (const base::ReadPastEnd&) {
    }
    return std::nullopt;
}

bool Better(const DibFormat& a, const DibFormat& b)
{
    const uint64_t areaA = static_cast<uint64_t>(a.width) * a.height;
    const uint64_t areaB = static_cast<uint64_t>(b.width) * b.height;
    if (areaA != areaB)
        return areaA > areaB;
    return a.bitCount > b.bitCount;
}

// Pixels whose AND-mask bit is set are transparent.
void ApplyMask(const Candidate& c, Image& image)
{
    const DibFormat& f = c.format;
    const uint64_t maskAt = f.end + DibStride(f.width, f.bitCount) * f.height;
    const uint64_t stride = DibStride(f.width, 1);
    if (!c.data.Has(maskAt, stride * f.height))
        throw InvalidDib();
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* row = c.data.Data() + maskAt + stride * y;
        const int outY = f.topDown ? y : f.height - 1 - y;
        for (int x = 0; x < f.width; ++x)
            if (row[x / 8] & (0x80 >> (x % 8)))
                image.pixels[static_cast<size_t>(outY) * f.width + x] = 0;
    }
}

Image DecodeCandidate(const Candidate& c)
{
    if (c.png)
        return DecodePngImage(c.data);  // its alpha is its mask
    Image image = DecodeDibPixels(c.format, c.data, c.format.end);
    // A 32-bit image with its own alpha needs no mask (and may come without one).
    const bool ownAlpha = c.format.bitCount == 32 && std::any_of(image.pixels.begin(), image.pixels.end(),
                                                                 [](uint32_t p) { return (p >> 24) != 0xFF; });
    if (!ownAlpha)
        ApplyMask(c, image);
    return image;
}

}  // namespace

std::unique_ptr<Picture> DecodeIco(const std::vector<uint8_t>& file)
{
    if (file.size() < kDirHeaderSize)
        throw FileTooShort();
    try {
        const base::ByteReader data(file);
        const uint16_t count = data.U16(4);
        if (data.U16(0) != 0 || data.U16(2) != 1 || count == 0)
            throw InvalidDib();
        std::optional<Candidate> best;
        for (uint16_t i = 0; i < count; ++i) {
            std::optional<Candidate> entry = ReadEntry(data, kDirHeaderSize + kDirEntrySize * i);
            if (entry && (!best || Better(entry->format, best->format)))
                best = std::move(entry);
        }
        if (!best)
            throw InvalidDib();
        return std::make_unique<RasterPicture>(DecodeCandidate(*best));
    } catch (const InvalidDib&) {
    } catch (const InvalidPng&) {
    } catch (const base::ReadPastEnd&) {
    } catch (const std::bad_alloc&) {
    }
    throw InvalidPicture(PictureKind::Icon);
}

}  // namespace pictures
