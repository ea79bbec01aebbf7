// Run-length bitmaps written by another program, whose rows run past the right
// edge, decode to exactly the pixels that program reads back from the same
// picture stored uncompressed (tests/data/pictures/bmp/rle-padded/regenerate.sh).

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/PictureTestFiles.h"
#include "pictures/Decoders.h"

using namespace pictures;
using picture_tests::ReadTestFile;

namespace {

// A binary PPM (P6, maximum 255) as opaque 0xAARRGGBB pixels.
Image ReadPpm(const std::vector<uint8_t>& file)
{
    std::istringstream in(std::string(file.begin(), file.end()));
    std::string magic;
    int maximum = 0;
    Image image;
    in >> magic >> image.width >> image.height >> maximum;
    in.get();  // the one whitespace before the samples
    if (magic != "P6" || maximum != 255 || !in)
        throw std::runtime_error("not a PPM this test reads");
    for (int i = 0; i < image.width * image.height; ++i) {
        uint32_t pixel = 0xFF000000u;
        for (int shift : {16, 8, 0})
            pixel |= static_cast<uint32_t>(static_cast<uint8_t>(in.get())) << shift;
        image.pixels.push_back(pixel);
    }
    if (!in)
        throw std::runtime_error("PPM cut short");
    return image;
}

}  // namespace

TEST(BmpRunLengthPaddedTest, MatchesThePictureStoredUncompressed)
{
    for (int width : {1, 2, 3, 5, 6, 7, 13, 101}) {
        const std::string name = "bmp/rle-padded/rle8_w" + std::to_string(width);
        SCOPED_TRACE(name);
        const std::vector<uint8_t> file = ReadTestFile(name + ".bmp");
        ASSERT_EQ(file[30], 1) << "not RLE8";  // the compression field
        const Image reference = ReadPpm(ReadTestFile(name + ".ppm"));
        const Image image = *DecodeBmp(file)->Pixels();
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.width, reference.width);
        ASSERT_EQ(image.height, reference.height);
        EXPECT_EQ(image.pixels, reference.pixels);
    }
}
