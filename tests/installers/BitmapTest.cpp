// Multi-bitmaps built byte by byte: every depth, grey and colour, plain and
// each run-length kind, read back to the pixels written; and files that lie.

#include <gtest/gtest.h>

#include "InstallerTestFiles.h"
#include "installers/Bitmaps.h"
#include "support/InstallerFiles.h"

using namespace installers;
using installer_files::BitmapPlan;
using installer_files::Bytes;
using installer_files::MultiBitmapFile;
using installer_tests::Over;
using installer_tests::RefusalOf;

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000 | r << 16 | g << 8 | b;
}

// Colours of the 256-colour palette, one from each of its parts.
const std::pair<uint32_t, uint32_t> kPalette256[] = {
    {0x00, Rgb(0, 0, 0)},          {0x05, Rgb(0xFF, 0, 0)},       {0x23, Rgb(0xFF, 0xFF, 0)},
    {0x6C, Rgb(0x11, 0x11, 0x11)}, {0x80, Rgb(0, 0, 0x88)},       {0x8F, Rgb(0x88, 0x88, 0x88)},
    {0xD7, Rgb(0x33, 0xFF, 0xCC)}, {0xFF, Rgb(0xFF, 0xFF, 0xFF)},
};

const uint32_t kPalette16[] = {
    Rgb(0, 0, 0),       Rgb(0x55, 0x55, 0x55), Rgb(0x80, 0, 0),       Rgb(0x80, 0x80, 0),
    Rgb(0, 0x80, 0),    Rgb(0xFF, 0, 0),       Rgb(0xFF, 0xFF, 0),    Rgb(0, 0xFF, 0),
    Rgb(0xFF, 0, 0xFF), Rgb(0, 0, 0xFF),       Rgb(0, 0xFF, 0xFF),    Rgb(0x80, 0, 0x80),
    Rgb(0, 0, 0x80),    Rgb(0, 0x80, 0x80),    Rgb(0xAA, 0xAA, 0xAA), Rgb(0xFF, 0xFF, 0xFF),
};

struct DepthCase {
    int bits;
    bool colour;
    installer_files::Compression compression;
};

void PrintTo(const DepthCase& c, std::ostream* out)
{
    *out << c.bits << (c.colour ? " colour" : " grey") << " compression " << c.compression;
}

// The value the file holds for pixel i, and the colour it stands for.
std::pair<uint32_t, uint32_t> Pixel(const DepthCase& c, size_t i)
{
    // Runs of repeats and stretches of change, so every run kind is used.
    const uint32_t n = static_cast<uint32_t>(i % 11 < 5 ? 3 : i * 7 + i / 5);
    if (!c.colour) {
        const uint32_t v = n & ((1u << c.bits) - 1);
        const uint32_t level = v * 255 / ((1u << c.bits) - 1);
        return {v, Rgb(level, level, level)};
    }
    switch (c.bits) {
    case 4: return {n & 0xF, kPalette16[n & 0xF]};
    case 8: {
        const auto& [index, colour] = kPalette256[n % std::size(kPalette256)];
        return {index, colour};
    }
    case 12: {
        const uint32_t v = (n * 0x135) & 0xFFF;
        return {v, Rgb((v >> 8) * 0x11, (v >> 4 & 0xF) * 0x11, (v & 0xF) * 0x11)};
    }
    case 16: {
        const uint32_t v = (n * 0x2345) & 0xFFFF;
        const uint32_t r = v >> 11, g = v >> 5 & 0x3F, b = v & 0x1F;
        return {v, Rgb(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)};
    }
    default: {
        const uint32_t v = (n * 0x10305) & 0xFFFFFF;
        return {v, 0xFF000000 | v};
    }
    }
}

using installer_files::kPlain;
using installer_files::kRle12;
using installer_files::kRle16;
using installer_files::kRle24;
using installer_files::kRle8;

// Odd sizes, so every row ends in padding.
TEST(BitmapTest, DepthsReadBackAsWritten)
{
    const DepthCase cases[] = {
        {1, false, kPlain}, {1, false, kRle8},  {2, false, kPlain}, {2, false, kRle8},  {4, false, kPlain},
        {4, false, kRle8},  {8, false, kPlain}, {8, false, kRle8},  {4, true, kPlain},  {4, true, kRle8},
        {8, true, kPlain},  {8, true, kRle8},   {12, true, kPlain}, {12, true, kRle12}, {16, true, kPlain},
        {16, true, kRle16}, {24, true, kPlain}, {24, true, kRle24},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        for (const auto& [width, height] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{37, 5}}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            BitmapPlan plan{width, height, c.bits, c.colour, c.compression, {}};
            std::vector<uint32_t> expected;
            for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
                plan.values.push_back(Pixel(c, i).first);
                expected.push_back(Pixel(c, i).second);
            }
            const Bytes file = MultiBitmapFile({plan, plan});
            const std::vector<Bitmap> bitmaps = ReadMultiBitmap(Over(file));
            ASSERT_EQ(bitmaps.size(), 2u);
            EXPECT_EQ(bitmaps[1].bitsPerPixel, c.bits);
            EXPECT_EQ(bitmaps[1].colour, c.colour);
            EXPECT_EQ(static_cast<int>(bitmaps[1].compression), static_cast<int>(c.compression));
            EXPECT_EQ(bitmaps[1].image.width, width);
            EXPECT_EQ(bitmaps[1].image.height, height);
            EXPECT_EQ(bitmaps[1].image.pixels, expected);
        }
    }
}

TEST(BitmapTest, AlphaFromTheMasksGreyLevels)
{
    const BitmapPlan picture{2, 2, 24, true, kPlain, {0x112233, 0x445566, 0x778899, 0xAABBCC}};
    // Black shows, white hides, the greys between are partly transparent.
    const BitmapPlan mask{2, 2, 2, false, kPlain, {0, 3, 1, 2}};
    const std::vector<Bitmap> bitmaps = ReadMultiBitmap(Over(MultiBitmapFile({picture, mask})));
    const pictures::Image masked = ApplyMask(bitmaps[0].image, bitmaps[1].image);
    EXPECT_EQ(masked.pixels, (std::vector<uint32_t>{0xFF112233, 0x00445566, 0xAA778899, 0x55AABBCC}));
}

TEST(BitmapTest, MaskOfAnotherSizeLeavesThePictureOpaque)
{
    const BitmapPlan picture{2, 1, 8, false, kPlain, {0x10, 0x20}};
    const BitmapPlan mask{1, 1, 1, false, kPlain, {1}};
    const std::vector<Bitmap> bitmaps = ReadMultiBitmap(Over(MultiBitmapFile({picture, mask})));
    EXPECT_EQ(ApplyMask(bitmaps[0].image, bitmaps[1].image).pixels, bitmaps[0].image.pixels);
}

// Offsets into a file of one 4 x 2 8-bit grey bitmap.
constexpr size_t kTrailerAt = 16;
constexpr size_t kBitmapAt = 20;
constexpr size_t kStoredAt = kBitmapAt;
constexpr size_t kWidthAt = kBitmapAt + 8;
constexpr size_t kHeightAt = kBitmapAt + 12;
constexpr size_t kBitsAt = kBitmapAt + 24;
constexpr size_t kColourAt = kBitmapAt + 28;
constexpr size_t kCompressionAt = kBitmapAt + 36;

Bytes OneBitmap(installer_files::Compression compression = kPlain)
{
    return MultiBitmapFile({BitmapPlan{4, 2, 8, false, compression, {1, 2, 3, 4, 5, 6, 7, 8}}});
}

uint32_t Get32(const Bytes& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

struct DamageCase {
    const char* name;
    void (*damage)(Bytes&);
    const char* refusal;
};

void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

const DamageCase kDamage[] = {
    {"empty file", [](Bytes& b) { b.clear(); }, "file header runs past the end of the file"},
    {"another store", [](Bytes& b) { b[0] = 0x38; }, "not an EPOC multi-bitmap file"},
    {"UID checksum", [](Bytes& b) { b[12] ^= 1; }, "UID checksum does not match"},
    {"trailer past the end", [](Bytes& b) { installer_files::Set32(b, kTrailerAt, 0x7FFFFFF0); },
     "bitmap list runs past the end of the file"},
    {"sixty thousand bitmaps", [](Bytes& b) { installer_files::Set32(b, Get32(b, kTrailerAt), 60000); },
     "claims 60000 bitmaps (at most 4096)"},
    {"four thousand bitmaps in a small file", [](Bytes& b) { installer_files::Set32(b, Get32(b, kTrailerAt), 4000); },
     "bitmap list runs past the end of the file"},
    {"bitmap past the end", [](Bytes& b) { installer_files::Set32(b, Get32(b, kTrailerAt) + 4, 0xFFFFFF00); },
     "bitmap header runs past the end of the file"},
    {"pixels past the end", [](Bytes& b) { installer_files::Set32(b, kStoredAt, 0x10000000); },
     "bitmap pixels runs past the end of the file"},
    {"stored smaller than its header", [](Bytes& b) { installer_files::Set32(b, kStoredAt, 8); },
     "bitmap header gives impossible sizes"},
    {"taller than its pixels", [](Bytes& b) { installer_files::Set32(b, kHeightAt, 3); },
     "bitmap pixels runs past the end of the file"},
    {"three bits a pixel", [](Bytes& b) { installer_files::Set32(b, kBitsAt, 3); },
     "bitmap of 3 bits a pixel in grey is not a kind the handhelds draw"},
    {"grey of 16 bits", [](Bytes& b) { installer_files::Set32(b, kBitsAt, 16); },
     "bitmap of 16 bits a pixel in grey is not a kind the handhelds draw"},
    {"colour of 2 bits",
     [](Bytes& b) {
         installer_files::Set32(b, kBitsAt, 2);
         installer_files::Set32(b, kColourAt, 1);
     },
     "bitmap of 2 bits a pixel in colour is not a kind the handhelds draw"},
    {"unknown compression", [](Bytes& b) { installer_files::Set32(b, kCompressionAt, 9); },
     "bitmap compression 9 is unknown"},
    {"16-bit runs on 8 bits", [](Bytes& b) { installer_files::Set32(b, kCompressionAt, 3); },
     "bitmap's compression does not suit its depth"},
    {"too wide", [](Bytes& b) { installer_files::Set32(b, kWidthAt, 16385); }, "bitmap of 16385 x 2 pixels is too big"},
    // Runs need few bytes for many pixels: a claim beyond the file's budget
    // is refused before anything is made.
    {"more pixels than any file",
     [](Bytes& b) {
         installer_files::Set32(b, kWidthAt, 16384);
         installer_files::Set32(b, kHeightAt, 16384);
         installer_files::Set32(b, kCompressionAt, 1);
     },
     "bitmaps hold more pixels than any real file"},
};

TEST(BitmapTest, DamagedFilesAreRefusedWithTheirReasons)
{
    for (const DamageCase& c : kDamage) {
        SCOPED_TRACE(testing::PrintToString(c));
        Bytes file = OneBitmap();
        ASSERT_EQ(RefusalOf([&] { ReadMultiBitmap(Over(file)); }), "");
        c.damage(file);
        EXPECT_EQ(RefusalOf([&] { ReadMultiBitmap(Over(file)); }), c.refusal);
    }
}

TEST(BitmapTest, RunsEndingEarlyAreRefused)
{
    Bytes file = OneBitmap(installer_files::kRle8);
    // The runs say 4 x 2 pixels; claim twice as many rows.
    installer_files::Set32(file, kHeightAt, 4);
    EXPECT_EQ(RefusalOf([&] { ReadMultiBitmap(Over(file)); }), "compressed pixels runs past the end of the file");
}

// Many bitmaps in one file share one budget of pixels.
TEST(BitmapTest, ManyHugeRunBitmapsShareOneBudget)
{
    // 2048 x 2048 pixels of one byte run each: a few kilobytes a bitmap.
    const BitmapPlan plan{2048, 2048, 1, false, installer_files::kRle8, std::vector<uint32_t>(2048 * 2048, 1)};
    const Bytes one = installer_files::BitmapBytes(plan);
    EXPECT_LT(one.size(), 10000u);
    EXPECT_EQ(RefusalOf([&] { ReadMultiBitmap(Over(installer_files::MultiBitmapFileOf({one, one, one, one}))); }), "");
    EXPECT_EQ(RefusalOf([&] {
                  ReadMultiBitmap(Over(installer_files::MultiBitmapFileOf({one, one, one, one, one})));
              }),
              "bitmaps hold more pixels than any real file");
}

// The first bitmaps alone are decoded when asked: a damaged one after them
// is not reached, while the list itself is still checked whole.
TEST(BitmapTest, TheFirstBitmapsAloneAreDecodedWhenAsked)
{
    const Bytes good = installer_files::BitmapBytes(BitmapPlan{2, 1, 8, false, kPlain, {0x10, 0x20}});
    Bytes damaged = good;
    installer_files::Set32(damaged, 0, 8);  // stored smaller than its header
    const Bytes file = installer_files::MultiBitmapFileOf({good, damaged});
    EXPECT_EQ(RefusalOf([&] { ReadMultiBitmap(Over(file)); }), "bitmap header gives impossible sizes");
    const std::vector<Bitmap> first = ReadMultiBitmap(Over(file), 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].image.pixels, (std::vector<uint32_t>{0xFF101010, 0xFF202020}));

    Bytes listCut = file;
    installer_files::Set32(listCut, Get32(listCut, kTrailerAt), 4000);
    EXPECT_EQ(RefusalOf([&] { ReadMultiBitmap(Over(listCut), 1); }), "bitmap list runs past the end of the file");
}

}  // namespace
