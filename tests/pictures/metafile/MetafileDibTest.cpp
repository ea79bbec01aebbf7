// Bitmaps stored inside metafile records.

#include <gtest/gtest.h>

#include "support/Colours.h"
#include "support/PictureTestFiles.h"
#include "pictures/metafile/MetafileParsing.h"

using namespace pictures;
using picture_tests::Dib;

namespace {

using namespace colours;

struct DibCase {
    const char* name;
    Dib dib;
    std::vector<uint32_t> pixels;  // top row first; empty: not read
    int width;
    int height;
};

Dib Make(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits, std::vector<uint32_t> palette,
         std::vector<uint8_t> data, uint32_t compression = 0, std::vector<uint32_t> masks = {})
{
    Dib dib;
    dib.headerSize = headerSize;
    dib.width = width;
    dib.height = height;
    dib.bitCount = bits;
    dib.colorsUsed = static_cast<uint32_t>(palette.size());
    dib.palette = std::move(palette);
    dib.bits = std::move(data);
    dib.compression = compression;
    dib.masks = std::move(masks);
    return dib;
}

const std::vector<uint32_t> kFour = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

std::vector<DibCase> Cases()
{
    // A full table of 256 colours when the header gives no count.
    Dib fullTable = Make(40, 2, 1, 8, std::vector<uint32_t>(256, 0x0000FF), {255, 0, 0, 0});
    fullTable.colorsUsed = 0;
    fullTable.palette[255] = 0xFF0000;
    return {
        {"one_bit", Make(40, 3, 1, 1, {0, 0xFFFFFF}, {0xA0, 0, 0, 0}), {kWhite, kBlack, kWhite}, 3, 1},
        {"four_bits", Make(40, 3, 1, 4, kFour, {0x01, 0x30, 0, 0}), {kRed, kGreen, kWhite}, 3, 1},
        {"eight_bits_bottom_up",
         Make(40, 2, 2, 8, kFour, {1, 0, 0, 0, 0, 1, 0, 0}),
         {kRed, kGreen, kGreen, kRed},
         2,
         2},
        {"eight_bits_top_down",
         Make(40, 2, -2, 8, kFour, {1, 0, 0, 0, 0, 1, 0, 0}),
         {kGreen, kRed, kRed, kGreen},
         2,
         2},
        {"eight_bits_full_table", fullTable, {kRed, kBlue}, 2, 1},
        {"index_past_palette_is_black", Make(40, 1, 1, 8, kFour, {9, 0, 0, 0}), {kBlack}, 1, 1},
        {"core_header", Make(12, 2, 1, 1, {0x0000FF, 0xFFFFFF}, {0x40, 0, 0, 0}), {kBlue, kWhite}, 2, 1},
        {"sixteen_bits_555", Make(40, 1, 1, 16, {}, {0x00, 0x7C, 0, 0}), {kRed}, 1, 1},
        {"sixteen_bits_565", Make(40, 1, 1, 16, {}, {0xE0, 0x07, 0, 0}, 3, {0xF800, 0x07E0, 0x001F}), {kGreen}, 1, 1},
        {"twenty_four_bits", Make(40, 1, 1, 24, {}, {0x10, 0x20, 0x30, 0}), {0xFF302010u}, 1, 1},
        {"thirty_two_bits_opaque", Make(40, 1, 1, 32, {}, {1, 2, 3, 0}), {0xFF030201u}, 1, 1},
        {"two_bits", Make(40, 4, 1, 2, kFour, {0x1B, 0, 0, 0}), {kRed, kGreen, kBlue, kWhite}, 4, 1},
        {"run_length_eight", Make(40, 1, 1, 8, kFour, {1, 0, 0, 1}, 1), {kRed}, 1, 1},
        {"run_length_four", Make(40, 3, 1, 4, kFour, {3, 0x12, 0, 1}, 2), {kGreen, kBlue, kGreen}, 3, 1},
        // Pixels a run-length bitmap skips let what is under it show.
        {"run_length_skipped_pixel_clear", Make(40, 2, 1, 8, kFour, {1, 1, 0, 1}, 1), {kGreen, 0}, 2, 1},
        {"v5_header_alpha_mask",
         Make(124, 1, 1, 32, {}, {1, 2, 3, 0x80}, 3, {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000}),
         {0x80030201u},
         1,
         1},
        {"rows_cut_short", Make(40, 4, 4, 24, {}, {1, 2, 3}), {}, 0, 0},
        {"zero_width", Make(40, 0, 1, 24, {}, {0, 0, 0, 0}), {}, 0, 0},
        {"compression_unknown", Make(40, 1, 1, 24, {}, {1, 2, 3, 0}, 9), {}, 0, 0},
        {"run_length_eight_with_four_bits", Make(40, 1, 1, 4, kFour, {1, 0, 0, 1}, 1), {}, 0, 0},
        {"huge", Make(40, 100000, 100000, 1, {0, 0xFFFFFF}, std::vector<uint8_t>(64)), {}, 0, 0},
    };
}

void PrintTo(const DibCase& c, std::ostream* out)
{
    *out << c.name;
}

TEST(MetafileDibTest, EveryKindDecodes)
{
    for (const DibCase& c : Cases()) {
        SCOPED_TRACE(testing::PrintToString(c));
        const std::vector<uint8_t> bytes = c.dib.Bytes();
        metafile::MetafileBudget budget;
        std::shared_ptr<const Image> image = metafile::DecodePackedDib(bytes.data(), bytes.size(), budget);
        if (c.pixels.empty()) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->pixels, c.pixels);

        // The same bitmap with its header and rows apart, as enhanced metafiles keep them.
        const size_t rowsAt = bytes.size() - c.dib.bits.size();
        image = metafile::DecodeDib(bytes.data(), rowsAt, bytes.data() + rowsAt, c.dib.bits.size(), budget);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixels, c.pixels);
    }
}

TEST(MetafileDibTest, EveryLengthCutShortIsSafe)
{
    const std::vector<uint8_t> bytes = Make(40, 3, 2, 4, kFour, {0x01, 0x30, 0, 0, 0x01, 0x30, 0, 0}).Bytes();
    // The last row may go without its two bytes of padding, as in .bmp files.
    const size_t lastPixel = bytes.size() - 2;
    for (size_t n = 0; n < lastPixel; ++n) {
        metafile::MetafileBudget budget;
        EXPECT_EQ(metafile::DecodePackedDib(bytes.data(), n, budget), nullptr) << n;
    }
    for (size_t n = lastPixel; n <= bytes.size(); ++n) {
        metafile::MetafileBudget budget;
        EXPECT_NE(metafile::DecodePackedDib(bytes.data(), n, budget), nullptr) << n;
    }
}

}  // namespace
