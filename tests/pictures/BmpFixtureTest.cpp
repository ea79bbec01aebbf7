// Small bitmaps built byte by byte, each showing one rule of the format.

#include <gtest/gtest.h>

#include "support/Colours.h"
#include "support/ErrorOf.h"
#include "support/PictureTestFiles.h"
#include "pictures/Decoders.h"

using namespace pictures;
using picture_tests::BmpFile;
using picture_tests::Dib;

namespace {

using namespace colours;
// Builds bitmaps in memory from a Dib description, decodes them and compares pixels or the error
// message. A test fills in the header fields it cares about, BmpFile turns them into bytes, and
// Decode or ErrorOf runs the decoder on the result. Table colours are written 0xRRGGBB and come
// back as opaque 0xAARRGGBB pixels. In this table index 0 is red, 1 green, 2 blue and 3 white, and
// the run-length tests count on that order.
const std::vector<uint32_t> kFourColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
// Left out by run-length data: the first colour of the table.
constexpr uint32_t kSkipped = kRed;

// Returns a copy of the pixels, since the picture that owns them is destroyed on return.
Image Decode(const std::vector<uint8_t>& file)
{
    std::unique_ptr<Picture> picture = DecodeBmp(file);
    return *picture->Pixels();
}

std::string ErrorOf(const std::vector<uint8_t>& file)
{
    return test_support::ErrorOf<PictureError>([&] { DecodeBmp(file); });
}

// Row 0 is the top of the decoded picture, whichever way the file stored it.
std::vector<uint32_t> Row(const Image& image, int y)
{
    return {image.pixels.begin() + y * image.width, image.pixels.begin() + (y + 1) * image.width};
}

TEST(BmpFixtureTest, BottomUpAndTopDownRowOrder)
{
    Dib dib;
    dib.width = 1;
    dib.height = 2;
    dib.bitCount = 24;
    dib.bits = {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0};  // red row, then blue row (each padded)
    Image bottomUp = Decode(BmpFile(dib));
    EXPECT_EQ(bottomUp.At(0, 0), kBlue);
    EXPECT_EQ(bottomUp.At(0, 1), kRed);

    // The same bytes with a negative height: the first stored row is now the top one, and the
    // decoded height is positive again.
    dib.height = -2;
    Image topDown = Decode(BmpFile(dib));
    EXPECT_EQ(topDown.height, 2);
    EXPECT_EQ(topDown.At(0, 0), kRed);
    EXPECT_EQ(topDown.At(0, 1), kBlue);
}

TEST(BmpFixtureTest, RunLength8WithEveryEscape)
{
    Dib dib;
    dib.width = 5;
    dib.height = 3;
    dib.compression = 1;
    dib.palette = kFourColours;
    // The bit count is not set, so this relies on the Dib default being 8, which this compression
    // requires. A literal of three bytes is followed by a filler byte to keep codes on even
    // positions. The move starts at column 1 of the middle row, after the one blue pixel, and 3
    // right and 1 up lands on column 4 of the top row.
    dib.bits = {
        0x02, 0x01,                          // bottom row: two green
        0x00, 0x03, 0x00, 0x02, 0x03, 0x00,  // literal red, blue, white, padded
        0x00, 0x00,                          // end of line
        0x01, 0x02,                          // one blue
        0x00, 0x02, 0x03, 0x01,              // move 3 right and 1 up
        0x01, 0x01,                          // one green in the top row's last place
        0x00, 0x01,                          // end of bitmap
        0x05, 0x00,                          // after the end: ignored
    };
    const Image image = Decode(BmpFile(dib));
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{kSkipped, kSkipped, kSkipped, kSkipped, kGreen}));
    EXPECT_EQ(Row(image, 1), (std::vector<uint32_t>{kBlue, kSkipped, kSkipped, kSkipped, kSkipped}));
    EXPECT_EQ(Row(image, 2), (std::vector<uint32_t>{kGreen, kGreen, kRed, kBlue, kWhite}));
}

TEST(BmpFixtureTest, RunLength4AlternatesNibbles)
{
    Dib dib;
    dib.width = 8;
    dib.height = 1;
    dib.bitCount = 4;
    dib.compression = 2;
    dib.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x010101, 0x020202, 0x030303};
    // An encoded run repeats its two nibbles in turn, high one first, so three pixels of 0x12 are
    // 1 2 1. The five literal pixels need three bytes, and the low nibble of 0x70 is not used.
    dib.bits = {0x03, 0x12,                          // 1 2 1
                0x00, 0x05, 0x34, 0x56, 0x70, 0x00,  // literal 3 4 5 6 7, padded to a word
                0x00, 0x01};
    const Image image = Decode(BmpFile(dib));
    EXPECT_EQ(Row(image, 0),
              (std::vector<uint32_t>{kRed, kGreen, kRed, kBlue, kWhite, 0xFF010101u, 0xFF020202u, 0xFF030303u}));
}

TEST(BmpFixtureTest, RunLengthDataThatStopsEarlyLeavesTheRestSkipped)
{
    Dib dib;
    dib.width = 2;
    dib.height = 2;
    dib.compression = 1;
    dib.palette = kFourColours;
    dib.bits = {0x02, 0x03};  // no end of line, no end of bitmap
    const Image image = Decode(BmpFile(dib));
    // The two white pixels went to the bottom row, which is stored first. Data that ends between
    // two codes is accepted, unlike data that ends inside a literal.
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{kSkipped, kSkipped}));
    EXPECT_EQ(Row(image, 1), (std::vector<uint32_t>{kWhite, kWhite}));
}

TEST(BmpFixtureTest, RunsPastTheRightEdgeAreCutThere)
{
    struct Case {
        uint16_t bitCount;
        uint32_t compression;
        std::vector<uint8_t> bits;
        std::vector<uint32_t> bottomRow;
    };
    // Rows are four pixels wide. In the second case the fifth literal pixel, blue, is dropped. In
    // the third the move leaves one free column, so one of two blue pixels fits. In the last, the
    // nibbles 1 2 3 1 2 lose their final 2.
    const Case cases[] = {
        {8, 1, {0x05, 0x01, 0x00, 0x01}, {kGreen, kGreen, kGreen, kGreen}},           // run longer than the row
        {8, 1, {0x00, 0x05, 1, 1, 1, 1, 2, 0x00}, {kGreen, kGreen, kGreen, kGreen}},  // literal longer than the row
        {8, 1, {0x00, 0x02, 0x03, 0x00, 0x02, 0x02}, {kSkipped, kSkipped, kSkipped, kBlue}},  // moved right, then a run
        {8, 1, {0x06, 0x01, 0x01, 0x02}, {kGreen, kGreen, kGreen, kGreen}},  // the next run starts past the edge
        {4, 2, {0x07, 0x12, 0x00, 0x01}, {kGreen, kBlue, kGreen, kBlue}},    // four bits a pixel
        {4, 2, {0x00, 0x05, 0x12, 0x31, 0x20, 0x00}, {kGreen, kBlue, kWhite, kGreen}},
    };
    // The top row stays as skipped: nothing wraps into it.
    for (const Case& c : cases) {
        Dib dib;
        dib.width = 4;
        dib.height = 2;
        dib.bitCount = c.bitCount;
        dib.compression = c.compression;
        dib.palette = kFourColours;
        dib.bits = c.bits;
        const Image image = Decode(BmpFile(dib));
        EXPECT_EQ(Row(image, 1), c.bottomRow) << testing::PrintToString(c.bits);
        // Pixels past the edge must not continue in the next row up, which would show here as
        // something other than red.
        EXPECT_EQ(Row(image, 0), std::vector<uint32_t>(4, kSkipped)) << testing::PrintToString(c.bits);
    }
}

TEST(BmpFixtureTest, DamagedRunLengthDataIsRefused)
{
    Dib dib;
    dib.width = 4;
    dib.height = 2;
    dib.compression = 1;
    dib.palette = kFourColours;
    // Going past the right edge is tolerated, but writing above the top row is not: two line ends
    // in a two-row picture leave no row for the run that follows. The last case announces four
    // literal bytes and holds one.
    const std::vector<std::vector<uint8_t>> damaged = {
        {0x00, 0x00, 0x00, 0x00, 0x01, 0x01},  // a third row in a two-row picture
        {0x00, 0x02, 0x00, 0x05, 0x01, 0x01},  // moved above the top
        {0x00, 0x04, 0x01},                    // literal cut off by the end of the file
    };
    for (const auto& bits : damaged) {
        dib.bits = bits;
        EXPECT_EQ(ErrorOf(BmpFile(dib)), "Bitmap image is not valid") << testing::PrintToString(bits);
    }
}

TEST(BmpFixtureTest, SixteenBitFieldsWithAlpha)
{
    Dib dib;
    dib.headerSize = 56;
    dib.width = 2;
    dib.height = 1;
    dib.bitCount = 16;
    dib.compression = 3;
    // The masks are in the order red, green, blue, alpha.
    dib.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
    dib.bits = {0x0A, 0x8F, 0xF0, 0xF0};
    const Image image = Decode(BmpFile(dib));
    // The first two bytes are the little-endian value 0x8F0A: alpha 8, red F, green 0, blue A. A
    // 4-bit channel is scaled by 17, so 8 becomes 0x88 and A becomes 0xAA.
    EXPECT_EQ(image.At(0, 0), 0x88FF00AAu);  // 4-bit channels scaled to 8 bits
    EXPECT_EQ(image.At(1, 0), 0xFF00FF00u);
}

TEST(BmpFixtureTest, AlphaMaskWithNoAlphaAnywhereMeansOpaque)
{
    Dib dib;
    dib.headerSize = 108;
    dib.width = 2;
    dib.height = 1;
    dib.bitCount = 32;
    dib.compression = 3;
    dib.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // The fourth byte is zero in both pixels. Taken literally that would make the whole picture
    // invisible, so the decoder treats it as opaque.
    dib.bits = {0x30, 0x20, 0x10, 0x00, 0x60, 0x50, 0x40, 0x00};
    const Image image = Decode(BmpFile(dib));
    EXPECT_EQ(image.At(0, 0), 0xFF102030u);
    EXPECT_EQ(image.At(1, 0), 0xFF405060u);
}

TEST(BmpFixtureTest, ThirtyTwoBitFieldsAfterAPlainHeader)
{
    Dib dib;
    dib.width = 1;
    dib.height = 1;
    dib.bitCount = 32;
    dib.compression = 3;
    // No alpha mask is given here, so the fourth byte, 0x44, belongs to no channel and is ignored.
    dib.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};  // red in the lowest byte
    dib.bits = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(Decode(BmpFile(dib)).At(0, 0), 0xFF112233u);
}

TEST(BmpFixtureTest, FourthByteOfPlainThirtyTwoBitPixelsIsNotAlpha)
{
    Dib dib;
    dib.width = 2;
    dib.height = 1;
    dib.bitCount = 32;
    // Without masks the bytes are blue, green, red and an unused one. The 0x80 in the second pixel
    // must not make it half transparent.
    dib.bits = {0x11, 0x22, 0x33, 0x00, 0x44, 0x55, 0x66, 0x80};
    const Image image = Decode(BmpFile(dib));
    EXPECT_EQ(image.At(0, 0), 0xFF332211u);
    EXPECT_EQ(image.At(1, 0), 0xFF665544u);
}

TEST(BmpFixtureTest, SixteenBitDefaultsToFiveBitsAChannel)
{
    Dib dib;
    dib.width = 2;
    dib.height = 1;
    dib.bitCount = 16;
    dib.bits = {0x00, 0x7C, 0x1F, 0x00};  // 0x7C00 red, 0x001F blue
    const Image image = Decode(BmpFile(dib));
    // 0x7C00 is 31 in the top five-bit channel, and the full 31 has to scale to 255, not to 248.
    EXPECT_EQ(image.At(0, 0), kRed);
    EXPECT_EQ(image.At(1, 0), kBlue);
}

TEST(BmpFixtureTest, CoreHeaderWithAShortThreeByteColourTable)
{
    Dib dib;
    dib.headerSize = 12;
    dib.width = 3;
    dib.height = 1;
    // Entries take three bytes after this header and four after the longer ones. The pixels begin
    // after two entries, so the table's real length has to come from where the pixel data starts.
    dib.palette = {0xFF0000, 0x0000FF};  // only two of 256 entries, before the pixels
    dib.bits = {0x01, 0x00, 0x07, 0x00};
    const Image image = Decode(BmpFile(dib));
    // Index 7 is beyond the two entries and gives black instead of an error.
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{kBlue, kRed, kBlack}));
}

TEST(BmpFixtureTest, EveryHeaderSizeGivesTheSamePicture)
{
    for (uint32_t headerSize : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        Dib dib;
        dib.headerSize = headerSize;
        dib.width = 3;
        dib.height = 2;
        // The 12-byte header cannot store a colour count, so the field is left at 0 there and the
        // table is filled up to 256 entries below.
        dib.colorsUsed = headerSize == 12 ? 0 : 4;
        dib.palette = kFourColours;
        if (headerSize == 12)
            dib.palette.resize(256, 0x808080);  // no count field: the full table
        // Three pixels and one padding byte per row, bottom row first, so 3 3 1 ends up as the top
        // row.
        dib.bits = {0, 1, 2, 0, 3, 3, 1, 0};
        const Image image = Decode(BmpFile(dib));
        EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{kWhite, kWhite, kGreen})) << headerSize;
        EXPECT_EQ(Row(image, 1), (std::vector<uint32_t>{kRed, kGreen, kBlue})) << headerSize;
    }
}

TEST(BmpFixtureTest, ColoursUsedGivesTheTableLength)
{
    Dib dib;
    dib.width = 4;
    dib.height = 1;
    dib.bitCount = 4;
    // Four bits allow 16 colours, but the table holds two. Assuming 16 entries would read pixel
    // bytes as colours.
    dib.colorsUsed = 2;
    dib.palette = {0x00FF00, 0xFFFFFF};
    dib.bits = {0x10, 0x01, 0, 0};
    const Image image = Decode(BmpFile(dib));
    // The high nibble is the left pixel: 0x10 0x01 reads as 1 0 0 1.
    EXPECT_EQ(Row(image, 0), (std::vector<uint32_t>{kWhite, kGreen, kGreen, kWhite}));
}

TEST(BmpFixtureTest, LastRowWithoutItsPaddingIsAccepted)
{
    Dib dib;
    dib.width = 1;
    dib.height = 2;
    dib.bitCount = 24;
    // Seven bytes instead of eight: the missing one is padding of the last row, so no pixel data
    // is lost.
    dib.bits = {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00};
    EXPECT_EQ(Decode(BmpFile(dib)).At(0, 0), kBlue);
    // One byte less cuts into the last pixel itself, and that is refused.
    dib.bits.pop_back();
    EXPECT_EQ(ErrorOf(BmpFile(dib)), "Bitmap image is not valid");
}

TEST(BmpFixtureTest, EmptyAndShortFiles)
{
    // No bytes at all is an empty picture, not an error, though a file with a few bytes is one.
    std::unique_ptr<Picture> empty = DecodeBmp({});
    EXPECT_TRUE(empty->Empty());
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_EQ(empty->Height(), 0);

    // The file header is 14 bytes. Files of 10 and 13 bytes end inside it and give the stream
    // error, while a complete header with nothing behind it gives the bitmap error.
    EXPECT_EQ(ErrorOf({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}), "Stream read error");
    EXPECT_EQ(ErrorOf({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "Stream read error");
    // A whole file header but nothing after it.
    EXPECT_EQ(ErrorOf({'B', 'M', 14, 0, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0}), "Bitmap image is not valid");
}

TEST(BmpFixtureTest, DamagedHeadersAreRefused)
{
    Dib good;
    good.width = 2;
    good.height = 2;
    good.bitCount = 24;
    // Two pixels of three bytes are padded from 6 to 8 bytes, and two rows make 16.
    good.bits.assign(16, 0x7F);
    ASSERT_EQ(Decode(BmpFile(good)).width, 2);

    std::vector<uint8_t> notBm = BmpFile(good);
    notBm[0] = 'X';
    EXPECT_EQ(ErrorOf(notBm), "Bitmap image is not valid");

    // Works on a copy of the good bitmap, so the cases differ from it in one field each.
    auto refused = [&](auto change) {
        Dib dib = good;
        change(dib);
        return ErrorOf(BmpFile(dib));
    };
    EXPECT_EQ(refused([](Dib& d) { d.width = -2; }), "Bitmap image is not valid");
    // The height is negated for top-down pictures, and the negative of INT32_MIN does not fit in
    // 32 bits.
    EXPECT_EQ(refused([](Dib& d) { d.height = INT32_MIN; }), "Bitmap image is not valid");
    EXPECT_EQ(refused([](Dib& d) { d.bitCount = 12; }), "Bitmap image is not valid");
    EXPECT_EQ(refused([](Dib& d) { d.compression = 3; }), "Bitmap image is not valid");  // fields need 16/32 bits
    EXPECT_EQ(refused([](Dib& d) { d.compression = 1; }), "Bitmap image is not valid");  // RLE8 needs 8 bits
    EXPECT_EQ(refused([](Dib& d) { d.compression = 4; }), "Bitmap image is not valid");  // embedded JPEG
    // 44 is not among the header sizes accepted in the test above, though it lies between two of
    // them.
    EXPECT_EQ(refused([](Dib& d) { d.headerSize = 44; }), "Bitmap image is not valid");
}

TEST(BmpFixtureTest, HugeDimensionsAreRefusedWithoutAllocating)
{
    Dib dib;
    dib.bitCount = 24;
    dib.bits.assign(64, 0);
    // The picture claims far more than the 64 bytes present. 100000 x 100000 pixels would need
    // 30,000,000,000 bytes, which does not fit in 32 bits, so the size has to be worked out in a
    // wider type before it is compared.
    for (auto [w, h] : {std::pair{100000, 100000}, {2147483647, 1}, {1, 2147483647}, {70000, 1000}}) {
        dib.width = w;
        dib.height = h;
        EXPECT_EQ(ErrorOf(BmpFile(dib)), "Bitmap image is not valid") << w << "x" << h;
    }
    // Run-length data has no size to check against: the pixel count bounds it.
    dib.bitCount = 8;
    // Short run-length data is legal for a large picture, so the two bytes here prove nothing
    // wrong. The refusal comes from the 400,000,000 pixels.
    dib.compression = 1;
    dib.width = 20000;
    dib.height = 20000;
    dib.bits = {0x00, 0x01};
    EXPECT_EQ(ErrorOf(BmpFile(dib)), "Bitmap image is not valid");
}

TEST(BmpFixtureTest, ZeroWidthGivesAnEmptyPicture)
{
    Dib dib;
    dib.width = 0;
    dib.height = 5;
    dib.bitCount = 24;
    // A width of zero counts as empty even though the height is 5, and no pixel bytes are needed.
    EXPECT_TRUE(DecodeBmp(BmpFile(dib))->Empty());
}

}  // namespace
