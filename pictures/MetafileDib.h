#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pictures/MetafileBudget.h"
#include "pictures/Picture.h"

// Bitmaps inside metafile records: the device-independent bitmaps of .bmp
// files (pictures/Dib.h), run-length encoded ones too. A damaged or empty one
// gives null and the record is skipped.
namespace pictures::mf {

// `info`: the bitmap header and colour table; `bits`: the pixel rows.
// A bitmap beyond what the metafile's budget has left throws PictureError.
std::shared_ptr<const Image> DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits,
                                       size_t bitsSize, MetafileBudget& budget);

// Header, colour table and pixel rows in one block.
std::shared_ptr<const Image> DecodePackedDib(const uint8_t* data, size_t size, MetafileBudget& budget);

}  // namespace pictures::mf
