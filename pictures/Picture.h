#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace disc {
class DiscFile;
class DiscFiles;
}  // namespace disc

namespace pictures {

// A picture error; its message is what the user sees, in UTF-8.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class PictureKind { Bitmap, Icon, Metafile, Jpeg };

// The one message for a picture of `kind` that cannot be shown, whether its
// decoder found it damaged or the loader found it too big to read. Only a
// JPEG's names a number: libjpeg's code for what stopped it.
inline PictureError InvalidPicture(PictureKind kind, int jpegCode = 0)
{
    switch (kind) {
    case PictureKind::Bitmap: return PictureError("Bitmap image is not valid");
    case PictureKind::Icon: return PictureError("Icon image is not valid");
    case PictureKind::Metafile: return PictureError("Metafile is not valid");
    case PictureKind::Jpeg: break;
    }
    return PictureError("JPEG error #" + std::to_string(jpegCode));
}

// A bitmap or icon file that ends inside its fixed header: the stream it is
// read from runs dry before the header is whole.
inline PictureError FileTooShort()
{
    return PictureError("Stream read error");
}

// Decoded pixels, top row first, each 0xAARRGGBB with straight (not
// premultiplied) alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A pixel's alpha when it covers what is below it whole.
inline constexpr uint32_t kOpaqueAlpha = 0xFF000000u;

// An opaque pixel of red, green and blue, 0 to 255 each.
constexpr uint32_t OpaqueRgb(uint32_t r, uint32_t g, uint32_t b)
{
    return kOpaqueAlpha | r << 16 | g << 8 | b;
}

namespace metafile {
struct Metafile;  // pictures/metafile/Metafile.h: parsed records, played by a painter
}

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
    virtual const metafile::Metafile* Records() const { return nullptr; }
};

// Loads a picture, the decoder picked by the extension of `pathAsWritten`
// (without regard to case); `file` is where the bytes are, as the disc has
// found it (DiscRoot::File), on a folder or in a disc image. A path without
// an extension (or ending in a dot) gives an empty picture and reads nothing.
// Throws base::CannotOpenFile (with pathAsWritten) for a file it cannot read,
// else PictureError: "Unknown picture file extension (.%s)" or the decoder's
// own error.
std::unique_ptr<Picture> LoadPicture(const std::string& pathAsWritten, const disc::DiscFile& file);

}  // namespace pictures
