#include "pictures/Dib.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "pictures/PictureLimits.h"

namespace pictures {

namespace {

struct HeaderFields {
    int64_t width = 0;
    int64_t height = 0;
    uint32_t planes = 0;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
};

HeaderFields ReadHeaderFields(const base::ByteReader& data, uint64_t at, uint32_t headerSize)
{
    HeaderFields h;
    if (headerSize == 12) {  // OS/2 1.x core header
        h.width = data.U16(at + 4);
        h.height = data.U16(at + 6);
        h.planes = data.U16(at + 8);
        h.bitCount = data.U16(at + 10);
        return h;
    }
    h.width = data.I32(at + 4);
    h.height = data.I32(at + 8);
    h.planes = data.U16(at + 12);
    h.bitCount = data.U16(at + 14);
    if (headerSize >= 40) {  // the 16-byte OS/2 2.x short form stops here
        h.compression = data.U32(at + 16);
        h.colorsUsed = data.U32(at + 32);
    }
    return h;
}

bool KnownHeaderSize(uint32_t size)
{
    switch (size) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124: return true;
    default: return false;
    }
}

bool ValidEncoding(uint32_t bitCount, uint32_t compression, uint32_t headerSize)
{
    if (headerSize == 64 && compression > kBiRle4)
        return false;  // OS/2 Huffman and RLE24
    switch (compression) {
    case kBiRgb:
        return bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
               bitCount == 32;
    case kBiRle8: return bitCount == 8;
    case kBiRle4: return bitCount == 4;
    case kBiBitFields:
    case kBiAlphaBitFields: return bitCount == 16 || bitCount == 32;
    default: return false;
    }
}

void ReadMasks(const base::ByteReader& data, uint64_t at, uint32_t headerSize, DibFormat& f, uint64_t& afterMasks)
{
    const bool bitFields = f.compression == kBiBitFields || f.compression == kBiAlphaBitFields;
    if (bitFields) {
        // A 40-byte header is followed by the masks; larger ones hold them.
        const uint64_t masksAt = headerSize >= 52 ? at + 40 : afterMasks;
        for (int i = 0; i < 3; ++i)
            f.masks[i] = data.U32(masksAt + 4 * i);
        const bool hasAlpha = headerSize >= 56 || f.compression == kBiAlphaBitFields;
        if (hasAlpha)
            f.masks[3] = data.U32(masksAt + 12);
        if (headerSize < 52)
            afterMasks += f.compression == kBiAlphaBitFields ? 16 : 12;
    } else if (f.bitCount == 16) {
        f.masks[0] = 0x7C00;
        f.masks[1] = 0x03E0;
        f.masks[2] = 0x001F;
    } else if (f.bitCount == 32) {
        f.masks[0] = 0x00FF0000;
        f.masks[1] = 0x0000FF00;
        f.masks[2] = 0x000000FF;
    }
}

// One channel of a bit-field pixel, scaled to 0..255.
class Channel {
public:
    explicit Channel(uint32_t mask) : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), bits_(std::popcount(mask))
    {
    }

    uint32_t From(uint32_t pixel) const
    {
        if (bits_ == 0)
            return 0;
        uint64_t value = (pixel & mask_) >> shift_;
        if (bits_ >= 8)
            return static_cast<uint32_t>(std::min<uint64_t>(value >> (bits_ - 8), 255));
        const uint64_t top = (uint64_t{1} << bits_) - 1;
        return static_cast<uint32_t>(std::min<uint64_t>(value * 255 / top, 255));
    }
    bool Present() const { return bits_ > 0; }

private:
    uint32_t mask_;
    int shift_;
    int bits_;
};

uint32_t PaletteColour(const DibFormat& f, uint32_t index)
{
    return index < f.palette.size() ? f.palette[index] : kOpaqueAlpha;  // outside the table: black
}

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return a << 24 | r << 16 | g << 8 | b;
}

void DecodeRow(const DibFormat& f, const uint8_t* row, uint32_t* out, const Channel* channels, bool useAlpha)
{
    const int width = f.width;
    switch (f.bitCount) {
    case 1:
    case 2:
    case 4:
    case 8: {
        const int bits = f.bitCount;
        const uint32_t valueMask = (1u << bits) - 1;
        for (int x = 0; x < width; ++x) {
            const uint64_t bitPos = static_cast<uint64_t>(x) * bits;
            const int shift = 8 - bits - static_cast<int>(bitPos % 8);
            out[x] = PaletteColour(f, (row[bitPos / 8] >> shift) & valueMask);
        }
        break;
    }
    case 24:
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + 3 * static_cast<size_t>(x);
            out[x] = Rgb(p[2], p[1], p[0]);
        }
        break;
    case 16:
    case 32: {
        const int bytes = f.bitCount / 8;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(bytes) * x;
            const uint32_t pixel = bytes == 2
                                       ? static_cast<uint32_t>(p[0] | p[1] << 8)
                                       : static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            uint32_t alpha = 255;
            if (f.alphaFromFourthByte)
                alpha = pixel >> 24;
            else if (useAlpha)
                alpha = channels[3].From(pixel);
            out[x] = Rgb(channels[0].From(pixel), channels[1].From(pixel), channels[2].From(pixel), alpha);
        }
        break;
    }
    default: throw InvalidDib();
    }
}

Image DecodeUncompressed(const DibFormat& f, const base::ByteReader& data, uint64_t bitsAt, Image image)
{
    const uint64_t stride = DibStride(f.width, f.bitCount);
    const Channel channels[4] = {Channel(f.masks[0]), Channel(f.masks[1]), Channel(f.masks[2]), Channel(f.masks[3])};
    const bool useAlpha = channels[3].Present();
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* row = data.Data() + bitsAt + stride * y;
        const int outY = f.topDown ? y : f.height - 1 - y;
        DecodeRow(f, row, image.pixels.data() + static_cast<size_t>(outY) * f.width, channels, useAlpha);
    }

    // A picture whose alpha is zero everywhere did not mean its alpha.
    if (useAlpha || f.alphaFromFourthByte) {
        const bool anyAlpha = std::any_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return p >> 24; });
        if (!anyAlpha)
            for (uint32_t& p : image.pixels)
                p |= kOpaqueAlpha;
    }
    return image;
}

// Run-length encoded pixels, bottom row first. Writers pad rows past the
// right edge (to whole bytes or words), so what lies beyond it is dropped;
// pixels above the top row mean the data is damaged.
Image DecodeRle(const DibFormat& f, const base::ByteReader& data, uint64_t bitsAt, Image image)
{
    if (f.topDown)
        throw InvalidDib();
    const bool fourBit = f.compression == kBiRle4;
    int64_t x = 0;
    int64_t y = 0;  // counted from the bottom row

    auto put = [&](uint32_t index) {
        if (y >= f.height)
            throw InvalidDib();
        if (x < f.width)
            image.pixels[static_cast<size_t>(f.height - 1 - y) * f.width + x] = PaletteColour(f, index);
        ++x;
    };

    uint64_t pos = bitsAt;
    while (data.Has(pos, 2)) {  // data that simply stops ends the picture
        const uint8_t count = data.U8(pos);
        const uint8_t value = data.U8(pos + 1);
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(fourBit ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        } else if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // move right and up
            x += data.U8(pos);
            y += data.U8(pos + 1);
            pos += 2;
        } else {  // literal pixels, padded to a 16-bit boundary
            const uint64_t bytes = fourBit ? (value + 1) / 2 : value;
            if (!data.Has(pos, bytes))
                throw InvalidDib();
            for (int i = 0; i < value; ++i) {
                const uint8_t b = data.U8(pos + (fourBit ? i / 2 : i));
                put(fourBit ? (i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
            }
            pos += bytes + (bytes & 1);
        }
    }
    return image;
}

}  // namespace

uint64_t DibStride(int width, int bitCount)
{
    return (static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 31) / 32 * 4;
}

DibFormat ReadDibFormat(const base::ByteReader& data, uint64_t at, bool iconImage, uint64_t paletteLimit)
{
    const uint32_t headerSize = data.U32(at);
    if (!KnownHeaderSize(headerSize))
        throw InvalidDib();
    const HeaderFields h = ReadHeaderFields(data, at, headerSize);

    DibFormat f;
    if (h.planes != 1 || !ValidEncoding(h.bitCount, h.compression, headerSize))
        throw InvalidDib();
    if (h.width < 0 || h.height == std::numeric_limits<int32_t>::min())
        throw InvalidDib();
    int64_t height = h.height;
    f.topDown = height < 0;
    if (f.topDown)
        height = -height;
    if (iconImage)
        height /= 2;
    // Refused before anything is allocated.
    if (!WithinPictureLimits(static_cast<uint64_t>(h.width), static_cast<uint64_t>(height)))
        throw InvalidDib();
    f.width = static_cast<int>(h.width);
    f.height = static_cast<int>(height);
    f.bitCount = static_cast<int>(h.bitCount);
    f.compression = h.compression;

    uint64_t tableAt = at + headerSize;
    ReadMasks(data, at, headerSize, f, tableAt);

    const bool core = headerSize == 12;
    const uint64_t entrySize = core ? 3 : 4;
    uint64_t colours = h.colorsUsed;
    if (f.bitCount <= 8) {
        const uint64_t most = uint64_t{1} << f.bitCount;
        if (colours > most)
            throw InvalidDib();
        if (colours == 0) {
            colours = most;
            // Writers that leave the count out may also leave part of the table out.
            if (paletteLimit != 0)
                colours = std::min(colours, paletteLimit > tableAt ? (paletteLimit - tableAt) / entrySize : 0);
        }
        if (!data.Has(tableAt, colours * entrySize))
            throw InvalidDib();
        f.palette.reserve(colours);
        for (uint64_t i = 0; i < colours; ++i) {
            const uint64_t e = tableAt + i * entrySize;
            f.palette.push_back(Rgb(data.U8(e + 2), data.U8(e + 1), data.U8(e)));
        }
    } else if (colours > (uint64_t{1} << 24)) {
        throw InvalidDib();  // a table nobody would write; only skipped anyway
    }
    f.end = tableAt + colours * entrySize;
    return f;
}

Image DecodeDibPixels(const DibFormat& format, const base::ByteReader& data, uint64_t bitsAt, RleSkipped skipped)
{
    Image image;
    if (format.width == 0 || format.height == 0)
        return image;
    image.width = format.width;
    image.height = format.height;
    if (format.compression == kBiRle8 || format.compression == kBiRle4) {
        const uint32_t fill = skipped == RleSkipped::FirstColour ? PaletteColour(format, 0) : 0;
        image.pixels.assign(static_cast<size_t>(format.width) * format.height, fill);
        return DecodeRle(format, data, bitsAt, std::move(image));
    }
    // Checked against the data before the pixels are allocated. The last row
    // may lack its padding.
    const uint64_t stride = DibStride(format.width, format.bitCount);
    const uint64_t lastRow = (static_cast<uint64_t>(format.width) * format.bitCount + 7) / 8;
    if (!data.Has(bitsAt, stride * (format.height - 1) + lastRow))
        throw InvalidDib();
    image.pixels.assign(static_cast<size_t>(format.width) * format.height, 0);
    return DecodeUncompressed(format, data, bitsAt, std::move(image));
}

}  // namespace pictures
