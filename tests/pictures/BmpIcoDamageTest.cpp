// Cut short and scrambled copies of every sample bitmap and icon: each either
// loads as a consistent picture or gives its kind's error, never anything else.

#include <gtest/gtest.h>

#include <random>

#include "support/PictureTestFiles.h"
#include "pictures/Decoders.h"

using namespace pictures;
using picture_tests::ReadTestFile;

namespace {

using Decoder = std::unique_ptr<Picture> (*)(const std::vector<uint8_t>&);

// Returns the error message, or "" when the bytes loaded.
std::string Outcome(Decoder decode, const std::vector<uint8_t>& bytes)
{
    // PictureError is the one exception turned into a message. Another type, such as a failed
    // allocation or a library error, leaves this function and fails the test.
    try {
        std::unique_ptr<Picture> picture = decode(bytes);
        const Image* image = picture->Pixels();
        if (image == nullptr)
            return "no pixels";
        // The buffer must match the image's own size, and the picture must report that same size.
        // The texts returned here differ from the decoders' errors, so callers count them as
        // failures.
        if (image->pixels.size() != static_cast<size_t>(image->width) * image->height ||
            image->width != picture->Width() || image->height != picture->Height())
            return "inconsistent picture";
        return "";
    } catch (const PictureError& e) {
        return e.what();
    }
}

void CheckDamagedCopies(Decoder decode, const std::string& file, const std::string& error)
{
    const std::vector<uint8_t> original = ReadTestFile(file);
    // The fixed seed makes a failing round repeat with the same bytes on the next run.
    std::mt19937 random(12345);

    // The step grows with the length: lengths 0 to 8 are tried one by one, but after 800 comes
    // 901. This tests the headers closely and keeps large files quick.
    for (size_t length = 0; length < original.size(); length += 1 + length / 8) {
        const std::vector<uint8_t> cut(original.begin(), original.begin() + length);
        const std::string outcome = Outcome(decode, cut);
        // Loading is also accepted, because a cut may remove just padding or unused data.
        EXPECT_TRUE(outcome.empty() || outcome == error || outcome == "Stream read error")
            << file << " cut to " << length << ": " << outcome;
    }
    // Headers, colour tables and directories sit in the first bytes.
    const size_t front = std::min<size_t>(original.size(), 128);
    // One changed byte may fall anywhere in the file, the other two within the first 128. The
    // length stays the same, so the stream error is not accepted here.
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> scrambled = original;
        for (int i = 0; i < 3; ++i)
            scrambled[random() % (i == 0 ? original.size() : front)] = static_cast<uint8_t>(random());
        const std::string outcome = Outcome(decode, scrambled);
        EXPECT_TRUE(outcome.empty() || outcome == error) << file << " round " << round << ": " << outcome;
    }
}

TEST(BmpIcoDamageTest, Bitmaps)
{
    // The samples cover different bit depths, both run-length kinds, top-down rows and several
    // headers, so the damage reaches different decoder branches.
    for (const char* file :
         {"bmp/good/pal1.bmp", "bmp/good/pal4.bmp", "bmp/good/pal4rle.bmp", "bmp/good/pal8.bmp", "bmp/good/pal8os2.bmp",
          "bmp/good/pal8rle.bmp", "bmp/good/pal8topdown.bmp", "bmp/good/pal8v5.bmp", "bmp/good/rgb16-565.bmp",
          "bmp/good/rgb24.bmp", "bmp/good/rgb32bf.bmp"})
        CheckDamagedCopies(&DecodeBmp, file, "Bitmap image is not valid");
}

TEST(BmpIcoDamageTest, Icons)
{
    // Icons run through the same damage with their own decoder and error text.
    for (const char* file : {"ico/black_and_white.ico", "ico/hopper.ico", "ico/python.ico", "ico/hopper_draw.ico"})
        CheckDamagedCopies(&DecodeIco, file, "Icon image is not valid");
}

}  // namespace
