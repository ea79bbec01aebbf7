#include "installers/Bitmaps.h"

#include <algorithm>
#include <array>

#include "installers/Checksums.h"

namespace installers {

namespace {

using pictures::OpaqueRgb;

constexpr uint32_t Grey(uint32_t level)
{
    return OpaqueRgb(level, level, level);
}

// The handhelds' sixteen colours, in their numbering.
constexpr std::array<uint32_t, 16> kPalette16 = {
    OpaqueRgb(0x00, 0x00, 0x00), OpaqueRgb(0x55, 0x55, 0x55), OpaqueRgb(0x80, 0x00, 0x00), OpaqueRgb(0x80, 0x80, 0x00),
    OpaqueRgb(0x00, 0x80, 0x00), OpaqueRgb(0xFF, 0x00, 0x00), OpaqueRgb(0xFF, 0xFF, 0x00), OpaqueRgb(0x00, 0xFF, 0x00),
    OpaqueRgb(0xFF, 0x00, 0xFF), OpaqueRgb(0x00, 0x00, 0xFF), OpaqueRgb(0x00, 0xFF, 0xFF), OpaqueRgb(0x80, 0x00, 0x80),
    OpaqueRgb(0x00, 0x00, 0x80), OpaqueRgb(0x00, 0x80, 0x80), OpaqueRgb(0xAA, 0xAA, 0xAA), OpaqueRgb(0xFF, 0xFF, 0xFF),
};

// The 256-colour palette: a cube of six levels a channel (red fastest, then
// green, then blue) split around forty extra shades of grey, red, green and
// blue at 108..147.
constexpr std::array<uint32_t, 256> MakePalette256()
{
    std::array<uint32_t, 256> palette{};
    auto cube = [](unsigned index) {
        return OpaqueRgb((index % 6) * 0x33, (index / 6 % 6) * 0x33, (index / 36) * 0x33);
    };
    for (unsigned i = 0; i < 108; ++i)
        palette[i] = cube(i);
    for (unsigned i = 148; i < 256; ++i)
        palette[i] = cube(i - 40);
    constexpr uint32_t dark[5] = {0x11, 0x22, 0x44, 0x55, 0x77};
    constexpr uint32_t light[5] = {0x88, 0xAA, 0xBB, 0xDD, 0xEE};
    for (unsigned k = 0; k < 5; ++k) {
        palette[108 + k] = Grey(dark[k]);
        palette[113 + k] = OpaqueRgb(dark[k], 0, 0);
        palette[118 + k] = OpaqueRgb(0, dark[k], 0);
        palette[123 + k] = OpaqueRgb(0, 0, dark[k]);
        palette[128 + k] = OpaqueRgb(0, 0, light[k]);
        palette[133 + k] = OpaqueRgb(0, light[k], 0);
        palette[138 + k] = OpaqueRgb(light[k], 0, 0);
        palette[143 + k] = Grey(light[k]);
    }
    return palette;
}

constexpr std::array<uint32_t, 256> kPalette256 = MakePalette256();

// Bytes of one row as the handhelds lay bitmaps out: whole 32-bit words,
// and 24-bit rows in whole groups of four pixels.
uint64_t RowBytes(uint64_t width, int bitsPerPixel)
{
    if (bitsPerPixel == 24)
        return (width * 3 + 11) / 12 * 12;
    const uint64_t bits = bitsPerPixel == 12 ? 16 : static_cast<uint64_t>(bitsPerPixel);
    return (width * bits + 31) / 32 * 4;
}

bool KnownDepth(int bits, bool colour)
{
    if (colour)
        return bits == 4 || bits == 8 || bits == 12 || bits == 16 || bits == 24;
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

// Byte runs: a count byte below 0x80 repeats the next pixel count+1 times,
// one from 0x80 up is followed by 256-count literal pixels.
void UnpackRuns(const base::ByteReader& data, size_t pixelBytes, std::vector<uint8_t>& out)
{
    base::ByteCursor runs(data.Named("compressed pixels"));
    size_t filled = 0;
    while (filled < out.size()) {
        const uint8_t count = runs.U8();
        if (count < 0x80) {
            const uint8_t* pixel = runs.Bytes(pixelBytes);
            for (int n = 0; n <= count; ++n)
                for (size_t b = 0; b < pixelBytes && filled < out.size(); ++b)
                    out[filled++] = pixel[b];
        } else {
            const size_t bytes = (256 - count) * pixelBytes;
            const uint8_t* literal = runs.Bytes(bytes);
            for (size_t b = 0; b < bytes && filled < out.size(); ++b)
                out[filled++] = literal[b];
        }
    }
}

// Twelve-bit runs: each 16-bit word holds a run length less one in its top
// four bits and the pixel in the rest.
void UnpackRuns12(const base::ByteReader& data, std::vector<uint8_t>& out)
{
    base::ByteCursor runs(data.Named("compressed pixels"));
    size_t filled = 0;
    while (filled < out.size()) {
        const uint16_t word = runs.U16();
        const uint16_t pixel = word & 0x0FFF;
        for (int n = 0; n <= word >> 12 && filled < out.size(); ++n) {
            out[filled++] = static_cast<uint8_t>(pixel);
            if (filled < out.size())
                out[filled++] = static_cast<uint8_t>(pixel >> 8);
        }
    }
}

uint32_t PixelAt(const uint8_t* row, uint32_t x, int bits, bool colour)
{
    switch (bits) {
    case 1: return (row[x / 8] >> (x % 8)) & 1 ? Grey(0xFF) : Grey(0);
    case 2: return Grey(((row[x / 4] >> (x % 4 * 2)) & 3) * 0x55);
    case 4: {
        const uint32_t v = (row[x / 2] >> (x % 2 * 4)) & 0xF;
        return colour ? kPalette16[v] : Grey(v * 0x11);
    }
    case 8: return colour ? kPalette256[row[x]] : Grey(row[x]);
    case 12: {
        const uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
        return OpaqueRgb((v >> 8 & 0xF) * 0x11, (v >> 4 & 0xF) * 0x11, (v & 0xF) * 0x11);
    }
    case 16: {
        const uint32_t v = row[2 * x] | row[2 * x + 1] << 8;
        const uint32_t r = v >> 11, g = v >> 5 & 0x3F, b = v & 0x1F;
        return OpaqueRgb(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
    }
    default: return OpaqueRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
}

}  // namespace

Bitmap ReadBitmap(const base::ByteReader& file, uint64_t offset, PixelBudget& budget)
{
    constexpr uint32_t kHeaderBytes = 40;
    base::ByteCursor header(file.Slice(offset, kHeaderBytes, "bitmap header"));
    const uint32_t stored = header.U32();
    const uint32_t headerBytes = header.U32();
    const uint32_t width = header.U32();
    const uint32_t height = header.U32();
    header.Skip(8);  // the size in twips
    const uint32_t bits = header.U32();
    const uint32_t colour = header.U32();
    header.Skip(4);  // the palette's entries
    const uint32_t compression = header.U32();
    if (headerBytes < kHeaderBytes || stored < headerBytes)
        throw base::ReadError("bitmap header gives impossible sizes");
    if (!KnownDepth(static_cast<int>(bits), colour != 0))
        throw base::ReadError("bitmap of " + std::to_string(bits) + " bits a pixel" +
                              (colour ? " in colour" : " in grey") + " is not a kind the handhelds draw");
    if (width > kMaxBitmapSide || height > kMaxBitmapSide)
        throw base::ReadError("bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels is too big");
    const uint64_t pixels = uint64_t{width} * height;
    if (pixels > budget.left)
        throw base::ReadError("bitmaps hold more pixels than any real file");
    budget.left -= pixels;

    Bitmap bitmap;
    bitmap.bitsPerPixel = static_cast<int>(bits);
    bitmap.colour = colour != 0;
    bitmap.stored = stored;
    const base::ByteReader data = file.Slice(offset + headerBytes, stored - headerBytes, "bitmap pixels");

    const uint64_t rowBytes = RowBytes(width, bitmap.bitsPerPixel);
    std::vector<uint8_t> unpacked;
    const uint8_t* rows = data.Data();
    switch (compression) {
    case 0: data.Need(0, rowBytes * height); break;
    case 1:
    case 2:
    case 3:
    case 4: {
        const int wants = compression == 1 ? 0 : compression == 2 ? 12 : compression == 3 ? 16 : 24;
        if (wants != 0 && wants != bitmap.bitsPerPixel)
            throw base::ReadError("bitmap's compression does not suit its depth");
        unpacked.resize(rowBytes * height);
        if (compression == 2)
            UnpackRuns12(data, unpacked);
        else
            UnpackRuns(data, compression == 1 ? 1 : compression == 3 ? 2 : 3, unpacked);
        rows = unpacked.data();
        break;
    }
    default: throw base::ReadError("bitmap compression " + std::to_string(compression) + " is unknown");
    }
    bitmap.compression = static_cast<BitmapCompression>(compression);

    pictures::Image& image = bitmap.image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(pixels);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = rows + y * rowBytes;
        uint32_t* out = image.pixels.data() + uint64_t{y} * width;
        for (uint32_t x = 0; x < width; ++x)
            out[x] = PixelAt(row, x, bitmap.bitsPerPixel, bitmap.colour);
    }
    return bitmap;
}

std::vector<Bitmap> ReadMultiBitmap(const base::ByteReader& file, uint64_t most)
{
    base::ByteCursor header(file.Named("file header"));
    const uint32_t uid1 = header.U32();
    const uint32_t uid2 = header.U32();
    const uint32_t uid3 = header.U32();
    const uint32_t uid4 = header.U32();
    // Some tools wrote another second UID; the store layout and its
    // checksum are what make the file.
    if (uid1 != kDirectFileStoreUid)
        throw base::ReadError("not an EPOC multi-bitmap file");
    if (uid4 != UidChecksum(uid1, uid2, uid3))
        throw base::ReadError("UID checksum does not match");
    // The list of the bitmaps' places, at the end of the file.
    base::ByteCursor list(file.Named("bitmap list"), header.U32());
    const uint32_t count = list.U32();
    base::CheckCount(count, kMaxBitmapsPerFile, "bitmaps");
    base::ByteCursor places(list.Take(uint64_t{count} * 4));
    std::vector<Bitmap> bitmaps;
    const uint32_t decoded = static_cast<uint32_t>(std::min<uint64_t>(count, most));
    bitmaps.reserve(decoded);
    PixelBudget budget;
    for (uint32_t i = 0; i < decoded; ++i)
        bitmaps.push_back(ReadBitmap(file, places.U32(), budget));
    return bitmaps;
}

pictures::Image ApplyMask(const pictures::Image& picture, const pictures::Image& mask)
{
    pictures::Image masked = picture;
    if (mask.width != picture.width || mask.height != picture.height)
        return masked;
    for (size_t i = 0; i < masked.pixels.size(); ++i) {
        // The mask is grey: any channel gives its level.
        const uint32_t level = mask.pixels[i] & 0xFF;
        masked.pixels[i] = (masked.pixels[i] & 0x00FFFFFF) | (0xFF - level) << 24;
    }
    return masked;
}

}  // namespace installers
