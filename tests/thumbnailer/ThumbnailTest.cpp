// Which picture a file gives a file manager, fitted in whole pixels: over
// files the tests write of every kind, files with no picture, and files that
// are empty, cut short, random or claim sizes they do not hold.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "installers/Aif.h"
#include "installers/Bitmaps.h"
#include "installers/ProgramDetails.h"
#include "installers/Sibo.h"
#include "pictures/PngImage.h"
#include "support/InstallerFiles.h"
#include "thumbnailer/Thumbnail.h"

using installer_files::BitmapPlan;
using installer_files::Bytes;
using installer_files::PlanePlan;
using thumbnailer::FitInSquare;
using thumbnailer::PictureOf;

namespace {

constexpr uint16_t kEnglish = 0x01;

// A picture whose every pixel differs from its neighbours.
pictures::Image Numbered(int width, int height)
{
    pictures::Image image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        image.pixels.push_back(0xFF000000u | static_cast<uint32_t>(i));
    return image;
}

// An icon of `side` pixels: palette indices along the diagonal, the top
// left corner hidden by the mask.
installer_files::IconPlan Icon(int side, int bits, bool colour)
{
    installer_files::IconPlan icon;
    icon.picture = BitmapPlan{side, side, bits, colour, installer_files::kPlain, {}};
    icon.mask = BitmapPlan{side, side, 1, false, installer_files::kPlain, {}};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            icon.picture.values.push_back(static_cast<uint32_t>(x + y) % (1u << bits));
            icon.mask.values.push_back(x == 0 && y == 0 ? 1 : 0);
        }
    }
    return icon;
}

// A grey 24, a colour 32 and a grey 48: the card's is the colour one.
installer_files::AifPlan Information()
{
    installer_files::AifPlan aif;
    aif.uid = 0x10005A03;
    aif.captions = {{kEnglish, "Chess"}};
    aif.icons = {Icon(24, 2, false), Icon(32, 8, true), Icon(48, 4, false)};
    return aif;
}

Bytes Installer(const Bytes& aif)
{
    installer_files::InstallerPlan plan;
    plan.files = {{0, 0, "chess.app", "!:\\System\\Apps\\Chess\\Chess.app", {Bytes(300, 0x11)}}};
    if (!aif.empty())
        plan.files.push_back({0, 0, "chess.aif", "!:\\System\\Apps\\Chess\\Chess.aif", {aif}});
    return installer_files::InstallerBytes(plan);
}

PlanePlan Plane(int width, int height, int every)
{
    PlanePlan plane{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        plane.bits.push_back(i % every == 0 ? 1 : 0);
    return plane;
}

Bytes Pic()
{
    return installer_files::PicFile({Plane(24, 16, 3), Plane(24, 16, 5)});
}

Bytes MultiBitmap()
{
    return installer_files::MultiBitmapFile(
        {BitmapPlan{3, 2, 8, false, installer_files::kPlain, {1, 2, 3, 4, 5, 6}},
         BitmapPlan{20, 20, 8, true, installer_files::kPlain, std::vector<uint32_t>(400, 0x23)}});
}

pictures::Image CardIcon(const Bytes& bytes)
{
    return installers::ReadProgramDetails(bytes).icon;
}

struct KindCase {
    const char* what;
    Bytes file;
    pictures::Image expected;
    int width;  // of the expected picture, so that two empty ones cannot pass
};

TEST(ThumbnailTest, EachKindGivesTheCardsIconOrItsPicture)
{
    const Bytes aif = installer_files::AifFile(Information());
    const Bytes sis = Installer(aif);
    const Bytes opl = installer_files::OplApplication("M:\\OPL\\CHESS.OPL", "Chess.app", Pic());
    const base::ByteReader aifFile(aif);
    const Bytes pic = Pic();
    const Bytes mbm = MultiBitmap();
    const KindCase cases[] = {
        {"an installer: the card's icon", sis, CardIcon(sis), 32},
        {"an information file: its largest colour icon, masked", aif,
         installers::LargestIcon(installers::ReadAif(aifFile))->picture, 32},
        {"a SIBO OPL application: the card's icon", opl, CardIcon(opl), 24},
        {"a SIBO picture: black and grey", pic,
         installers::PicToImage(installers::ReadPic(base::ByteReader(pic.data(), pic.size()))), 24},
        {"a multi-bitmap: its first bitmap", mbm,
         installers::ReadMultiBitmap(base::ByteReader(mbm.data(), mbm.size()))[0].image, 3},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        const thumbnailer::Thumbnail thumbnail = PictureOf(c.file);
        EXPECT_EQ(thumbnail.error, "");
        EXPECT_EQ(c.expected.width, c.width);
        EXPECT_EQ(thumbnail.image.width, c.expected.width);
        EXPECT_EQ(thumbnail.image.height, c.expected.height);
        EXPECT_EQ(thumbnail.image.pixels, c.expected.pixels);
    }
    // The mask is the alpha: the hidden corner is transparent, the rest opaque.
    const pictures::Image icon = PictureOf(sis).image;
    ASSERT_EQ(icon.width, 32);
    EXPECT_EQ(icon.At(0, 0) >> 24, 0u);
    EXPECT_EQ(icon.At(1, 0) >> 24, 0xFFu);
    // A SIBO picture's grey plane gives grey, its black plane black.
    const pictures::Image picture = PictureOf(pic).image;
    EXPECT_EQ(picture.At(0, 0), 0xFF000000u);
    EXPECT_EQ(picture.At(5, 0), 0xFF808080u);
    EXPECT_EQ(picture.At(1, 0), 0xFFFFFFFFu);
}

TEST(ThumbnailTest, AMultiBitmapsFirstBitmapShowsThoughALaterOneIsDamaged)
{
    const Bytes first = installer_files::BitmapBytes(BitmapPlan{2, 1, 8, false, installer_files::kPlain, {0, 0xFF}});
    Bytes damaged = first;
    installer_files::Set32(damaged, 0, 8);  // stored smaller than its header
    const thumbnailer::Thumbnail thumbnail = PictureOf(installer_files::MultiBitmapFileOf({first, damaged}));
    EXPECT_EQ(thumbnail.error, "");
    EXPECT_EQ(thumbnail.image.pixels, (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF}));
}

// Files of a kind read here that hold no picture, each with its reason.
TEST(ThumbnailTest, FilesWithoutAPictureSaySo)
{
    installer_files::AifPlan noIcons = Information();
    noIcons.icons.clear();
    const struct {
        const char* what;
        Bytes file;
        std::string reason;
    } cases[] = {
        {"an installer without an information file", Installer({}), "the installer carries no icon"},
        {"an installer whose information file is damaged", Installer(Bytes(40, 0x37)),
         "the installer carries no icon (damaged: application information file: not an application information "
         "file)"},
        {"an information file without icons", installer_files::AifFile(noIcons),
         "the application information file holds no icon"},
        {"a SIBO OPL module", installer_files::OplApplication("M:\\OPL\\TOOLS.OPL", "", {}),
         "the SIBO program carries no icon"},
        {"a SIBO native program", installer_files::NativeImage(Bytes(64, 0x90)),
         "a SIBO native program: its icon is not read"},
        {"a multi-bitmap without bitmaps", installer_files::MultiBitmapFile({}), "the multi-bitmap holds no bitmap"},
        {"a bitmap of no pixels",
         installer_files::MultiBitmapFile({BitmapPlan{0, 7, 8, false, installer_files::kPlain, {}}}),
         "the picture is empty (0 x 7 pixels)"},
        {"a SIBO picture without bitmaps", installer_files::PicFile({}), "the picture holds no bitmap"},
        {"a text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "none of the handhelds' files read here (6 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const thumbnailer::Png png = thumbnailer::ThumbnailPng(c.file, 128);
        EXPECT_EQ(png.error, c.reason);
        EXPECT_TRUE(png.bytes.empty());
    }
}

Bytes Cut(Bytes bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// What a file manager may be given: nothing in it is a picture, and each
// is refused with a reason, never a crash or a huge allocation.
TEST(ThumbnailTest, EmptyCutRandomAndLyingFilesAreRefused)
{
    const Bytes sis = Installer(installer_files::AifFile(Information()));
    const Bytes aif = installer_files::AifFile(Information());
    const Bytes mbm = MultiBitmap();
    const Bytes pic = Pic();
    const Bytes opl = installer_files::OplApplication("M:\\OPL\\CHESS.OPL", "Chess.app", Pic());

    std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"an installer cut in its header", Cut(sis, 40)},
        {"an information file cut in its icons", Cut(aif, aif.size() / 2)},
        {"a multi-bitmap cut before its list", Cut(mbm, mbm.size() - 8)},
        {"a SIBO picture cut in its bitmaps", Cut(pic, pic.size() - 10)},
        {"a SIBO application cut in its icon", Cut(opl, 40)},
    };
    // Sizes far beyond the bytes: a bitmap of 16384 x 16384, 60000 bitmaps,
    // a picture plane of 4096 x 4096, an information file of a million
    // icons, an installer of 65535 files.
    Bytes huge = installer_files::MultiBitmapFile({BitmapPlan{1, 1, 8, false, installer_files::kPlain, {0}}});
    installer_files::Set32(huge, 20 + 8, 16384);
    installer_files::Set32(huge, 20 + 12, 16384);
    cases.push_back({"a bitmap of 16384 x 16384 pixels in a few bytes", huge});
    Bytes many = mbm;
    installer_files::Set32(many, many[16] | many[17] << 8, 60000);
    cases.push_back({"60000 bitmaps", many});
    Bytes wide = installer_files::PicFile({Plane(8, 1, 2)});
    installer_files::Set16(wide, 8 + 2, 4096);
    installer_files::Set16(wide, 8 + 4, 4096);
    cases.push_back({"a picture plane of 4096 x 4096", wide});
    Bytes icons = aif;
    const size_t trailer = icons[16] | icons[17] << 8;
    icons[trailer] = 0xFF;  // a count of four bytes follows: millions of captions
    icons.insert(icons.begin() + static_cast<std::ptrdiff_t>(trailer) + 1, {0xFF, 0xFF, 0x7F});
    cases.push_back({"millions of captions", icons});
    Bytes files = sis;
    installer_files::Set16(files, installer_files::kFileCountAt, 0xFFFF);
    installer_files::SetChecksum(files);
    cases.push_back({"an installer of 65535 files", files});
    std::mt19937 random(20261204);
    for (int i = 0; i < 16; ++i) {
        Bytes noise(1 + random() % 8192);
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(random());
        cases.push_back({"random bytes " + std::to_string(i), noise});
    }
    // Random bytes after each kind's first bytes, so that every reader is reached.
    for (const Bytes* start : {&sis, &aif, &mbm, &pic, &opl}) {
        Bytes noisy(*start);
        for (size_t b = 16; b < noisy.size(); ++b)
            noisy[b] = static_cast<uint8_t>(random());
        noisy.resize(std::min<size_t>(noisy.size(), 200));
        cases.push_back({"random bytes after a header of " + std::to_string(start->size()) + " bytes", noisy});
    }
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        const thumbnailer::Png png = thumbnailer::ThumbnailPng(file, 256);
        EXPECT_NE(png.error, "");
        EXPECT_EQ(png.error.find('\n'), std::string::npos);
        EXPECT_TRUE(png.bytes.empty());
    }
}

// The side each picture is given: whole multiples up, whole divisors down.
TEST(ThumbnailTest, FittedByWholeMultiplesAndDivisorsNeverAboveTheSide)
{
    const struct {
        int width, height, side;
        int fittedWidth, fittedHeight;
    } cases[] = {
        {48, 48, 128, 96, 96},     // 2 x
        {48, 48, 48, 48, 48},      // as it is
        {48, 48, 47, 24, 24},      // one too many: every second pixel
        {24, 16, 256, 240, 160},   // 10 x, by the longer side
        {64, 50, 128, 128, 100},   // 2 x
        {72, 48, 128, 72, 48},     // 1.7 would be needed: stays
        {640, 240, 128, 128, 48},  // every fifth pixel
        {641, 240, 128, 107, 40},  // every sixth, the last column short
        {1, 1, 1024, 1024, 1024},  // 1024 x
        {1, 1, 5000, 1024, 1024},  // at most 1024
        {3000, 1, 1024, 1000, 1},  // every third
        {10, 1000, 3, 1, 3},       // every 334th
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " + std::to_string(c.side));
        const pictures::Image fitted = FitInSquare(Numbered(c.width, c.height), c.side);
        EXPECT_EQ(fitted.width, c.fittedWidth);
        EXPECT_EQ(fitted.height, c.fittedHeight);
        EXPECT_EQ(fitted.pixels.size(), static_cast<size_t>(fitted.width) * fitted.height);
    }
    // Every size in every side: never above it, never empty.
    for (int side = 1; side <= 40; ++side)
        for (int width = 1; width <= 40; ++width)
            for (int height : {1, width, 41 - width}) {
                const pictures::Image fitted = FitInSquare(Numbered(width, height), side);
                ASSERT_GE(fitted.width, 1);
                ASSERT_GE(fitted.height, 1);
                ASSERT_LE(std::max(fitted.width, fitted.height), side) << width << " x " << height << " in " << side;
            }
    EXPECT_EQ(FitInSquare(pictures::Image{}, 128).pixels.size(), 0u);
    EXPECT_EQ(FitInSquare(Numbered(4, 4), 0).pixels.size(), 0u);
}

TEST(ThumbnailTest, PixelsAreWholeBlocksUpAndMiddlePixelsDown)
{
    // 3 x: each pixel a 3 x 3 block.
    const pictures::Image up = FitInSquare(Numbered(2, 1), 6);
    EXPECT_EQ(up.width, 6);
    EXPECT_EQ(up.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(up.At(x, y), 0xFF000000u | static_cast<uint32_t>(x / 3)) << x << "," << y;
    // Every third: the middle pixel of each 3 x 3 block, the last block short.
    const pictures::Image down = FitInSquare(Numbered(7, 3), 3);
    ASSERT_EQ(down.width, 3);
    ASSERT_EQ(down.height, 1);
    EXPECT_EQ(down.pixels,
              (std::vector<uint32_t>{0xFF000000u | (1 * 7 + 1), 0xFF000000u | (1 * 7 + 4), 0xFF000000u | (1 * 7 + 6)}));
    // Every second: the block's second pixel.
    const pictures::Image half = FitInSquare(Numbered(4, 4), 2);
    EXPECT_EQ(half.pixels,
              (std::vector<uint32_t>{0xFF000000u | 5, 0xFF000000u | 7, 0xFF000000u | 13, 0xFF000000u | 15}));
}

TEST(ThumbnailTest, ThePngHoldsTheFittedPictureWithItsAlpha)
{
    const Bytes sis = Installer(installer_files::AifFile(Information()));
    const thumbnailer::Png png = thumbnailer::ThumbnailPng(sis, 100);
    ASSERT_EQ(png.error, "");
    const pictures::Image decoded = pictures::DecodePngImage(base::ByteReader(png.bytes.data(), png.bytes.size()));
    const pictures::Image icon = CardIcon(sis);
    ASSERT_EQ(decoded.width, 96);  // 3 x 32
    ASSERT_EQ(decoded.height, 96);
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x)
            ASSERT_EQ(decoded.At(x, y), icon.At(x / 3, y / 3)) << x << "," << y;
}

}  // namespace
