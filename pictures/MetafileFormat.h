#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pictures/Metafile.h"

// The two metafile parsers, for DecodeWmf and DecodeEmf. Both throw
// PictureError("Metafile is not valid") on a damaged file.
namespace pictures {

Metafile ParseWmf(const std::vector<uint8_t>& file);  // WmfDecoder.cpp
Metafile ParseEmf(const std::vector<uint8_t>& file);  // EmfDecoder.cpp

// An enhanced metafile starts with a header record of type 1 carrying " EMF" at byte 40.
inline bool LooksLikeEmf(const std::vector<uint8_t>& file) {
    return file.size() >= 44 && file[0] == 1 && file[1] == 0 && file[2] == 0 && file[3] == 0 &&
           file[40] == ' ' && file[41] == 'E' && file[42] == 'M' && file[43] == 'F';
}

namespace mf {

constexpr uint32_t kSrcCopy = 0x00CC0020;

// a + b kept inside 32 bits, for coordinates a damaged file may push too far.
inline int32_t ClampedSum(int64_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// A rectangle given by its corner and size.
inline Box BoxAt(int32_t x, int32_t y, int32_t width, int32_t height) {
    return Box{x, y, ClampedSum(x, width), ClampedSum(y, height)};
}

// DIB functions measure the source rectangle from the bitmap's bottom row;
// the records keep it measured from the top.
inline Box FlipSourceRows(Box source, int imageHeight) {
    const int64_t height = int64_t{source.bottom} - source.top;
    source.top = ClampedSum(imageHeight, -(int64_t{source.top} + height));
    source.bottom = ClampedSum(source.top, height);
    return source;
}

}  // namespace mf

}  // namespace pictures
