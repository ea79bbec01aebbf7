// Icons: the sample files, the choice among several images, the AND mask and
// damaged directories.

#include <gtest/gtest.h>

#include "support/IconDecoding.h"
#include "support/PictureTestFiles.h"
#include "pictures/Decoders.h"

using namespace pictures;
using picture_tests::DecodeIconPixels;
using picture_tests::Dib;
using picture_tests::IconErrorOf;
using picture_tests::IconFile;
using picture_tests::IconImage;
using picture_tests::kIconNotValid;
using picture_tests::Put16;
using picture_tests::Put32;
using picture_tests::ReadTestFile;

namespace {

// 2 x 2, 24 bits, every pixel `bgr`, no pixel masked.
std::vector<uint8_t> Solid24(uint8_t b, uint8_t g, uint8_t r)
{
    // Each row of two pixels takes 6 bytes and is padded with two zeros to a multiple of 4. Mask
    // rows are padded to 4 bytes as well, so two of them make 8.
    return IconImage(2, 2, 24, {}, {b, g, r, b, g, r, 0, 0, b, g, r, b, g, r, 0, 0}, std::vector<uint8_t>(8, 0));
}

struct SampleCase {
    const char* file;
    int width;
    int height;
};

TEST(IcoTest, SamplesLoadWithTheirSize)
{
    const SampleCase cases[] = {
        {"ico/black_and_white.ico", 16, 16},
        {"ico/hopper.ico", 16, 16},
        {"ico/python.ico", 48, 48},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<Picture> picture = DecodeIco(ReadTestFile(c.file));
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
        ASSERT_NE(picture->Pixels(), nullptr);
        EXPECT_EQ(picture->Pixels()->pixels.size(), static_cast<size_t>(c.width) * c.height);
    }
}

TEST(IcoTest, SampleOneBitIcon)
{
    const Image image = DecodeIconPixels(ReadTestFile("ico/black_and_white.ico"));
    // Pixel values read 0xAARRGGBB, so the leading FF also checks that the mask hides none of
    // these four points.
    EXPECT_EQ(image.At(0, 0), 0xFF000000u);
    EXPECT_EQ(image.At(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(3, 12), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(15, 15), 0xFF000000u);
}

TEST(IcoTest, SampleEightBitIcon)
{
    const Image image = DecodeIconPixels(ReadTestFile("ico/hopper.ico"));
    EXPECT_EQ(image.At(0, 0), 0xFF010109u);
    EXPECT_EQ(image.At(8, 8), 0xFFC44323u);
    EXPECT_EQ(image.At(15, 15), 0xFF05070Eu);
    EXPECT_EQ(image.At(3, 12), 0xFF020102u);
}

TEST(IcoTest, SampleLargestOfThreeThirtyTwoBitImagesWithItsAlpha)
{
    const Image image = DecodeIconPixels(ReadTestFile("ico/python.ico"));
    EXPECT_EQ(image.At(0, 0), 0x00000000u);
    EXPECT_EQ(image.At(40, 10), 0x00000000u);
    // A premultiplied channel could not exceed its alpha. Here alpha is 0x59 (89) while green is
    // 0x8C (140) and blue 0xC2 (194), so the stored colour comes through unscaled.
    EXPECT_EQ(image.At(16, 0), 0x594D8CC2u);  // partly transparent, not premultiplied
    EXPECT_EQ(image.At(24, 24), 0xFFFEE765u);
    EXPECT_EQ(image.At(10, 30), 0xFF4178A7u);
}

TEST(IcoTest, MaskedPixelsAreTransparent)
{
    // 2 x 2, 4 bits: bottom row white, red; top row green, white. The mask
    // (bottom row first) hides the bottom-left and the top-right pixel.
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF};
    // The left pixel sits in the high half of the byte: 0x31 is index 3, then 1, for the bottom
    // row, and 0x23 is index 2, then 3, for the top row.
    const std::vector<uint8_t> xorBits = {0x31, 0, 0, 0, 0x23, 0, 0, 0};
    const std::vector<uint8_t> andBits = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    const Image image = DecodeIconPixels(IconFile({IconImage(2, 2, 4, palette, xorBits, andBits)}));
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.At(0, 0), 0xFF00FF00u);
    // Both hidden pixels are white in the colour rows, so a result of 0 shows that the mask clears
    // the colour along with the alpha.
    EXPECT_EQ(image.At(1, 0), 0x00000000u);
    EXPECT_EQ(image.At(0, 1), 0x00000000u);
    EXPECT_EQ(image.At(1, 1), 0xFFFF0000u);
}

TEST(IcoTest, ThirtyTwoBitsWithoutAlphaUseTheMask)
{
    // Bytes run blue, green, red, alpha. With alpha 0 in every pixel the whole picture would
    // vanish, so the mask has to decide instead: 0x40 hides only x = 1.
    const std::vector<uint8_t> xorBits = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0};
    const std::vector<uint8_t> andBits = {0x40, 0, 0, 0};
    const Image image = DecodeIconPixels(IconFile({IconImage(2, 1, 32, {}, xorBits, andBits)}));
    EXPECT_EQ(image.At(0, 0), 0xFF302010u);
    EXPECT_EQ(image.At(1, 0), 0x00000000u);
}

TEST(IcoTest, ThirtyTwoBitsWithAlphaNeedNoMask)
{
    const std::vector<uint8_t> xorBits = {0x10, 0x20, 0x30, 0x80, 0x40, 0x50, 0x60, 0xFF};
    const Image image = DecodeIconPixels(IconFile({IconImage(2, 1, 32, {}, xorBits, {})}));
    EXPECT_EQ(image.At(0, 0), 0x80302010u);
    EXPECT_EQ(image.At(1, 0), 0xFF605040u);
}

TEST(IcoTest, PicksTheLargestThenTheDeepestImage)
{
    // Each pair is tried in both orders, so that a decoder which simply took the first or the last
    // entry would fail one of the two checks.
    const std::vector<uint8_t> small = IconImage(1, 1, 24, {}, {0, 0, 0xFF, 0}, {0, 0, 0, 0});
    const std::vector<uint8_t> large = Solid24(0xFF, 0, 0);  // blue
    EXPECT_EQ(DecodeIconPixels(IconFile({small, large})).width, 2);
    EXPECT_EQ(DecodeIconPixels(IconFile({large, small})).width, 2);

    // Index 1 makes every pixel red. The size equals that of the blue 24-bit image, so only the
    // bit depth can settle the choice.
    const std::vector<uint8_t> fourBit =
        IconImage(2, 2, 4, {0x000000, 0xFF0000}, {0x11, 0, 0, 0, 0x11, 0, 0, 0}, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(DecodeIconPixels(IconFile({fourBit, large})).At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(DecodeIconPixels(IconFile({large, fourBit})).At(0, 0), 0xFF0000FFu);
}

TEST(IcoTest, PngImagesWithoutAnImageHeaderAreSkipped)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The zeros after the signature stand where the image header chunk should be, so no size can
    // be read and the entry drops out of the choice.
    png.resize(64, 0);
    EXPECT_EQ(IconErrorOf(IconFile({png})), kIconNotValid);
    EXPECT_EQ(DecodeIconPixels(IconFile({png, Solid24(0, 0xFF, 0)})).At(1, 1), 0xFF00FF00u);
}

TEST(IcoTest, ShortFilesGiveAReadError)
{
    // The directory header takes 6 bytes. Fewer give the read error, while a complete header with
    // nothing behind it is an invalid icon, as the next test checks.
    EXPECT_EQ(IconErrorOf({}), "Stream read error");
    EXPECT_EQ(IconErrorOf({0, 0, 1, 0, 1}), "Stream read error");
}

TEST(IcoTest, DamagedIconsAreRefused)
{
    const std::vector<uint8_t> good = IconFile({Solid24(1, 2, 3)});
    ASSERT_EQ(DecodeIconPixels(good).width, 2);

    // Each call damages one byte in a fresh copy, so the cases stay independent. Offsets follow
    // the layout: a 6-byte header, one 16-byte entry, then the image at 22.
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> file = good;
        file[at] = value;
        return IconErrorOf(file);
    };
    EXPECT_EQ(changed(0, 1), kIconNotValid);                    // reserved field
    EXPECT_EQ(changed(2, 2), kIconNotValid);                    // a cursor, not an icon
    EXPECT_EQ(changed(4, 0), kIconNotValid);                    // no images
    EXPECT_EQ(changed(5, 0x7F), kIconNotValid);                 // entries past the end
    // The entry's offset field starts at 6 + 12 = 18, so this is its second byte: 22 becomes
    // 0x7F16, or 32534.
    EXPECT_EQ(changed(19, 0x7F), kIconNotValid);                // image offset past the end
    EXPECT_EQ(changed(22 + 14, 3), kIconNotValid);              // bit count 3
    EXPECT_EQ(IconErrorOf({0, 0, 1, 0, 1, 0}), kIconNotValid);  // directory without its entry

    // The last 8 bytes are the mask's two rows. A 24-bit image has no alpha to fall back on, so it
    // cannot do without them.
    std::vector<uint8_t> noMask = good;
    noMask.resize(noMask.size() - 8);
    EXPECT_EQ(IconErrorOf(noMask), kIconNotValid);

    const std::vector<uint8_t> rle = [] {
        Dib dib;
        dib.width = 2;
        // Icon headers count colour and mask rows together, so 4 means a picture two rows high.
        dib.height = 4;
        dib.compression = 1;
        dib.palette = {0, 0};
        dib.bits = {0, 1};
        return IconFile({dib.Bytes()});
    }();
    EXPECT_EQ(IconErrorOf(rle), kIconNotValid);
}

}  // namespace
