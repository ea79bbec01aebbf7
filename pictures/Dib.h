#pragma once

#include <cstdint>
#include <exception>
#include <vector>

#include "base/ByteReader.h"
#include "pictures/Picture.h"

// The device-independent bitmap shared by .bmp files and icon images: its
// header, colour masks, colour table and pixel data.
namespace pictures {

// Thrown on anything damaged in a bitmap; each file kind turns it into its
// own message.
struct InvalidDib : std::exception {
    const char* what() const noexcept override { return "invalid bitmap"; }
};

struct DibFormat {
    int width = 0;
    int height = 0;  // rows of the picture itself (half the header's value in icons)
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;
    uint32_t masks[4] = {};            // red, green, blue, alpha for bit-field and 16/32-bit pixels
    bool alphaFromFourthByte = false;  // 32-bit icon images carry alpha there
    std::vector<uint32_t> palette;     // 0xAARRGGBB, opaque
    uint64_t end = 0;                  // offset just past header, masks and colour table
};

inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiRle8 = 1;
inline constexpr uint32_t kBiRle4 = 2;
inline constexpr uint32_t kBiBitFields = 3;
inline constexpr uint32_t kBiAlphaBitFields = 6;

// Reads the header at `at`. In an icon image the header's height counts the
// mask rows too. `paletteLimit` (0 for none) is where the pixel data starts:
// a colour table of implied length is cut short there.
DibFormat ReadDibFormat(const base::ByteReader& data, uint64_t at, bool iconImage, uint64_t paletteLimit);

// Bytes per stored row of `width` pixels of `bitCount` bits.
uint64_t DibStride(int width, int bitCount);

// What the pixels a run-length bitmap skips become: a bitmap drawn over
// something lets it show through them; a bitmap file has nothing under it
// and shows its first colour there.
enum class RleSkipped { Transparent, FirstColour };

// Decodes the pixel data found at `bitsAt`.
Image DecodeDibPixels(const DibFormat& format, const base::ByteReader& data, uint64_t bitsAt,
                      RleSkipped skipped = RleSkipped::Transparent);

}  // namespace pictures
