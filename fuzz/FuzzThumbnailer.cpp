// Feeds arbitrary bytes to the thumbnailer's entry point, as a file manager
// may hand it any file: a refusal has its one-line reason and no picture;
// a thumbnail is a PNG that decodes to a picture within the side asked.
#include <string>
#include <vector>

#include "fuzz/FuzzInstallerCheck.h"
#include "pictures/PngImage.h"
#include "thumbnailer/Thumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The sides file managers ask for, and two odd ones, picked by the size.
    constexpr int kSides[] = {128, 256, 1024, 1, 37};
    const int side = kSides[size % 5];
    const std::vector<uint8_t> bytes(data, data + size);
    const thumbnailer::Png png = thumbnailer::ThumbnailPng(bytes, side);
    if (!png.error.empty()) {
        fuzzing::Check(png.bytes.empty());
        fuzzing::Check(png.error.find('\n') == std::string::npos);
        return 0;
    }
    const pictures::Image image = pictures::DecodePngImage(base::ByteReader(png.bytes.data(), png.bytes.size()));
    fuzzing::CheckImage(image);
    fuzzing::Check(image.width >= 1 && image.height >= 1 && image.width <= side && image.height <= side);
    return 0;
}
