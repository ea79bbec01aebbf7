#pragma once

#include <cstdint>

namespace pictures {

// The largest picture the screenshot window shows. A handheld's screenshot is
// a few hundred pixels a side; these are far beyond any, yet keep a picture's
// pixels (and the window that hugs it) within 128 MB. Bigger is refused with
// the kind's own error before anything is allocated.
inline constexpr uint64_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 25;

// The largest picture file read into memory: room for the biggest allowed
// uncompressed bitmap, and no more.
inline constexpr uint64_t kMaxPictureFileBytes = uint64_t{160} * 1024 * 1024;

// Sizes taken as magnitudes, so a caller never has to negate a minimum.
inline bool WithinPictureLimits(uint64_t width, uint64_t height)
{
    return width <= kMaxPictureSide && height <= kMaxPictureSide && width * height <= kMaxPicturePixels;
}

inline uint64_t Magnitude(int64_t value)
{
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace pictures
