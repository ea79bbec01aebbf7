// The JPEG decoder over files made here with libjpeg's encoder: known colours
// in every colour space and coding, and damaged or hostile variants of them.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <jerror.h>

#include "pictures/Decoders.h"
#include "support/ErrorOf.h"

namespace {

using pictures::DecodeJpeg;
using pictures::Image;
using pictures::Picture;
using pictures::PictureError;
using test_support::ErrorOf;

// Expected texts are built from the jerror.h names, because the numbers behind them can differ
// between libjpeg versions.
std::string JpegErrorText(int code)
{
    return "JPEG error #" + std::to_string(code);
}

// The defaults describe a baseline YCbCr file made from RGB samples, so each case names only the
// fields in which it differs.
struct Encoding {
    J_COLOR_SPACE input = JCS_RGB;     // what the samples hold
    J_COLOR_SPACE stored = JCS_YCbCr;  // what the file holds
    bool adobeMarker = true;           // false: drop the marker libjpeg writes for CMYK
    bool progressive = false;
    bool arithmetic = false;
    std::vector<jpeg_scan_info> scans = {};  // own progressive scan script, if any
};

// Takes the space of the input samples, which here is grey, RGB or CMYK. JCS_YCCK is used only as
// a stored space and would fall through to 3.
int ComponentsOf(J_COLOR_SPACE space)
{
    return space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
}

// Encodes at high quality without chroma subsampling, so flat areas keep
// their colours almost exactly.
std::vector<uint8_t> Encode(int width, int height, const std::vector<uint8_t>& samples, const Encoding& e)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which already reports its
    // own failures through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates this buffer and replaces it as the file grows, so the pointer and size
    // are final only after jpeg_finish_compress. The caller has to free it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    const int components = ComponentsOf(e.input);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = e.input;
    // The order matters: the defaults depend on in_color_space and pick a stored space themselves,
    // which jpeg_set_colorspace then replaces. That call also resets the sampling factors and the
    // Adobe marker flag, so both are adjusted only after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, e.stored);
    for (int i = 0; i < cinfo.num_components; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    if (!e.adobeMarker)
        cinfo.write_Adobe_marker = FALSE;
    jpeg_set_quality(&cinfo, 95, TRUE);
    cinfo.arith_code = e.arithmetic ? TRUE : FALSE;
    // The standard script depends on the stored colour space and the number of components, so it
    // is made once both are settled.
    if (e.progressive)
        jpeg_simple_progression(&cinfo);
    // An own script replaces any standard one. The library keeps only the pointer, so the scans
    // must live until compression ends. A script that splits the coefficients makes the file
    // progressive even when the progressive flag is false.
    if (!e.scans.empty()) {
        cinfo.scan_info = e.scans.data();
        cinfo.num_scans = static_cast<int>(e.scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, which drives both the loop and the row
        // address. The cast is needed because JSAMPROW is not const, though the encoder only reads
        // the samples.
        JSAMPROW row =
            const_cast<JSAMPLE*>(samples.data()) + static_cast<size_t>(cinfo.next_scanline) * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> file(buffer, buffer + size);
    // Destroying the compressor does not release the memory destination's buffer. It comes from
    // malloc, hence free after the copy.
    std::free(buffer);
    return file;
}

constexpr int kSide = 32;  // four 16 x 16 quadrants, two DCT blocks each way

using Sample = std::array<uint8_t, 4>;

// Top left, top right, bottom left, bottom right.
std::vector<uint8_t> Quadrants(const std::array<Sample, 4>& colours, int components)
{
    std::vector<uint8_t> samples;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The bottom half adds 2 and the right half adds 1: x = 20, y = 5 gives colour 1, top
            // right. Only the first `components` bytes of a Sample are used, so grey needs just
            // one.
            const Sample& c = colours[(y >= kSide / 2) * 2 + (x >= kSide / 2)];
            samples.insert(samples.end(), c.begin(), c.begin() + components);
        }
    return samples;
}

std::vector<uint8_t> RgbQuadrants()
{
    return Quadrants({Sample{200, 30, 40}, {30, 180, 60}, {40, 60, 200}, {240, 240, 240}}, 3);
}

std::vector<uint8_t> GreyQuadrants()
{
    return Quadrants({Sample{30}, {90}, {160}, {230}}, 1);
}

struct ColourCase {
    const char* name;
    std::vector<uint8_t> samples;
    Encoding encoding;
    std::array<uint32_t, 4> expected;  // 0xRRGGBB per quadrant
};

// Inks: cyan; magenta and yellow; half black; none.
constexpr std::array<Sample, 4> kInks = {Sample{255, 0, 0, 0}, {0, 255, 255, 0}, {0, 0, 0, 128}, {0, 0, 0, 0}};
// Each channel is (255 - ink) * (255 - black) / 255. Black 128 alone leaves 127, or 0x7F, in all
// three; full magenta and yellow leave only red.
constexpr std::array<uint32_t, 4> kInkColours = {0x00FFFF, 0xFF0000, 0x7F7F7F, 0xFFFFFF};

// Adobe's files hold 255 - ink.
std::array<Sample, 4> Inverted(std::array<Sample, 4> inks)
{
    for (Sample& s : inks)
        for (uint8_t& v : s)
            v = static_cast<uint8_t>(255 - v);
    return inks;
}

std::vector<ColourCase> ColourCases()
{
    // These repeat the values of RgbQuadrants and GreyQuadrants in hex, such as 200, 30, 40 as
    // C81E28 and 90 as 5A5A5A. A change on one side needs the same change on the other.
    const std::array<uint32_t, 4> rgb = {0xC81E28, 0x1EB43C, 0x283CC8, 0xF0F0F0};
    const std::array<uint32_t, 4> grey = {0x1E1E1E, 0x5A5A5A, 0xA0A0A0, 0xE6E6E6};
    return {
        {"Baseline", RgbQuadrants(), {}, rgb},
        {"Progressive", RgbQuadrants(), {.progressive = true}, rgb},
        {"Arithmetic", RgbQuadrants(), {.arithmetic = true}, rgb},
        {"ProgressiveArithmetic", RgbQuadrants(), {.progressive = true, .arithmetic = true}, rgb},
        {"StoredAsRgb", RgbQuadrants(), {.stored = JCS_RGB}, rgb},
        {"Greyscale", GreyQuadrants(), {.input = JCS_GRAYSCALE, .stored = JCS_GRAYSCALE}, grey},
        {"ProgressiveGreyscale",
         GreyQuadrants(),
         {.input = JCS_GRAYSCALE, .stored = JCS_GRAYSCALE, .progressive = true},
         grey},
        {"AdobeCmyk", Quadrants(Inverted(kInks), 4), {.input = JCS_CMYK, .stored = JCS_CMYK}, kInkColours},
        {"AdobeYcck", Quadrants(Inverted(kInks), 4), {.input = JCS_CMYK, .stored = JCS_YCCK}, kInkColours},
        {"CmykWithoutAdobeMarker",
         Quadrants(kInks, 4),
         {.input = JCS_CMYK, .stored = JCS_CMYK, .adobeMarker = false},
         kInkColours},
    };
}

TEST(JpegEncodedTest, QuadrantsKeepTheirColours)
{
    for (const ColourCase& c : ColourCases()) {
        SCOPED_TRACE(c.name);
        const auto picture = DecodeJpeg(Encode(kSide, kSide, c.samples, c.encoding));
        ASSERT_EQ(picture->Width(), kSide);
        ASSERT_EQ(picture->Height(), kSide);
        const Image* image = picture->Pixels();
        ASSERT_NE(image, nullptr);
        for (int q = 0; q < 4; ++q) {
            // Every pixel of the quadrant, not only its middle.
            for (int y = 0; y < kSide / 2; ++y)
                for (int x = 0; x < kSide / 2; ++x) {
                    // Quadrant 3 adds 16 to both coordinates, quadrant 2 only to y, which matches
                    // the order used by Quadrants.
                    const uint32_t p = image->At(x + (q % 2) * kSide / 2, y + (q / 2) * kSide / 2);
                    ASSERT_EQ(p >> 24, 0xFFu);
                    for (int shift : {16, 8, 0}) {
                        // The coding is lossy, so a channel may be off by up to 4 even in a flat
                        // area.
                        ASSERT_NEAR(static_cast<int>((p >> shift) & 0xFF),
                                    static_cast<int>((c.expected[q] >> shift) & 0xFF), 4)
                            << "quadrant " << q << " at " << x << "," << y;
                    }
                }
        }
    }
}

std::vector<uint8_t> GreyFile(bool progressive)
{
    return Encode(kSide, kSide, GreyQuadrants(),
                  {.input = JCS_GRAYSCALE, .stored = JCS_GRAYSCALE, .progressive = progressive});
}

// Offset of the first byte after the first start-of-scan header.
size_t FirstScanDataAt(const std::vector<uint8_t>& file)
{
    // The two bytes after the marker hold the header's length, big-endian, counting themselves but
    // not the marker. A one-component header has length 8, so its data starts at i + 10. Without a
    // scan header the result is the file's size.
    for (size_t i = 0; i + 3 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            return i + 2 + (file[i + 2] << 8 | file[i + 3]);
    return file.size();
}

// The start-of-frame header's height and width, big-endian after the precision.
void SetFrameSize(std::vector<uint8_t>& file, int width, int height)
{
    // Looks for FF C0, the baseline frame header. Progressive files use another marker, so callers
    // pass GreyFile(false). After the marker come two length bytes and one of precision, which
    // puts the height at i + 5 and the width at i + 7.
    for (size_t i = 0; i + 8 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = static_cast<uint8_t>(height >> 8);
            file[i + 6] = static_cast<uint8_t>(height);
            file[i + 7] = static_cast<uint8_t>(width >> 8);
            file[i + 8] = static_cast<uint8_t>(width);
            return;
        }
    FAIL() << "no baseline frame header";
}

// Cut anywhere in the compressed data, even just before the end marker, the
// file still loads and the first draw reports the premature end.
TEST(JpegEncodedTest, EveryCutAfterTheHeaderFailsAtFirstDraw)
{
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::vector<uint8_t> file = GreyFile(progressive);
        const size_t dataAt = FirstScanDataAt(file);
        // If no scan header were found, the loop below would run zero times and the test would
        // pass without checking a single cut.
        ASSERT_LT(dataAt, file.size());
        for (size_t length = dataAt; length < file.size(); ++length) {
            const auto picture = DecodeJpeg({file.begin(), file.begin() + length});
            ASSERT_EQ(picture->Width(), kSide) << "cut at " << length;
            // JWRN codes are warnings, after which libjpeg by default carries on and fills in the
            // rest. The test requires the decoder to raise them as errors.
            ASSERT_EQ(ErrorOf<PictureError>([&] { picture->Pixels(); }), JpegErrorText(JWRN_JPEG_EOF))
                << "cut at " << length;
        }
    }
}

// Cut inside the markers, the load itself fails with a JPEG error.
TEST(JpegEncodedTest, EveryCutInTheHeaderFailsAtLoad)
{
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::vector<uint8_t> file = GreyFile(progressive);
        const size_t dataAt = FirstScanDataAt(file);
        for (size_t length = 0; length < dataAt; ++length) {
            const std::string error = ErrorOf<PictureError>([&] { DecodeJpeg({file.begin(), file.begin() + length}); });
            // The code depends on where the cut falls, so only the start of the text is compared.
            // An empty text, meaning no error, fails this check too.
            ASSERT_EQ(error.rfind("JPEG error #", 0), 0u) << "cut at " << length << ": " << error;
        }
    }
}

TEST(JpegEncodedTest, AbsurdSizeIsRefusedAtLoad)
{
    // The cases enclose two limits. A side of 16384 passes and 16385 does not; 16384 x 2048, about
    // 33.6 million pixels, passes and 8192 x 8192, about 67.1 million, does not. Only the header
    // is changed, so the accepted sizes are loaded but never drawn.
    std::vector<uint8_t> file = GreyFile(false);
    SetFrameSize(file, 60000, 60000);
    EXPECT_EQ(ErrorOf<PictureError>([&] { DecodeJpeg(file); }), JpegErrorText(JERR_IMAGE_TOO_BIG));
    SetFrameSize(file, 8192, 8192);
    EXPECT_EQ(ErrorOf<PictureError>([&] { DecodeJpeg(file); }), JpegErrorText(JERR_IMAGE_TOO_BIG));
    // One side too long, however few pixels.
    SetFrameSize(file, 16385, 16);
    EXPECT_EQ(ErrorOf<PictureError>([&] { DecodeJpeg(file); }), JpegErrorText(JERR_IMAGE_TOO_BIG));
    SetFrameSize(file, 16, 16385);
    EXPECT_EQ(ErrorOf<PictureError>([&] { DecodeJpeg(file); }), JpegErrorText(JERR_IMAGE_TOO_BIG));
    // Large but sane sizes still load.
    SetFrameSize(file, 4096, 4096);
    EXPECT_EQ(DecodeJpeg(file)->Width(), 4096);
    SetFrameSize(file, 16384, 2048);
    EXPECT_EQ(DecodeJpeg(file)->Width(), 16384);
}

TEST(JpegEncodedTest, ZeroHeightIsRefusedAtLoad)
{
    std::vector<uint8_t> file = GreyFile(false);
    // The format lets a height of 0 be supplied later by another marker. libjpeg does not support
    // that and reports an empty image.
    SetFrameSize(file, kSide, 0);
    EXPECT_EQ(ErrorOf<PictureError>([&] { DecodeJpeg(file); }), JpegErrorText(JERR_EMPTY_IMAGE));
}

TEST(JpegEncodedTest, DamagedScanDataFailsAtFirstDraw)
{
    std::vector<uint8_t> file = GreyFile(false);
    const size_t dataAt = FirstScanDataAt(file);
    // A restart marker where none is due cuts the scan short.
    file[dataAt + 4] = 0xFF;
    // FF D3 is a restart marker, and Encode sets no restart interval, so none is expected anywhere
    // in the scan.
    file[dataAt + 5] = 0xD3;
    const auto picture = DecodeJpeg(file);
    const std::string error = ErrorOf<PictureError>([&] { picture->Pixels(); });
    EXPECT_TRUE(error == JpegErrorText(JWRN_HIT_MARKER) || error == JpegErrorText(JWRN_MUST_RESYNC)) << error;
    // A second draw must repeat the first one's error instead of handing out a partly decoded
    // picture.
    EXPECT_EQ(ErrorOf<PictureError>([&] { picture->Pixels(); }), error);
}

// A progressive file whose AC scan comes again and again: harmless a few
// times, refused before thousands of passes over the picture.
std::vector<uint8_t> RepeatedScanFile(int repeats)
{
    Encoding e{.input = JCS_GRAYSCALE, .stored = JCS_GRAYSCALE};
    // The fields are component count, component indexes, first and last coefficient, then two bit
    // positions. The first scan holds the DC value and the second all 63 AC values at full
    // precision, so a repeat writes the same coefficients again.
    e.scans = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    const std::vector<uint8_t> file = Encode(kSide, kSide, GreyQuadrants(), e);
    size_t lastScan = 0;
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            lastScan = i;
    // The copied piece runs from the last start-of-scan marker to just before the two-byte end
    // marker. It needs no Huffman table of its own, since the one defined ahead of that scan stays
    // in force.
    const std::vector<uint8_t> scan(file.begin() + lastScan, file.end() - 2);
    std::vector<uint8_t> out(file.begin(), file.end() - 2);
    for (int i = 0; i < repeats; ++i)
        out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

TEST(JpegEncodedTest, RepeatedScansDecodeUntilThereAreFarTooMany)
{
    const auto fine = DecodeJpeg(RepeatedScanFile(20));
    const Image* image = fine->Pixels();
    ASSERT_NE(image, nullptr);
    // The point (4, 4) lies in the top left quadrant, whose grey is 30, so twenty extra scans have
    // not altered the picture.
    EXPECT_NEAR(static_cast<int>(image->At(4, 4) & 0xFF), 30, 4);

    const auto flood = DecodeJpeg(RepeatedScanFile(1200));
    EXPECT_EQ(ErrorOf<PictureError>([&] { flood->Pixels(); }), JpegErrorText(JERR_BAD_PROGRESSION));
}

// Random damage anywhere: every outcome is a picture of the header's size or
// a JPEG error, never a crash (run under a sanitizer to see the difference).
TEST(JpegEncodedTest, RandomDamageGivesPictureOrJpegError)
{
    // The fixed seed makes every run damage the same bytes, so a failure can be reproduced.
    std::mt19937 random(20240521);
    const std::vector<std::vector<uint8_t>> originals = {
        Encode(kSide, kSide, RgbQuadrants(), {}),
        Encode(kSide, kSide, RgbQuadrants(), {.progressive = true}),
        Encode(kSide, kSide, RgbQuadrants(), {.arithmetic = true}),
        Encode(kSide, kSide, Quadrants(Inverted(kInks), 4), {.input = JCS_CMYK, .stored = JCS_YCCK}),
    };
    for (const auto& original : originals) {
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> file = original;
            // One to four bytes are overwritten. A position may come up twice and a new byte may
            // equal the old one, so some rounds can leave the file intact.
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; ++i)
                file[random() % file.size()] = static_cast<uint8_t>(random());
            std::unique_ptr<Picture> picture;
            std::string error = ErrorOf<PictureError>([&] { picture = DecodeJpeg(file); });
            // The picture stays null when the load throws, and the error is then already set.
            // Otherwise the draw supplies the error, if there is one.
            if (picture) {
                error = ErrorOf<PictureError>([&] {
                    const Image* image = picture->Pixels();
                    // The damage may have hit the size in the header, so the pixels are compared
                    // with the size the picture itself reports, not with kSide.
                    ASSERT_EQ(image->width, picture->Width());
                    ASSERT_EQ(image->pixels.size(), static_cast<size_t>(image->width) * image->height);
                });
            }
            if (!error.empty()) {
                ASSERT_EQ(error.rfind("JPEG error #", 0), 0u) << error;
            }
        }
    }
}

}  // namespace
