#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "base/ByteReader.h"
#include "pictures/Picture.h"

// PNG images, as icons carry them for their larger sizes, and as the
// catalogue export writes a program's icon.
namespace pictures {

struct InvalidPng : std::exception {
    const char* what() const noexcept override { return "invalid PNG image"; }
};

struct PngHeader {
    int width = 0;
    int height = 0;
    int bitCount = 0;  // bits a pixel, at most 32, to rank it among bitmaps
};

// True when the data starts with the PNG signature.
bool IsPng(const base::ByteReader& data);

// The size and depth from the image header, read without decoding; nothing
// when the header is damaged or the size is beyond the picture limits.
std::optional<PngHeader> ReadPngHeader(const base::ByteReader& data);

// Decodes the whole image to straight-alpha pixels. Throws InvalidPng on
// damage, or when the image is beyond the picture limits.
Image DecodePngImage(const base::ByteReader& data);

// The pixels as an 8-bit RGBA PNG file, straight alpha kept as it is, so
// that DecodePngImage gives them back unchanged. Empty for an image without
// pixels (or one whose pixels do not fill its size).
std::vector<uint8_t> EncodePng(const Image& image);

}  // namespace pictures
