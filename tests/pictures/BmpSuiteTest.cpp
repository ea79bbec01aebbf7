// The decoder against the sample bitmaps of the BMP suite: every file either
// loads with its true size or gives the bitmap error, and every variant of the
// suite's test picture decodes to the same pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/PictureTestFiles.h"
#include "pictures/Decoders.h"

using namespace pictures;
using picture_tests::ReadTestFile;

namespace {

struct SuiteCase {
    const char* file;
    int width;
    int height;  // both 0: the file is refused
};

const char kInvalid[] = "Bitmap image is not valid";

const SuiteCase kSuite[] = {
    {"bmp/good/pal1.bmp", 127, 64},
    {"bmp/good/pal1bg.bmp", 127, 64},
    {"bmp/good/pal1wb.bmp", 127, 64},
    {"bmp/good/pal4.bmp", 127, 64},
    {"bmp/good/pal4rle.bmp", 127, 64},
    {"bmp/good/pal8-0.bmp", 127, 64},
    {"bmp/good/pal8.bmp", 127, 64},
    {"bmp/good/pal8nonsquare.bmp", 127, 32},
    {"bmp/good/pal8os2.bmp", 127, 64},
    {"bmp/good/pal8rle.bmp", 127, 64},
    {"bmp/good/pal8topdown.bmp", 127, 64},
    {"bmp/good/pal8v4.bmp", 127, 64},
    {"bmp/good/pal8v5.bmp", 127, 64},
    {"bmp/good/pal8w124.bmp", 124, 61},
    {"bmp/good/pal8w125.bmp", 125, 62},
    {"bmp/good/pal8w126.bmp", 126, 63},
    {"bmp/good/rgb16-565.bmp", 127, 64},
    {"bmp/good/rgb16-565pal.bmp", 127, 64},
    {"bmp/good/rgb16.bmp", 127, 64},
    {"bmp/good/rgb24.bmp", 127, 64},
    {"bmp/good/rgb24pal.bmp", 127, 64},
    {"bmp/good/rgb32.bmp", 127, 64},
    {"bmp/good/rgb32bf.bmp", 127, 64},
    // Damage in fields a reader does not need is ignored.
    {"bmp/bad/badbitssize.bmp", 127, 64},
    {"bmp/bad/baddens1.bmp", 127, 64},
    {"bmp/bad/baddens2.bmp", 127, 64},
    {"bmp/bad/badfilesize.bmp", 127, 64},
    {"bmp/bad/pal8badindex.bmp", 127, 64},
    // Damage that leaves no sensible picture is refused.
    {"bmp/bad/badbitcount.bmp", 0, 0},
    {"bmp/bad/badheadersize.bmp", 0, 0},
    {"bmp/bad/badpalettesize.bmp", 0, 0},
    {"bmp/bad/badplanes.bmp", 0, 0},
    {"bmp/bad/badrle.bmp", 0, 0},
    {"bmp/bad/badwidth.bmp", 0, 0},
    {"bmp/bad/reallybig.bmp", 0, 0},
    {"bmp/bad/rletopdown.bmp", 0, 0},
    {"bmp/bad/shortfile.bmp", 0, 0},
};

// One file: loaded with its size, or refused with the bitmap error.
void CheckSuiteFile(const SuiteCase& c)
{
    const std::vector<uint8_t> file = ReadTestFile(c.file);
    if (c.width == 0) {
        try {
            DecodeBmp(file);
            FAIL() << c.file << " was accepted";
        } catch (const PictureError& e) {
            EXPECT_STREQ(e.what(), kInvalid);
        }
        return;
    }
    std::unique_ptr<Picture> picture = DecodeBmp(file);
    EXPECT_EQ(picture->Width(), c.width);
    EXPECT_EQ(picture->Height(), c.height);
    const Image* image = picture->Pixels();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->pixels.size(), static_cast<size_t>(c.width) * c.height);
}

Image Decode(const std::string& file)
{
    std::unique_ptr<Picture> picture = DecodeBmp(ReadTestFile(file));
    return *picture->Pixels();
}

// Largest difference of any channel of any pixel over the area both share.
int LargestDifference(const Image& a, const Image& b)
{
    int largest = 0;
    for (int y = 0; y < std::min(a.height, b.height); ++y)
        for (int x = 0; x < std::min(a.width, b.width); ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int ca = static_cast<int>(a.At(x, y) >> shift & 0xFF);
                const int cb = static_cast<int>(b.At(x, y) >> shift & 0xFF);
                largest = std::max(largest, std::abs(ca - cb));
            }
    return largest;
}

TEST(BmpSuiteTest, TrueColourVariantsMatchTheTwentyFourBitPicture)
{
    const Image reference = Decode("bmp/good/rgb24.bmp");
    for (const char* file : {"bmp/good/rgb24pal.bmp", "bmp/good/rgb32.bmp", "bmp/good/rgb32bf.bmp"})
        EXPECT_EQ(LargestDifference(Decode(file), reference), 0) << file;
    // 5 or 6 bits a channel round a little.
    for (const char* file : {"bmp/good/rgb16.bmp", "bmp/good/rgb16-565.bmp", "bmp/good/rgb16-565pal.bmp"})
        EXPECT_LE(LargestDifference(Decode(file), reference), 8) << file;
}

TEST(BmpSuiteTest, EightBitVariantsMatchThePlainEightBitPicture)
{
    const Image reference = Decode("bmp/good/pal8.bmp");
    for (const char* file : {"bmp/good/pal8-0.bmp", "bmp/good/pal8os2.bmp", "bmp/good/pal8rle.bmp",
                             "bmp/good/pal8topdown.bmp", "bmp/good/pal8v4.bmp", "bmp/good/pal8v5.bmp",
                             "bmp/good/pal8w124.bmp", "bmp/good/pal8w125.bmp", "bmp/good/pal8w126.bmp"})
        EXPECT_EQ(LargestDifference(Decode(file), reference), 0) << file;
    // 252 colours stay close to the true-colour picture.
    EXPECT_LE(LargestDifference(reference, Decode("bmp/good/rgb24.bmp")), 64);
}

TEST(BmpSuiteTest, RunLengthFourBitMatchesUncompressed)
{
    EXPECT_EQ(LargestDifference(Decode("bmp/good/pal4rle.bmp"), Decode("bmp/good/pal4.bmp")), 0);
}

TEST(BmpSuiteTest, KnownColoursOfTheTwentyFourBitPicture)
{
    const Image image = Decode("bmp/good/rgb24.bmp");
    EXPECT_EQ(image.At(0, 0), 0xFFFF0000u);  // top-left corner, red
    EXPECT_EQ(image.At(126, 0), 0xFF9F9FBDu);
    EXPECT_EQ(image.At(0, 63), 0xFF000000u);
    EXPECT_EQ(image.At(126, 63), 0xFF60607Eu);
    EXPECT_EQ(image.At(63, 32), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(10, 10), 0xFFD75252u);
    EXPECT_EQ(image.At(80, 5), 0xFF8484EBu);
}

TEST(BmpSuiteTest, OneBitPicturesUseTheirColourTables)
{
    // pal1: index 1 white; pal1wb swaps the table and the bits; pal1bg has
    // blue (index 0) and green (index 1).
    const Image pal1 = Decode("bmp/good/pal1.bmp");
    const Image wb = Decode("bmp/good/pal1wb.bmp");
    const Image bg = Decode("bmp/good/pal1bg.bmp");
    EXPECT_EQ(pal1.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pal1.At(30, 40), 0xFF000000u);
    EXPECT_EQ(LargestDifference(pal1, wb), 0);
    EXPECT_EQ(bg.At(0, 0), 0xFF40FF40u);
    EXPECT_EQ(bg.At(30, 40), 0xFF4040FFu);
    EXPECT_EQ(bg.At(100, 50), 0xFF4040FFu);
}

TEST(BmpSuiteTest, IndexOutsideAShortColourTableIsBlack)
{
    // Its table has 101 colours; index 101 and above must not read past it.
    const Image image = Decode("bmp/bad/pal8badindex.bmp");
    const Image reference = Decode("bmp/good/pal8.bmp");
    int black = 0;
    for (uint32_t p : image.pixels)
        black += p == 0xFF000000u;
    int referenceBlack = 0;
    for (uint32_t p : reference.pixels)
        referenceBlack += p == 0xFF000000u;
    EXPECT_GT(black, referenceBlack);
}

}  // namespace

TEST(BmpSuiteTest, LoadsWithItsSizeOrGivesTheBitmapError)
{
    for (const SuiteCase& c : kSuite) {
        SCOPED_TRACE(c.file);
        CheckSuiteFile(c);
    }
}
