// Files that ask for far more than any screenshot: a header claiming a huge
// picture, a file of hundreds of megabytes, a pipe instead of a file. Each
// is refused with its kind's error, at once and without the memory it asks
// for; right at the limits a picture still loads.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include <jpeglib.h>
#include <jerror.h>

#include "base/ShellError.h"
#include "support/HostPicture.h"
#include "support/MetafileBuilders.h"
#include "support/PictureTestFiles.h"
#include "pictures/Decoders.h"
#include "pictures/metafile/MetafileParsing.h"
#include "pictures/PictureLimits.h"
#include "support/BytesRead.h"
#include "support/TempDisc.h"

using namespace pictures;
using picture_tests::BmpFile;
using picture_tests::Dib;
using picture_tests::EmfBuilder;
using picture_tests::IconFile;
using picture_tests::IconImage;
using picture_tests::WmfBuilder;

namespace {

using Decoder = std::unique_ptr<Picture> (*)(const std::vector<uint8_t>&);

// libjpeg's own "insufficient memory": a JPEG file too big to hold.
const std::string kJpegOutOfMemory = "JPEG error #" + std::to_string(JERR_OUT_OF_MEMORY);

// "" when the bytes load (with pixels of the claimed size), else the error.
std::string Outcome(Decoder decode, const std::vector<uint8_t>& bytes, int* width = nullptr)
{
    try {
        std::unique_ptr<Picture> picture = decode(bytes);
        if (const Image* image = picture->Pixels())
            if (image->pixels.size() != static_cast<size_t>(picture->Width()) * picture->Height())
                return "pixels do not match the size";
        if (width)
            *width = picture->Width();
        return "";
    } catch (const PictureError& e) {
        return e.what();
    }
}

// Files go through LoadPicture from a disc of the test's own.
class PictureLimitsTest : public testing::Test {
protected:
    std::string Load(const std::string& name)
    {
        try {
            picture_tests::LoadPicture("\\images\\" + name, disc_.Root() / name);
        } catch (const PictureError& e) {
            return e.what();
        } catch (const base::CannotOpenFile& e) {
            return e.what();
        }
        return "";
    }

    // The same, for a file that must be refused before its contents are
    // read (a few kilobytes of the system's own reading are allowed).
    std::string LoadUnread(const std::string& name)
    {
        std::string outcome;
        const uint64_t read = test_support::BytesReadBy([&] { outcome = Load(name); });
        EXPECT_LT(read, 64u * 1024) << name << " was read";
        return outcome;
    }

    TempDisc disc_;
};

struct SizeCase {
    int32_t width;
    int32_t height;
    bool accepted;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.width << " x " << c.height;
}

const SizeCase kSizes[] = {
    {16384, 1, true},                         // the widest
    {16385, 1, false},    {1, 16385, false},  // the tallest, plus one
    {5792, 5792, true},                       // square, just under 2^25 pixels
    {5793, 5793, false},                      // just over
    {16384, 2048, true},                      // exactly 2^25 pixels
    {16384, 2049, false}, {2147483647, 1, false},
};

// Run-length data needs no bytes for the pixels it claims: an end-of-bitmap
// code alone makes a picture of any size.
TEST_F(PictureLimitsTest, BitmapSize)
{
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(testing::PrintToString(c));
        Dib dib;
        dib.width = c.width;
        dib.height = c.height;
        dib.compression = 1;
        dib.palette = {0xFFFFFF};
        dib.bits = {0x00, 0x01};
        EXPECT_EQ(Outcome(DecodeBmp, BmpFile(dib)), c.accepted ? "" : "Bitmap image is not valid");
    }
}

// A one-bit icon image, with or without the pixels of its bitmap and mask.
std::vector<uint8_t> OneBitIcon(int32_t width, int32_t height, bool withPixels)
{
    const size_t rows = withPixels ? static_cast<size_t>((width + 31) / 32 * 4) * height : 0;
    return IconImage(width, height, 1, {0x000000, 0xFFFFFF}, std::vector<uint8_t>(rows, 0),
                     std::vector<uint8_t>(rows, 0));
}

TEST_F(PictureLimitsTest, IconSize)
{
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(testing::PrintToString(c));
        if (c.height > 1 << 29)
            continue;  // the doubled height does not fit the header
        const std::vector<uint8_t> claimed = OneBitIcon(c.width, c.height, c.accepted);
        int width = 0;
        if (c.accepted) {
            EXPECT_EQ(Outcome(DecodeIco, IconFile({claimed}), &width), "");
            EXPECT_EQ(width, c.width);
            continue;
        }
        EXPECT_EQ(Outcome(DecodeIco, IconFile({claimed})), "Icon image is not valid");
        // Beside a proper image the oversized one is passed over.
        EXPECT_EQ(Outcome(DecodeIco, IconFile({claimed, OneBitIcon(2, 2, true)}), &width), "");
        EXPECT_EQ(width, 2);
    }
}

// Without a placeable header a metafile is as big as the window it sets.
TEST_F(PictureLimitsTest, WindowsMetafileSize)
{
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(testing::PrintToString(c));
        if (c.width > 32767 || c.height > 32767)
            continue;                                                                            // 16-bit extents
        const std::vector<uint8_t> file = WmfBuilder().Add(0x020C, {c.height, c.width}).File();  // SetWindowExt
        int width = 0;
        EXPECT_EQ(Outcome(DecodeMetafile, file, &width), c.accepted ? "" : "Metafile is not valid");
        if (c.accepted) {
            EXPECT_EQ(width, c.width);
        }
    }
}

// An enhanced metafile's frame is in hundredths of a millimetre, shown at 96
// dots to the inch.
TEST_F(PictureLimitsTest, EnhancedMetafileSize)
{
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(testing::PrintToString(c));
        const auto hundredthsMm = [](int64_t pixels) {
            return static_cast<int32_t>(std::min<int64_t>(pixels * 2540 / 96 + 1, INT32_MAX));
        };
        EmfBuilder emf;
        emf.frame[2] = hundredthsMm(c.width);
        emf.frame[3] = hundredthsMm(c.height);
        int width = 0;
        EXPECT_EQ(Outcome(DecodeMetafile, emf.File(), &width), c.accepted ? "" : "Metafile is not valid");
        if (c.accepted) {
            EXPECT_EQ(width, c.width);
        }
    }
}

TEST_F(PictureLimitsTest, PlaceableMetafileBoxBeyondTheLimit)
{
    // 20000 units at 96 to the inch: 20000 pixels wide.
    EXPECT_EQ(Outcome(DecodeMetafile, WmfBuilder().PlaceableFile(0, 0, 20000, 10, 96)), "Metafile is not valid");
    EXPECT_EQ(Outcome(DecodeMetafile, WmfBuilder().PlaceableFile(-20000, 0, 20000, 10, 1440)), "");
    EXPECT_EQ(Outcome(DecodeMetafile, WmfBuilder().PlaceableFile(10, 10, -32768, 32767, 1)), "Metafile is not valid");
}

TEST_F(PictureLimitsTest, InvertedEnhancedFrameBeyondTheLimit)
{
    EmfBuilder emf;
    emf.frame[0] = 2000000000;
    emf.frame[2] = -2000000000;
    EXPECT_EQ(Outcome(DecodeMetafile, emf.File()), "Metafile is not valid");
}

// Metafiles that ask for much through their records: millions of them, a
// great many points, or bitmaps that together claim more pixels than one
// picture may have. Right at each budget the file loads.
std::vector<uint8_t> WmfOfSaveDcs(size_t count)
{
    WmfBuilder wmf;
    wmf.Add(0x020C, {100, 100});  // SetWindowExt
    for (size_t i = 1; i < count; ++i)
        wmf.Add(0x001E, {});  // SaveDC
    return wmf.File();
}

TEST_F(PictureLimitsTest, MetafileRecordBudget)
{
    EXPECT_EQ(Outcome(DecodeMetafile, WmfOfSaveDcs(metafile::MetafileBudget::kMaxRecords)), "");
    EXPECT_EQ(Outcome(DecodeMetafile, WmfOfSaveDcs(metafile::MetafileBudget::kMaxRecords + 1)),
              "Metafile is not valid");
}

// Polyline16 records of `perRecord` points each.
std::vector<uint8_t> EmfOfPoints(uint32_t records, uint32_t perRecord)
{
    EmfBuilder emf;
    std::vector<uint32_t> body(4 + 1 + perRecord, 0);  // bounds, count, points of two 16-bit values
    body[4] = perRecord;
    for (uint32_t i = 0; i < records; ++i)
        emf.Add(87, body);
    return emf.File();
}

TEST_F(PictureLimitsTest, MetafilePointBudget)
{
    constexpr uint32_t kHalf = metafile::MetafileBudget::kMaxPoints / 2;
    EXPECT_EQ(Outcome(DecodeMetafile, EmfOfPoints(2, kHalf)), "");
    EXPECT_EQ(Outcome(DecodeMetafile, EmfOfPoints(3, kHalf)), "Metafile is not valid");
    EXPECT_EQ(Outcome(DecodeMetafile, EmfOfPoints(1, kHalf * 2 + 1)), "Metafile is not valid");
}

// Pattern brushes whose run-length bitmaps claim 4096 x 4096 pixels each in a
// few bytes: the whole file may decode as many pixels as one picture.
std::vector<uint8_t> WmfOfPatterns(int count)
{
    Dib dib;
    dib.width = 4096;
    dib.height = 4096;
    dib.compression = 1;
    dib.colorsUsed = 1;
    dib.palette = {0xFFFFFF};
    dib.bits = {0x00, 0x01};
    std::vector<uint8_t> brush = {0, 0, 0, 0};  // style, usage: colour table of RGB values
    const std::vector<uint8_t> packed = dib.Bytes();
    brush.insert(brush.end(), packed.begin(), packed.end());
    WmfBuilder wmf;
    wmf.Add(0x020C, {100, 100});
    for (int i = 0; i < count; ++i)
        wmf.AddBytes(0x0142, brush);  // DibCreatePatternBrush
    return wmf.File();
}

TEST_F(PictureLimitsTest, MetafileBitmapPixelBudget)
{
    static_assert(metafile::MetafileBudget::kMaxBitmapPixels == 2 * 4096 * 4096);
    EXPECT_EQ(Outcome(DecodeMetafile, WmfOfPatterns(2)), "");
    EXPECT_EQ(Outcome(DecodeMetafile, WmfOfPatterns(3)), "Metafile is not valid");
}

// A file beyond the size limit is not read at all: its kind's error comes
// from its size alone (a sparse file claims the size without taking the disk).
TEST_F(PictureLimitsTest, OversizedFilesGiveTheirKindsError)
{
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"big.bmp", "Bitmap image is not valid"}, {"big.ICO", "Icon image is not valid"},
        {"big.wmf", "Metafile is not valid"},     {"big.emf", "Metafile is not valid"},
        {"big.jpg", kJpegOutOfMemory.c_str()},
    };
    for (const auto& c : cases) {
        TempDisc::MakeSparseAt(disc_.Root() / c.name, kMaxPictureFileBytes + 1);
        EXPECT_EQ(LoadUnread(c.name), c.error) << c.name;
        TempDisc::MakeSparseAt(disc_.Root() / c.name, 3ull * 1024 * 1024 * 1024);
        EXPECT_EQ(LoadUnread(c.name), c.error) << c.name;
    }
}

// At the limit the file is read, and the decoder judges its bytes (zeros
// here, so a damaged bitmap rather than an oversized one).
TEST_F(PictureLimitsTest, AFileAtTheLimitIsRead)
{
    std::vector<uint8_t> bytes = BmpFile(Dib{});
    TempDisc::WriteAt(disc_.Root() / "edge.bmp", std::string(bytes.begin(), bytes.begin() + 6));
    std::filesystem::resize_file(disc_.Root() / "edge.bmp", kMaxPictureFileBytes);
    std::string outcome;
    EXPECT_GE(test_support::BytesReadBy([&] { outcome = Load("edge.bmp"); }), kMaxPictureFileBytes);
    EXPECT_EQ(outcome, "Bitmap image is not valid");
}

// A named pipe would never deliver an end of file: it is not a file the
// picture can come from.
TEST_F(PictureLimitsTest, ANamedPipeCannotBeOpened)
{
    TempDisc::MakeFifoAt(disc_.Root() / "pipe.jpg");
    EXPECT_EQ(LoadUnread("pipe.jpg"), "Cannot open file \\images\\pipe.jpg");
}

}  // namespace
