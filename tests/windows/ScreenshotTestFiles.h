/*
 * Builds a whole BMP file in memory, headers first and then the pixel rows, so that a test can
 * have a picture of known size and colour without a sample file.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A 24-bit bottom-up Windows bitmap filled with one colour (0xRRGGBB).
inline std::string SolidBmp(int width, int height, uint32_t rgb)
{
    // Rows are padded to a multiple of 4 bytes: a width of 3 gives 9 bytes, rounded up to 12.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes) * height;
    std::string bytes;
    auto put16 = [&](uint32_t v) { bytes += char(v & 0xFF); bytes += char((v >> 8) & 0xFF); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    bytes += "BM";
    put32(14 + 40 + imageBytes);
    put32(0);
    put32(14 + 40);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(imageBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // Lowest byte first, which stores a pixel as blue, green, red.
            row += char(rgb & 0xFF);
            row += char((rgb >> 8) & 0xFF);
            row += char((rgb >> 16) & 0xFF);
        }
        row.resize(static_cast<size_t>(rowBytes), '\0');
        bytes += row;
    }
    return bytes;
}
