#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pictures/Picture.h"

// What every decoder must keep to, whatever the bytes: a refused file is a
// PictureError (anything else escapes and stops the fuzzer), and a picture
// that loads has pixels that match its size.
namespace fuzzing {

inline std::vector<uint8_t> Bytes(const uint8_t* data, size_t size)
{
    return std::vector<uint8_t>(data, data + size);
}

inline void CheckPixels(pictures::Picture& picture)
{
    const pictures::Image* image = picture.Pixels();
    if (image == nullptr)
        return;
    if (image->width != picture.Width() || image->height != picture.Height())
        std::abort();
    if (image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height))
        std::abort();
}

}  // namespace fuzzing
