#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures/Metafile.h"
#include "pictures/PictureLimits.h"

namespace pictures::mf {

// What one metafile may hold. A real screenshot has some thousands of
// records; these limits are far beyond that, yet keep a hostile file
// (millions of tiny records, or many bitmaps that each claim the largest size
// in a few run-length bytes) within a few hundred megabytes, and its drawing
// quick. Beyond any of them the whole file is "Metafile is not valid".
class MetafileBudget {
public:
    static constexpr size_t kMaxRecords = 1000000;
    static constexpr uint64_t kMaxPoints = 4000000;
    // All bitmaps of the file together: as many pixels as one picture.
    static constexpr uint64_t kMaxBitmapPixels = kMaxPicturePixels;

    // One record of the file was parsed; `records` from `from` on are the
    // drawing records it gave.
    void SpendRecord(const std::vector<Record>& records, size_t from);
    // A bitmap of that many pixels is about to be decoded.
    void SpendPixels(uint64_t pixels);

private:
    size_t records_ = 0;
    uint64_t points_ = 0;
    uint64_t pixels_ = 0;
};

}  // namespace pictures::mf
