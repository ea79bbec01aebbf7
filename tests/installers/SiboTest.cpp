// SIBO pictures and programs built byte by byte, and ones that lie.

#include <gtest/gtest.h>

#include "InstallerTestFiles.h"
#include "installers/Sibo.h"
#include "support/InstallerFiles.h"

using namespace installers;
using installer_files::Bytes;
using installer_files::PlanePlan;
using installer_tests::Over;
using installer_tests::RefusalOf;

namespace {

// A plane of `width` x `height` whose pixel (x, y) is set where `set` says.
template <typename Set>
PlanePlan Plane(int width, int height, Set set)
{
    // The bits are stored row by row from the top, one entry of 0 or 1 per pixel, so pixel (x, y)
    // is at y * width + x. The comparisons with decoded planes depend on this order.
    PlanePlan plane{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane.bits.push_back(set(x, y) ? 1 : 0);
    return plane;
}

TEST(SiboTest, PicPlanesReadBackBitForBit)
{
    // 19 and 3 pixels do not fill whole bytes, so the unused bits at the end of a row must be
    // dropped for the planes to match. In row 0 the diagonal sets x = 0, 5, 10 and 15, which gives
    // the black and white pixels checked below.
    const PlanePlan diagonal = Plane(19, 5, [](int x, int y) { return x % 5 == y; });
    const PlanePlan border = Plane(3, 2, [](int x, int) { return x != 1; });
    const Bytes file = installer_files::PicFile({diagonal, border});
    ASSERT_TRUE(LooksLikePic(Over(file)));
    const Pic pic = ReadPic(Over(file));
    ASSERT_EQ(pic.planes.size(), 2u);
    EXPECT_EQ(pic.planes[0].width, 19);
    EXPECT_EQ(pic.planes[0].height, 5);
    EXPECT_EQ(pic.planes[0].bits, diagonal.bits);
    EXPECT_EQ(pic.planes[1].bits, border.bits);
    // Planes of different sizes: the first alone, black on white.
    const pictures::Image image = PicToImage(pic);
    EXPECT_EQ(image.width, 19);
    EXPECT_EQ(image.At(0, 0), 0xFF000000u);
    EXPECT_EQ(image.At(1, 0), 0xFFFFFFFFu);
}

TEST(SiboTest, PicBlackAndGreyPlanesMakeGreyLevels)
{
    // Black is set at (0, 0) alone, grey in the whole left column, so the two planes overlap in
    // one pixel.
    const PlanePlan black = Plane(2, 2, [](int x, int y) { return x == 0 && y == 0; });
    const PlanePlan grey = Plane(2, 2, [](int x, int) { return x == 0; });
    const pictures::Image image = PicToImage(ReadPic(Over(installer_files::PicFile({black, grey}))));
    // Read row by row: (0, 0) is in both planes and black wins, (0, 1) is grey alone and becomes
    // 0x808080, and the right column is in neither and stays white.
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFFFFFFFF}));
}

TEST(SiboTest, PicNoPlanesIsAnEmptyPicture)
{
    // A picture file with a plane count of zero is valid and converts to an image without pixels,
    // not to a refusal.
    const Pic pic = ReadPic(Over(installer_files::PicFile({})));
    EXPECT_TRUE(pic.planes.empty());
    EXPECT_TRUE(PicToImage(pic).pixels.empty());
}

// One way to spoil a good picture and the refusal it must cause. The damage is a plain function
// pointer, so the lambdas in the table cannot capture anything.
struct PicDamage {
    const char* name;
    void (*damage)(Bytes&);
    const char* refusal;
};

void PrintTo(const PicDamage& c, std::ostream* out)
{
    *out << c.name;
}

// The edits hit fixed places: the plane count at 6, the first plane's width at 10, its height at
// 12 and the position of its pixels at 16. 200 planes pass the limit of 256 and are caught by the
// file's size instead. The pixel position 0xFFFFFF00 is close to the 32-bit limit, so a bounds
// check that adds to it in 32 bits could wrap.
const PicDamage kPicDamage[] = {
    {"empty", [](Bytes& b) { b.clear(); }, "not a SIBO picture"},
    {"header only", [](Bytes& b) { b.resize(6); }, "picture header runs past the end of the file"},
    {"sixty thousand planes", [](Bytes& b) { installer_files::Set16(b, 6, 60000); },
     "claims 60000 bitmaps (at most 256)"},
    {"two hundred planes in a small file", [](Bytes& b) { installer_files::Set16(b, 6, 200); },
     "bitmap list runs past the end of the file"},
    {"pixels past the end", [](Bytes& b) { installer_files::Set32(b, 16, 0xFFFFFF00); },
     "picture bitmap runs past the end of the file"},
    {"taller than its pixels", [](Bytes& b) { installer_files::Set16(b, 12, 4000); },
     "picture bitmap runs past the end of the file"},
    {"too wide", [](Bytes& b) { installer_files::Set16(b, 10, 60000); }, "picture bitmap is too big"},
};

TEST(SiboTest, DamagedPicIsRefusedWithItsReason)
{
    for (const PicDamage& c : kPicDamage) {
        SCOPED_TRACE(testing::PrintToString(c));
        // The file is built afresh for each case, so damages do not add up.
        Bytes file = installer_files::PicFile({Plane(24, 24, [](int x, int y) { return (x + y) % 3 == 0; })});
        // Shows that the undamaged file reads, so the refusal below comes from the damage alone.
        ASSERT_EQ(RefusalOf([&] { ReadPic(Over(file)); }), "");
        c.damage(file);
        EXPECT_EQ(RefusalOf([&] { ReadPic(Over(file)); }), c.refusal);
    }
}

// The left half is black, which is why the program test expects a black pixel at (0, 0).
Bytes Icon()
{
    return installer_files::PicFile({Plane(24, 24, [](int x, int) { return x < 12; })});
}

TEST(SiboTest, ProgramOplApplicationWithNameAndIcon)
{
    const Bytes file = installer_files::OplApplication("M:\\OPL\\MINES.OPL", "Mines.MIN", Icon());
    ASSERT_TRUE(LooksLikeSiboProgram(Over(file)));
    const SiboProgram program = ReadSiboProgram(Over(file));
    EXPECT_EQ(program.kind, SiboKind::OplApplication);
    // The name is given without what follows the dot, while the source name keeps its full path.
    EXPECT_EQ(program.name, "Mines");
    EXPECT_EQ(program.sourceName, "M:\\OPL\\MINES.OPL");
    ASSERT_TRUE(program.icon);
    ASSERT_EQ(program.icon->planes.size(), 1u);
    EXPECT_EQ(PicToImage(*program.icon).At(0, 0), 0xFF000000u);
}

TEST(SiboTest, ProgramEightBitNameKeptAsWritten)
{
    const SiboProgram program =
        ReadSiboProgram(Over(installer_files::OplApplication("A.OPL", "\xD1\xE0\xEF\xE5\xF0", Icon())));
    // The reader does not convert the name: these bytes above 0x7F come back unchanged, and
    // choosing a code page is left to the caller.
    EXPECT_EQ(program.name, "\xD1\xE0\xEF\xE5\xF0");
}

TEST(SiboTest, ProgramIconWithoutInformationNamedAfterItsSource)
{
    const SiboProgram program =
        ReadSiboProgram(Over(installer_files::OplApplication("M:\\OPL\\TETRIS.OPL", "", Icon())));
    EXPECT_EQ(program.kind, SiboKind::OplApplication);
    // With an empty name in the file, the source path supplies one, without its folder and
    // extension.
    EXPECT_EQ(program.name, "TETRIS");
}

TEST(SiboTest, ProgramPlainModule)
{
    const SiboProgram program = ReadSiboProgram(Over(installer_files::OplApplication("M:\\OPL\\LIB.OPL", "", {})));
    // Without a name and an icon the kind is a module, and the name stays empty although the
    // source path could have supplied one.
    EXPECT_EQ(program.kind, SiboKind::OplModule);
    EXPECT_EQ(program.name, "");
    EXPECT_FALSE(program.icon);
}

TEST(SiboTest, ProgramNativeImageRecognised)
{
    Bytes file;
    // The signature is 15 characters and a zero byte. The length of 16 is given because a string
    // made from the literal alone would stop at the zero.
    installer_files::Append(file, std::string("ImageFileType**\0", 16));
    file.resize(128, 0);
    ASSERT_TRUE(LooksLikeSiboProgram(Over(file)));
    EXPECT_EQ(ReadSiboProgram(Over(file)).kind, SiboKind::NativeApplication);
}

// The same scheme as PicDamage, for whole programs.
struct ProgramDamage {
    const char* name;
    void (*damage)(Bytes&);
    const char* refusal;
};

void PrintTo(const ProgramDamage& c, std::ostream* out)
{
    *out << c.name;
}

// The icon's length is at 21 + the source name's 5 bytes.
constexpr size_t kIconLengthAt = 26;

// The module's position is the 16-bit value at 18 and the source name's length the byte at 20. A
// cut to 19 bytes leaves half of the position. The last case skips the icon's two length bytes and
// writes to offset 6 inside the icon, its plane count, so the picture reader's own refusal comes
// through.
const ProgramDamage kProgramDamage[] = {
    {"another file", [](Bytes& b) { b[0] = 'X'; }, "not a SIBO program"},
    {"header cut short", [](Bytes& b) { b.resize(19); }, "program header runs past the end of the file"},
    {"source name past the end",
     [](Bytes& b) {
         // The name would now end at 21 + 255 = 276, well past the 100 bytes that are kept.
         b[20] = 0xFF;
         b.resize(100);
     },
     "source name runs past the end of the file"},
    {"module past the end", [](Bytes& b) { installer_files::Set16(b, 18, 0xFFF0); },
     "program header runs past the end of the file"},
    {"embedded file past the module", [](Bytes& b) { installer_files::Set16(b, kIconLengthAt, 0x7000); },
     "embedded file runs into the module"},
    {"a damaged icon", [](Bytes& b) { installer_files::Set16(b, kIconLengthAt + 2 + 6, 300); },
     "claims 300 bitmaps (at most 256)"},
};

TEST(SiboTest, DamagedProgramIsRefusedWithItsReason)
{
    for (const ProgramDamage& c : kProgramDamage) {
        SCOPED_TRACE(testing::PrintToString(c));
        // The source name must stay five bytes long, because kIconLengthAt is worked out from it.
        Bytes file = installer_files::OplApplication("A.OPL", "Mines.MIN", Icon());
        ASSERT_EQ(RefusalOf([&] { ReadSiboProgram(Over(file)); }), "");
        c.damage(file);
        EXPECT_EQ(RefusalOf([&] { ReadSiboProgram(Over(file)); }), c.refusal);
    }
}

}  // namespace
