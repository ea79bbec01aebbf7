#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/Picture.h"

// What a file manager shows for one of the handhelds' files: the program's
// icon for an installer, an application information file or a SIBO OPL
// application, the picture for a multi-bitmap (its first bitmap) or a SIBO
// picture. The kind is told by the content, never by the name; the icon is
// the one the program's card shows.
namespace thumbnailer {

// The largest thumbnail file managers ask for (xx-large); a larger side asked
// for is served at this one.
inline constexpr int kMaxSide = 1024;

struct Thumbnail {
    pictures::Image image;  // at its own size, the mask as alpha; empty with an error
    std::string error;      // one line: why there is no picture
};

// The picture of the file whose bytes these are. Never throws for what the
// bytes hold.
Thumbnail PictureOf(const std::vector<uint8_t>& bytes);

// The picture in a square of `side` pixels (1 to kMaxSide), in whole pixels
// and never blurred: one that fits is drawn k times as large, k the largest
// whole number at which it still fits (each pixel a k x k block); one that
// does not keeps every d-th pixel, d the smallest whole number at which it
// fits (the middle pixel of each d x d block). Never above `side`.
pictures::Image FitInSquare(const pictures::Image& picture, int side);

struct Png {
    std::vector<uint8_t> bytes;  // empty with an error
    std::string error;
};

// The thumbnail of the file as a PNG with alpha, fitted into `side`
// (FitInSquare). Never throws for what the bytes hold.
Png ThumbnailPng(const std::vector<uint8_t>& bytes, int side);

}  // namespace thumbnailer
