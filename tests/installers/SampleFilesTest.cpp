// Files made by other tools: an installer built by another toolchain, and
// multi-bitmaps from the handhelds' own OPL tools.

#include <gtest/gtest.h>

#include "InstallerTestFiles.h"
#include "installers/Bitmaps.h"
#include "installers/Installer.h"
#include "installers/Sibo.h"

using namespace installers;
using installer_tests::Over;
using installer_tests::RefusalOf;
using installer_tests::SampleFile;

namespace {

// Reads real sample files from disk and compares what the readers report with known facts.
// Installers and multi-bitmaps differ in how they treat damage: a broken installer still returns
// its facts and lists what is wrong in its problems, while a broken multi-bitmap is refused as a
// whole. Bitmap tests pass their results through ExpectFacts and then look at single pixels.
TEST(SampleFilesTest, InstallerFactsOfHello)
{
    const std::vector<uint8_t> bytes = SampleFile("hello.sis");
    const Installer installer = ReadInstaller(Over(bytes));
    EXPECT_EQ(installer.uid, 0x10004A21u);
    EXPECT_EQ(installer.languages, (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(LanguageShortCode(installer.languages[0]), "EN");
    EXPECT_EQ(LanguageShortCode(installer.languages[1]), "GE");
    // An ASSERT, since the next lines index the vector and must not run if it is shorter.
    ASSERT_EQ(installer.names.size(), 2u);
    EXPECT_EQ(installer.names[0].bytes, "Hello Pocket");
    EXPECT_EQ(installer.names[1].bytes, "Hallo Tasche");
    EXPECT_EQ(installer.versionMajor, 3);
    EXPECT_EQ(installer.versionMinor, 7);
    // The minor version is padded to two digits, so 3 and 7 give 3.07, not 3.7.
    EXPECT_EQ(VersionText(installer), "3.07");
    EXPECT_EQ(installer.target, Target::Epoc32);
    EXPECT_FALSE(installer.release6);
    ASSERT_EQ(installer.files.size(), 1u);
    const FileRecord& app = installer.files[0];
    EXPECT_TRUE(app.Is(FileKind::File));
    EXPECT_FALSE(app.perLanguage);
    EXPECT_EQ(app.source.bytes, "Welcome.app");
    EXPECT_EQ(app.destination.bytes, "!:\\System\\Apps\\Hello\\Hello.app");
    // The installer has two languages, but a file that is not per language carries a single block
    // of data.
    ASSERT_EQ(app.data.size(), 1u);
    EXPECT_EQ(app.data[0].length, 5556u);
    // The file's data ends exactly where the installer does. The sum is made in 64 bits so that a
    // large offset cannot wrap around and match by chance.
    EXPECT_EQ(uint64_t{app.data[0].offset} + app.data[0].length, bytes.size());
    EXPECT_FALSE(installer.aif);
    // Both checksums match: the reader's CRC is the handhelds' own.
    EXPECT_TRUE(installer.problems.empty()) << installer.problems.front();
}

TEST(SampleFilesTest, InstallerOneChangedByteIsAChecksumProblem)
{
    std::vector<uint8_t> bytes = SampleFile("hello.sis");
    // The app's 5556 bytes are the last in the installer, so the byte 100 from the end lies in its
    // contents. The header stays intact, which is why one problem is expected and the name still
    // reads correctly.
    bytes[bytes.size() - 100] ^= 0x01;
    const Installer installer = ReadInstaller(Over(bytes));
    ASSERT_EQ(installer.problems.size(), 1u);
    // rfind with position 0 tests for a prefix. The stored checksum is pinned, the computed one
    // after it is not.
    EXPECT_EQ(installer.problems[0].rfind("checksum 0xabf7 does not match the contents (0x", 0), 0u)
        << installer.problems[0];
    EXPECT_EQ(installer.names[0].bytes, "Hello Pocket");
}

TEST(SampleFilesTest, InstallerCutShortKeepsItsFactsAndSaysSo)
{
    std::vector<uint8_t> bytes = SampleFile("hello.sis");
    // Half the bytes still hold the header and names, but not the whole of the app's data.
    bytes.resize(bytes.size() / 2);
    const Installer installer = ReadInstaller(Over(bytes));
    EXPECT_EQ(VersionText(installer), "3.07");
    ASSERT_EQ(installer.problems.size(), 2u);
    // Problems come in a fixed order, and files are numbered from 1 in the message although the
    // vector counts from 0.
    EXPECT_EQ(installer.problems[0], "file 1's data runs past the end of the installer");
    EXPECT_NE(installer.problems[1].find("checksum"), std::string::npos);
}

// What a decoded bitmap should report, in the order the braced lists below rely on.
struct BitmapFact {
    int width;
    int height;
    int bits;
    bool colour;
    BitmapCompression compression;
};

// A failed ASSERT leaves this function but not the calling test, which goes on to its next line.
void ExpectFacts(const std::vector<Bitmap>& bitmaps, const std::vector<BitmapFact>& facts)
{
    ASSERT_EQ(bitmaps.size(), facts.size());
    for (size_t i = 0; i < facts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bitmaps[i].image.width, facts[i].width);
        EXPECT_EQ(bitmaps[i].image.height, facts[i].height);
        // The width is widened before the multiplication, so the product is computed as size_t.
        // The image holds one entry per pixel whatever the bits per pixel were in the file.
        EXPECT_EQ(bitmaps[i].image.pixels.size(), static_cast<size_t>(facts[i].width) * facts[i].height);
        EXPECT_EQ(bitmaps[i].bitsPerPixel, facts[i].bits);
        EXPECT_EQ(bitmaps[i].colour, facts[i].colour);
        EXPECT_EQ(bitmaps[i].compression, facts[i].compression);
    }
}

TEST(SampleFilesTest, BitmapsDemoIconColourIconsWithMasks)
{
    const std::vector<uint8_t> bytes = SampleFile("DemoIcon.mbm");
    const std::vector<Bitmap> bitmaps = ReadMultiBitmap(Over(bytes));
    // Pictures and masks alternate: bitmap 1 is the mask of bitmap 0, with the same size but one
    // bit a pixel.
    ExpectFacts(bitmaps, {{64, 50, 8, true, BitmapCompression::Rle8},
                          {64, 50, 1, false, BitmapCompression::Rle8},
                          {25, 20, 8, true, BitmapCompression::Rle8},
                          {25, 20, 1, false, BitmapCompression::None}});
    const pictures::Image& icon = bitmaps[0].image;
    EXPECT_EQ(icon.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(icon.At(26, 4), 0xFF000000u);
    // The cube's channels are multiples of 0x33, so 0x66, 0x99 and 0xCC are steps 2, 3 and 4.
    EXPECT_EQ(icon.At(27, 4), 0xFF6699CCu);   // palette entry of the 6x6x6 cube
    EXPECT_EQ(icon.At(26, 10), 0xFFBBBBBBu);  // one of the extra greys
    // Where the mask is white the icon is transparent, where black opaque.
    const pictures::Image masked = ApplyMask(icon, bitmaps[1].image);
    EXPECT_EQ(masked.At(0, 0) >> 24, 0x00u);
    EXPECT_EQ(masked.At(27, 12), 0xFFBBBBBBu);
    // The run-length mask and the run-length picture agree on the outline.
    size_t shown = 0;
    // Counts the opaque pixels out of 64 x 50 = 3200. The bounds below accept 601 to 1699, so a
    // mask that hides or shows the whole icon fails, as does one applied the wrong way round if it
    // leaves more than that visible.
    for (uint32_t pixel : masked.pixels)
        shown += (pixel >> 24) == 0xFF;
    EXPECT_GT(shown, 600u);
    EXPECT_LT(shown, 64u * 50u - 1500u);
}

TEST(SampleFilesTest, BitmapsSkeletonGreyIcons)
{
    const std::vector<uint8_t> bytes = SampleFile("SKELOPL.MBM");
    const std::vector<Bitmap> bitmaps = ReadMultiBitmap(Over(bytes));
    // 41 pixels of two bits take 82 bits, which is not a whole number of bytes, so the last two
    // bitmaps also check that row padding is not taken for pixels.
    ExpectFacts(bitmaps, {{24, 24, 2, false, BitmapCompression::None},
                          {24, 24, 2, false, BitmapCompression::None},
                          {32, 32, 2, false, BitmapCompression::None},
                          {32, 32, 2, false, BitmapCompression::None},
                          {41, 43, 2, false, BitmapCompression::Rle8},
                          {41, 43, 2, false, BitmapCompression::Rle8}});
    // Two bits of grey: four levels, nothing else.
    for (const Bitmap& bitmap : bitmaps)
        for (uint32_t pixel : bitmap.image.pixels)
            EXPECT_TRUE(pixel == 0xFF000000u || pixel == 0xFF555555u || pixel == 0xFFAAAAAAu || pixel == 0xFFFFFFFFu);
}

TEST(SampleFilesTest, BitmapsMinesOneGreyBitmap)
{
    const std::vector<uint8_t> bytes = SampleFile("mines.mbm");
    ExpectFacts(ReadMultiBitmap(Over(bytes)), {{72, 48, 2, false, BitmapCompression::None}});
}

TEST(SampleFilesTest, BitmapsCutShortIsRefused)
{
    std::vector<uint8_t> bytes = SampleFile("DemoIcon.mbm");
    // Losing 30 bytes at the end is enough to damage the list of bitmaps, and nothing is returned
    // for the pictures before it.
    bytes.resize(bytes.size() - 30);
    EXPECT_EQ(RefusalOf([&] { ReadMultiBitmap(Over(bytes)); }), "bitmap list runs past the end of the file");
}

// A file named as a picture that is a line of text.
TEST(SampleFilesTest, SiboTextNamedAsPictureIsNotOne)
{
    const std::vector<uint8_t> bytes = SampleFile("TEST.PIC");
    // The two LooksLike checks answer false on foreign data without throwing, while ReadPic throws
    // its reason.
    EXPECT_FALSE(LooksLikePic(Over(bytes)));
    EXPECT_EQ(RefusalOf([&] { ReadPic(Over(bytes)); }), "not a SIBO picture");
    EXPECT_FALSE(LooksLikeSiboProgram(Over(bytes)));
}

}  // namespace
