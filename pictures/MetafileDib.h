#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pictures/Picture.h"

// Bitmaps inside metafile records (device-independent bitmaps): uncompressed
// 1, 4, 8, 16, 24 and 32 bits per pixel, with colour tables or bit fields.
// Any other kind, or a damaged one, gives null and the record is skipped.
namespace pictures::mf {

// `info`: the bitmap header and colour table; `bits`: the pixel rows.
std::shared_ptr<const Image> DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits,
                                       size_t bitsSize);

// Header, colour table and pixel rows in one block.
std::shared_ptr<const Image> DecodePackedDib(const uint8_t* data, size_t size);

}  // namespace pictures::mf
