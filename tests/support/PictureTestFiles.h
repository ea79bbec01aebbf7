#pragma once

// Helpers shared by the picture and window tests: reading the sample files and
// building small bitmaps byte by byte.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace picture_tests {

inline std::filesystem::path TestFile(const std::string& relative)
{
    return std::filesystem::path(PICTURE_TESTDATA_DIR) / relative;
}

inline std::vector<uint8_t> ReadTestFile(const std::string& relative)
{
    std::ifstream in(TestFile(relative), std::ios::binary);
    if (!in)
        throw std::runtime_error("missing test file " + relative);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A device-independent bitmap: header, masks, colour table, pixel data.
struct Dib {
    uint32_t headerSize = 40;  // 12 (core), 40, 52, 56, 108, 124
    int32_t width = 0;
    int32_t height = 0;  // negative for top-down
    uint16_t bitCount = 8;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;    // written after a 40-byte header, inside larger ones
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint8_t> bits;

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        Put32(out, headerSize);
        if (headerSize == 12) {
            Put16(out, static_cast<uint32_t>(width));
            Put16(out, static_cast<uint32_t>(height));
            Put16(out, 1);
            Put16(out, bitCount);
        } else {
            Put32(out, static_cast<uint32_t>(width));
            Put32(out, static_cast<uint32_t>(height));
            Put16(out, 1);
            Put16(out, bitCount);
            Put32(out, compression);
            Put32(out, static_cast<uint32_t>(bits.size()));
            Put32(out, 2835);
            Put32(out, 2835);
            Put32(out, colorsUsed);
            Put32(out, 0);
            if (headerSize == 40)
                for (uint32_t m : masks)
                    Put32(out, m);
            else {
                const size_t inHeader = headerSize == 52 ? 3 : 4;
                for (size_t i = 0; i < inHeader; ++i)
                    Put32(out, i < masks.size() ? masks[i] : 0);
                out.resize(out.size() + (headerSize - 40 - 4 * inHeader), 0);
            }
        }
        for (uint32_t c : palette) {
            out.push_back(static_cast<uint8_t>(c));
            out.push_back(static_cast<uint8_t>(c >> 8));
            out.push_back(static_cast<uint8_t>(c >> 16));
            if (headerSize != 12)
                out.push_back(0);
        }
        out.insert(out.end(), bits.begin(), bits.end());
        return out;
    }
};

// A .bmp file: the 14-byte file header before the bitmap.
inline std::vector<uint8_t> BmpFile(const Dib& dib)
{
    const std::vector<uint8_t> body = dib.Bytes();
    const uint32_t bitsAt = static_cast<uint32_t>(14 + body.size() - dib.bits.size());
    std::vector<uint8_t> out = {'B', 'M'};
    Put32(out, static_cast<uint32_t>(14 + body.size()));
    Put32(out, 0);
    Put32(out, bitsAt);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A 24-bit bottom-up .bmp file filled with one colour (0xRRGGBB), as the
// bytes a disc file holds.
inline std::string SolidBmp(int width, int height, uint32_t rgb)
{
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    Dib dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = 24;
    dib.bits.assign(rowBytes * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &dib.bits[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * 3];
            pixel[0] = static_cast<uint8_t>(rgb);
            pixel[1] = static_cast<uint8_t>(rgb >> 8);
            pixel[2] = static_cast<uint8_t>(rgb >> 16);
        }
    const std::vector<uint8_t> file = BmpFile(dib);
    return {file.begin(), file.end()};
}

// An icon image: its bitmap header counts the XOR and the AND rows.
inline std::vector<uint8_t> IconImage(int width, int height, uint16_t bitCount, std::vector<uint32_t> palette,
                                      std::vector<uint8_t> xorBits, const std::vector<uint8_t>& andBits)
{
    Dib dib;
    dib.width = width;
    dib.height = 2 * height;
    dib.bitCount = bitCount;
    dib.colorsUsed = static_cast<uint32_t>(palette.size());
    dib.palette = std::move(palette);
    dib.bits = std::move(xorBits);
    dib.bits.insert(dib.bits.end(), andBits.begin(), andBits.end());
    return dib.Bytes();
}

inline std::vector<uint8_t> IconFile(const std::vector<std::vector<uint8_t>>& images)
{
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const auto& image : images) {
        out.insert(out.end(), {0, 0, 0, 0});  // size and colours: the bitmap header is what counts
        Put16(out, 1);
        Put16(out, 0);
        Put32(out, static_cast<uint32_t>(image.size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace picture_tests
