#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

struct RegionRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;   // exclusive
    int32_t bottom = 0;  // exclusive

    bool operator==(const RegionRect&) const = default;
};

struct RegionShape {
    RegionRect bounds;
    std::vector<RegionRect> rects;
};

// Reads a stored window region: a 32-bit little-endian byte count followed by
// that many bytes of a Windows RGNDATA record (32-byte header: size 32, type 1,
// rectangle count, buffer size, bounds; then left, top, right, bottom 32-bit
// little-endian integers per rectangle). Throws std::runtime_error
// ("Region data is not valid") for anything else.
RegionShape ParseRegionData(std::string_view bytes);

}  // namespace platform
