#pragma once

#include <cstdlib>

#include "pictures/Picture.h"

// What the installer readers must keep to, whatever the bytes: a refused
// file is a base::ReadError (anything else escapes and stops the fuzzer), and what
// they return holds together.
namespace fuzzing {

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

inline void CheckImage(const pictures::Image& image)
{
    Check(image.width >= 0 && image.height >= 0);
    Check(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
}

}  // namespace fuzzing
