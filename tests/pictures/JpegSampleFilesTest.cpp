// The JPEG decoder over real files from other encoders. Expected pixels were
// read off an independent decode of each file (djpeg).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <jerror.h>

#include "support/PictureTestFiles.h"
#include "pictures/Decoders.h"
#include "support/ErrorOf.h"

namespace {

using picture_tests::ReadTestFile;
using pictures::DecodeJpeg;
using pictures::Image;
using pictures::Picture;
using pictures::PictureError;
using test_support::ErrorOf;

std::string JpegErrorText(int code)
{
    return "JPEG error #" + std::to_string(code);
}

std::unique_ptr<Picture> LoadJpeg(const std::string& name)
{
    return DecodeJpeg(ReadTestFile("jpeg/" + name));
}

int Red(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
int Green(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
int Blue(uint32_t p)
{
    return p & 0xFF;
}

struct SizeCase {
    const char* file;
    int width;
    int height;
};

void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.file;
}

// The header alone gives the size; the truncated file is whole up to its
// first scan, so it loads too.
TEST(JpegSampleFilesTest, HeaderGivesTrueSize)
{
    const SizeCase cases[] = {
        {"hopper.jpg", 128, 128},         {"hopper_gray.jpg", 128, 128}, {"pil_sample_cmyk.jpg", 100, 100},
        {"testorig.jpg", 227, 149},       {"testimgint.jpg", 227, 149},  {"testimgari.jpg", 227, 149},
        {"truncated_jpeg.jpg", 100, 100},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const auto picture = LoadJpeg(c.file);
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
        EXPECT_FALSE(picture->Empty());
    }
}

struct PixelCase {
    const char* file;
    int x;
    int y;
    int r;
    int g;
    int b;
};

void PrintTo(const PixelCase& c, std::ostream* out)
{
    *out << c.file << " at " << c.x << "," << c.y;
}

TEST(JpegSampleFilesTest, MatchesIndependentDecode)
{
    const PixelCase cases[] = {
        {"hopper.jpg", 0, 0, 20, 21, 67},
        {"hopper.jpg", 64, 64, 173, 70, 55},
        {"hopper.jpg", 127, 127, 134, 160, 209},
        {"hopper_gray.jpg", 0, 0, 26, 26, 26},
        {"hopper_gray.jpg", 64, 64, 99, 99, 99},
        {"hopper_gray.jpg", 127, 127, 158, 158, 158},
        {"testorig.jpg", 113, 74, 244, 45, 52},
        {"testorig.jpg", 226, 148, 39, 46, 38},
        {"testimgari.jpg", 113, 74, 242, 45, 52},
        // Adobe CMYK: red bar and red letters on black. Read the
        // inks the wrong way round and it turns cyan on white.
        {"pil_sample_cmyk.jpg", 0, 0, 255, 13, 25},
        {"pil_sample_cmyk.jpg", 16, 44, 255, 15, 24},
        {"pil_sample_cmyk.jpg", 50, 80, 1, 4, 5},
        {"pil_sample_cmyk.jpg", 90, 10, 1, 4, 5},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const auto picture = LoadJpeg(c.file);
        const Image* image = picture->Pixels();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, picture->Width());
        ASSERT_EQ(image->height, picture->Height());
        ASSERT_EQ(image->pixels.size(), static_cast<size_t>(image->width) * image->height);
        const uint32_t p = image->At(c.x, c.y);
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(Red(p), c.r, 2);
        EXPECT_NEAR(Green(p), c.g, 2);
        EXPECT_NEAR(Blue(p), c.b, 2);
    }
}

TEST(JpegSampleFilesTest, GreyscaleGivesGreyOpaquePixels)
{
    const auto picture = LoadJpeg("hopper_gray.jpg");
    const Image* image = picture->Pixels();
    ASSERT_NE(image, nullptr);
    int distinct = 0;
    for (uint32_t p : image->pixels) {
        ASSERT_EQ(p >> 24, 0xFFu);
        ASSERT_EQ(Red(p), Green(p));
        ASSERT_EQ(Green(p), Blue(p));
        distinct += Red(p) != Red(image->pixels[0]);
    }
    EXPECT_GT(distinct, 1000);  // a real picture, not one flat grey
}

// testorig, testimgint and testimgari are one picture encoded three ways;
// the arithmetic-coded file holds the very coefficients of testimgint.
TEST(JpegSampleFilesTest, SamePictureEncodedThreeWaysDecodesAlike)
{
    const auto orig = LoadJpeg("testorig.jpg");
    const auto huffman = LoadJpeg("testimgint.jpg");
    const auto arithmetic = LoadJpeg("testimgari.jpg");
    const Image& a = *orig->Pixels();
    const Image& b = *huffman->Pixels();
    const Image& c = *arithmetic->Pixels();
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    EXPECT_EQ(b.pixels, c.pixels);
    long total = 0;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int d = std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                                   static_cast<int>((b.pixels[i] >> shift) & 0xFF));
            total += d;
            worst = std::max(worst, d);
        }
    }
    EXPECT_LT(static_cast<double>(total) / (3.0 * a.pixels.size()), 1.0);
    EXPECT_LE(worst, 32);
}

TEST(JpegSampleFilesTest, PixelsAreDecodedOnceAndKept)
{
    const auto picture = LoadJpeg("hopper.jpg");
    const Image* first = picture->Pixels();
    EXPECT_EQ(picture->Pixels(), first);
}

TEST(JpegSampleFilesTest, TwelveBitFileIsRefusedAtLoad)
{
    EXPECT_EQ(ErrorOf<PictureError>([] { LoadJpeg("monkey12.jpg"); }), JpegErrorText(JERR_BAD_PRECISION));
}

TEST(JpegSampleFilesTest, NonJpegFileIsRefusedAtLoad)
{
    EXPECT_EQ(ErrorOf<PictureError>([] { DecodeJpeg(ReadTestFile("README.md")); }), JpegErrorText(JERR_NO_SOI));
    EXPECT_EQ(ErrorOf<PictureError>([] { DecodeJpeg({'B', 'M', 0, 0, 0, 0}); }), JpegErrorText(JERR_NO_SOI));
}

TEST(JpegSampleFilesTest, EmptyFileIsRefusedAtLoad)
{
    EXPECT_EQ(ErrorOf<PictureError>([] { DecodeJpeg({}); }), JpegErrorText(JERR_INPUT_EMPTY));
}

// The damage lies in the compressed data, so the load succeeds and the first
// draw reports the premature end; later draws report it again.
TEST(JpegSampleFilesTest, TruncatedFileFailsAtFirstDrawAndEveryDrawAfter)
{
    const auto picture = LoadJpeg("truncated_jpeg.jpg");
    const std::string expected = JpegErrorText(JWRN_JPEG_EOF);
    EXPECT_EQ(ErrorOf<PictureError>([&] { picture->Pixels(); }), expected);
    EXPECT_EQ(ErrorOf<PictureError>([&] { picture->Pixels(); }), expected);
    EXPECT_EQ(picture->Width(), 100);
}

}  // namespace
