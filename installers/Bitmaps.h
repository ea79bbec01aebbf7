#pragma once

#include <cstdint>
#include <vector>

#include "base/ByteReader.h"
#include "pictures/Picture.h"

// EPOC bitmaps: the multi-bitmap files (.mbm) and the bitmaps an application
// information file carries its icons in.
namespace installers {

enum class BitmapCompression : uint32_t {
    None = 0,
    Rle8 = 1,   // runs of bytes, for every depth up to 8 bits
    Rle12 = 2,  // runs of 12-bit pixels in 16-bit words
    Rle16 = 3,
    Rle24 = 4,
};

struct Bitmap {
    int bitsPerPixel = 0;  // 1, 2, 4, 8, 12, 16 or 24
    bool colour = false;   // grey levels when false
    BitmapCompression compression = BitmapCompression::None;
    uint32_t stored = 0;    // bytes the bitmap takes in the file, header included
    pictures::Image image;  // opaque pixels, 0xAARRGGBB
};

// The most pixels one file's bitmaps may hold together, and the widest or
// tallest one: far beyond any icon or handheld screen, yet a few bytes of
// run-length data cannot make the reader fill gigabytes.
inline constexpr uint64_t kMaxBitmapSide = 16384;
inline constexpr uint64_t kMaxBitmapPixelsPerFile = uint64_t{1} << 24;
inline constexpr uint64_t kMaxBitmapsPerFile = 4096;

// Pixels still allowed to one file; each bitmap read takes its share.
struct PixelBudget {
    uint64_t left = kMaxBitmapPixelsPerFile;
};

// The UIDs an EPOC file store starts with.
inline constexpr uint32_t kDirectFileStoreUid = 0x10000037;
inline constexpr uint32_t kMultiBitmapUid = 0x10000042;

// One bitmap whose header starts at `offset` of `file`. Throws base::ReadError.
Bitmap ReadBitmap(const base::ByteReader& file, uint64_t offset, PixelBudget& budget);

// The bitmaps of a multi-bitmap file, in file order: the first `most` of
// them decoded (the header and the whole list are checked all the same).
// Throws base::ReadError.
std::vector<Bitmap> ReadMultiBitmap(const base::ByteReader& file, uint64_t most = kMaxBitmapsPerFile);

// The picture with its mask's alpha: black in the mask shows the pixel,
// white hides it, grey levels between are partly transparent. A mask of
// another size leaves the picture opaque.
pictures::Image ApplyMask(const pictures::Image& picture, const pictures::Image& mask);

}  // namespace installers
