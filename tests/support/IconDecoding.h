#pragma once

// The icon tests' way into the decoder: an icon file's chosen image, or the
// error it is refused with.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pictures/Decoders.h"
#include "support/ErrorOf.h"

namespace picture_tests {

inline constexpr char kIconNotValid[] = "Icon image is not valid";

inline pictures::Image DecodeIconPixels(const std::vector<uint8_t>& file)
{
    std::unique_ptr<pictures::Picture> picture = pictures::DecodeIco(file);
    return *picture->Pixels();
}

inline std::string IconErrorOf(const std::vector<uint8_t>& file)
{
    return test_support::ErrorOf<pictures::PictureError>([&] { pictures::DecodeIco(file); });
}

}  // namespace picture_tests
