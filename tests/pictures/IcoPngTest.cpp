// Icons whose images are stored as PNG: decoded, chosen among the other
// images by the same rules, and refused when damaged.

#include <gtest/gtest.h>

#include "support/IconDecoding.h"
#include "support/PictureTestFiles.h"
#include "pictures/Decoders.h"

using namespace pictures;
using picture_tests::DecodeIconPixels;
using picture_tests::IconErrorOf;
using picture_tests::IconFile;
using picture_tests::IconImage;
using picture_tests::kIconNotValid;
using picture_tests::ReadTestFile;

namespace {

// 3 x 1, RGBA: half-transparent red, blue, fully transparent green.
const std::vector<uint8_t> kAlphaPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49,
                                        0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06,
                                        0x00, 0x00, 0x00, 0x1B, 0xE0, 0x14, 0xB4, 0x00, 0x00, 0x00, 0x15, 0x49, 0x44,
                                        0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x50, 0xCF, 0xC0, 0xF0, 0xFF,
                                        0x3F, 0xC3, 0x7F, 0x06, 0x06, 0x00, 0x1E, 0x6A, 0x04, 0x7C, 0xED, 0xA7, 0xFD,
                                        0x95, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
constexpr size_t kAlphaPngIdat = 33;  // where its image data chunk starts

// 3 x 1 with a colour table: red, blue, (10, 20, 30).
const std::vector<uint8_t> kPalettePng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x08, 0x03, 0x00, 0x00, 0x00, 0x2C, 0x3E, 0xE4, 0x86, 0x00, 0x00, 0x00,
    0x09, 0x50, 0x4C, 0x54, 0x45, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x0A, 0x14, 0x1E, 0xCD, 0x1F, 0x8C, 0x9A,
    0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0x60, 0x60, 0x64, 0x02, 0x00, 0x00, 0x08,
    0x00, 0x04, 0xE7, 0xC3, 0xAF, 0xF9, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A w x h 24-bit bitmap image, every pixel black, none masked.
std::vector<uint8_t> Black24(int w, int h)
{
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    const size_t maskStride = (static_cast<size_t>(w) + 31) / 32 * 4;
    return IconImage(w, h, 24, {}, std::vector<uint8_t>(stride * h, 0), std::vector<uint8_t>(maskStride * h, 0));
}

TEST(IcoPngTest, SampleMatchesAnotherReadersPixels)
{
    // hopper_draw.rgba: ImageMagick's reading of the icon's PNG image, RGBA bytes.
    const Image image = DecodeIconPixels(ReadTestFile("ico/hopper_draw.ico"));
    const std::vector<uint8_t> rgba = ReadTestFile("ico/hopper_draw.rgba");
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    ASSERT_EQ(rgba.size(), 16u * 16 * 4);
    std::vector<uint32_t> expected;
    for (size_t i = 0; i < rgba.size(); i += 4)
        expected.push_back(static_cast<uint32_t>(rgba[i + 3]) << 24 | static_cast<uint32_t>(rgba[i]) << 16 |
                           static_cast<uint32_t>(rgba[i + 1]) << 8 | rgba[i + 2]);
    EXPECT_EQ(image.pixels, expected);
}

TEST(IcoPngTest, StraightAlphaAndColourTables)
{
    EXPECT_EQ(DecodeIconPixels(IconFile({kAlphaPng})).pixels,
              (std::vector<uint32_t>{0x7FFF0000u, 0xFF0000FFu, 0x0000FF00u}));
    EXPECT_EQ(DecodeIconPixels(IconFile({kPalettePng})).pixels,
              (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu, 0xFF0A141Eu}));
}

TEST(IcoPngTest, TakesPartInTheChoiceOfImage)
{
    constexpr uint32_t kPng = 0x7FFF0000u;  // the PNG's first pixel
    constexpr uint32_t kDib = 0xFF000000u;  // the bitmap's
    struct Case {
        std::vector<std::vector<uint8_t>> images;
        int width;
        uint32_t first;
    };
    const Case cases[] = {
        {{Black24(2, 1), kAlphaPng}, 3, kPng},                                           // the PNG is larger
        {{kAlphaPng, Black24(2, 1)}, 3, kPng}, {{kAlphaPng, Black24(4, 1)}, 4, kDib},    // the bitmap is larger
        {{Black24(4, 1), kAlphaPng}, 4, kDib}, {{Black24(3, 1), kAlphaPng}, 3, kPng},    // as large: 32 bits beat 24
        {{kAlphaPng, Black24(3, 1)}, 3, kPng}, {{kPalettePng, Black24(3, 1)}, 3, kDib},  // 8 bits lose to 24
    };
    for (const Case& c : cases) {
        const Image image = DecodeIconPixels(IconFile(c.images));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.At(0, 0), c.first);
    }
}

TEST(IcoPngTest, DamagedPngImagesAreRefusedOrSkipped)
{
    auto with = [](std::vector<uint8_t> png, size_t at, uint8_t value) {
        png[at] = value;
        return png;
    };
    const std::vector<uint8_t> badData = with(kAlphaPng, kAlphaPngIdat + 12, 0x55);  // the checksum no longer fits
    const std::vector<uint8_t> cutShort(kAlphaPng.begin(), kAlphaPng.begin() + kAlphaPngIdat + 10);
    const std::vector<uint8_t> noEnd(kAlphaPng.begin(), kAlphaPng.end() - 12);
    // Damage found only in decoding refuses the icon, as for a bitmap image.
    for (const auto& png : {badData, cutShort}) {
        EXPECT_EQ(IconErrorOf(IconFile({png})), kIconNotValid);
        EXPECT_EQ(IconErrorOf(IconFile({png, Black24(1, 1)})), kIconNotValid);
    }
    // A header that cannot be right leaves the image out of the choice.
    const std::vector<uint8_t> badHeaders[] = {
        with(kAlphaPng, 12, 'X'),                                         // not the image header chunk
        with(with(kAlphaPng, 18, 0x50), 22, 0x50),                        // 20480 x 20480: beyond the limits
        with(kAlphaPng, 19, 0),                                           // no width
        with(kAlphaPng, 24, 3),                                           // bit depth 3
        with(kAlphaPng, 25, 5),                                           // colour type 5
        std::vector<uint8_t>(kAlphaPng.begin(), kAlphaPng.begin() + 20),  // cut inside the header
    };
    for (const auto& png : badHeaders) {
        EXPECT_EQ(IconErrorOf(IconFile({png})), kIconNotValid);
        EXPECT_EQ(DecodeIconPixels(IconFile({png, Black24(1, 1)})).width, 1);
    }
    // libpng ignores what follows the image data; the image is whole.
    EXPECT_EQ(DecodeIconPixels(IconFile({noEnd})).width, 3);
}

}  // namespace
