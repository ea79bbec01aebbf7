#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pictures {

// A picture error; its message is what the user sees ("Bitmap image is not
// valid", "JPEG error #%d", ...).
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decoded pixels, top row first, each 0xAARRGGBB with straight (not
// premultiplied) alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Metafile;  // pictures/Metafile.h: parsed records, played by the window

// A loaded picture. Raster pictures give pixels (a JPEG decodes them on the
// first call and may throw PictureError then); metafiles give their records.
class Picture {
public:
    virtual ~Picture() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }

    // Non-null for raster pictures.
    virtual const Image* Pixels() { return nullptr; }
    // Non-null for metafiles.
    virtual const Metafile* Records() const { return nullptr; }
};

// Loads a picture, the decoder picked by the extension of `pathAsWritten`
// (without regard to case); `hostFile` is where the bytes are. A path without
// an extension (or ending in a dot) gives an empty picture and reads nothing.
// Throws PictureError: "Unknown picture file extension (.%s)", "Cannot open
// file %s" (with pathAsWritten), or the decoder's own error.
std::unique_ptr<Picture> LoadPicture(const std::string& pathAsWritten,
                                     const std::filesystem::path& hostFile);

}  // namespace pictures
