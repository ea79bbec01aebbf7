// Playing metafile records with a QPainter: the sample files and small record
// lists, each painted onto a white image and checked pixel by pixel.

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pictures/Decoders.h"
#include "pictures/metafile/Metafile.h"
#include "pictures/metafile/MetafileText.h"
#include "support/MetafileBuilders.h"
#include "painting/MetafilePainter.h"

using namespace pictures;

namespace {

std::vector<uint8_t> ReadSample(const std::string& name)
{
    std::ifstream in(std::string(PICTURE_TESTDATA_DIR) + "/metafile/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QImage Paint(const Metafile& metafile, QSize size, QRect target)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintMetafile(painter, metafile, target);
    painter.end();
    return image;
}

QImage PaintAtNaturalSize(const Metafile& metafile)
{
    return Paint(metafile, QSize(metafile.width, metafile.height), QRect(0, 0, metafile.width, metafile.height));
}

bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool IsWhite(QRgb c)
{
    return c == qRgb(255, 255, 255);
}
bool IsDark(QRgb c)
{
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
}

int CountPixels(const QImage& image, bool (*test)(QRgb))
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// The first pixel on row y, from the left, that is not white.
int FirstInkOnRow(const QImage& image, int y)
{
    for (int x = 0; x < image.width(); ++x)
        if (!IsWhite(image.pixel(x, y)))
            return x;
    return -1;
}

// A picture of 100 x 100 logical units in a .wmf, shown at 100 x 100 pixels.
Metafile Wmf(std::vector<mf::Record> records, int size = 100)
{
    Metafile metafile;
    metafile.width = metafile.height = 100;
    metafile.frame = {0, 0, double(size), double(size)};
    metafile.records = std::move(records);
    return metafile;
}

mf::SelectBrush Solid(uint8_t r, uint8_t g, uint8_t b)
{
    mf::Brush brush;
    brush.colour = {r, g, b};
    return {brush};
}

mf::SelectPen NullPen()
{
    mf::Pen pen;
    pen.style = mf::kPenNull;
    return {pen};
}

mf::SelectPen SolidPen(uint8_t r, uint8_t g, uint8_t b, int width)
{
    mf::Pen pen;
    pen.colour = {r, g, b};
    pen.width = width;
    return {pen};
}

// --- the sample files ---------------------------------------------------------

// drawing.wmf: a red disc, centre (925, 925) and radius 662 of 1369 units,
// outlined in black: at 110 pixels, centre 74.3 and radius 53.2.
TEST(MetafilePainterTest, WmfRedDiscWithBlackOutline)
{
    const std::unique_ptr<Picture> picture = DecodeMetafile(ReadSample("drawing.wmf"));
    const QImage image = PaintAtNaturalSize(*picture->Records());
    ASSERT_EQ(image.size(), QSize(110, 110));
    EXPECT_TRUE(IsRed(image.pixel(74, 74)));
    EXPECT_TRUE(IsRed(image.pixel(30, 74)));
    EXPECT_TRUE(IsWhite(image.pixel(5, 5)));
    EXPECT_TRUE(IsWhite(image.pixel(105, 15)));
    const int left = FirstInkOnRow(image, 74);
    EXPECT_NEAR(left, 21, 2);
    EXPECT_TRUE(IsDark(image.pixel(left, 74)));
    EXPECT_GT(CountPixels(image, IsRed), 5000);  // most of the disc, which runs off the right and bottom
    EXPECT_GT(CountPixels(image, IsDark), 100);
}

// drawing.emf: the same disc with centre (669, 669) on a frame of 1369.7
// device pixels: centre 53.7, radius 53.2 at 110 pixels.
TEST(MetafilePainterTest, EmfRedDiscWithBlackOutline)
{
    const std::unique_ptr<Picture> picture = DecodeMetafile(ReadSample("drawing.emf"));
    const QImage image = PaintAtNaturalSize(*picture->Records());
    ASSERT_EQ(image.size(), QSize(110, 110));
    EXPECT_TRUE(IsRed(image.pixel(54, 54)));
    EXPECT_TRUE(IsRed(image.pixel(54, 10)));
    EXPECT_TRUE(IsWhite(image.pixel(3, 3)));
    EXPECT_TRUE(IsWhite(image.pixel(106, 106)));
    EXPECT_TRUE(IsWhite(image.pixel(109, 54)));
    int right = -1;
    for (int x = image.width() - 1; x >= 0 && right < 0; --x)
        if (!IsWhite(image.pixel(x, 54)))
            right = x;
    EXPECT_NEAR(right, 106, 2);
    EXPECT_TRUE(IsDark(image.pixel(right, 54)));
    EXPECT_GT(CountPixels(image, IsRed), 7000);  // pi * 52^2 inside the outline
    EXPECT_GT(CountPixels(image, IsDark), 150);
}

// Damaged copies that still load are painted without trouble.
// Every byte of each sample changed in turn: what still decodes paints
// inside its target and nowhere else.
TEST(MetafilePainterTest, ChangedBytesPaintOnlyInsideTheTarget)
{
    const QRect target(10, 10, 110, 110);
    for (const char* name : {"drawing.wmf", "drawing.emf"}) {
        const std::vector<uint8_t> file = ReadSample(name);
        ASSERT_FALSE(file.empty()) << name;
        int painted = 0;
        for (size_t i = 0; i < file.size(); ++i) {
            std::vector<uint8_t> bytes = file;
            bytes[i] ^= 0xFF;
            std::unique_ptr<Picture> picture;
            try {
                picture = DecodeMetafile(bytes);
            } catch (const PictureError&) {
                continue;
            }
            const QImage image = Paint(*picture->Records(), QSize(130, 130), target);
            int outside = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    outside += !target.contains(x, y) && !IsWhite(image.pixel(x, y));
            EXPECT_EQ(outside, 0) << name << " with byte " << i << " changed";
            ++painted;
        }
        // Most bytes are coordinates and colours: many changed files still decode.
        EXPECT_GT(painted, 0) << name;
    }
}

// --- mapping ------------------------------------------------------------------

TEST(MetafilePainterTest, WmfWindowIsStretchedOverTheTarget)
{
    // 200 logical units onto 100 pixels: the square 20..100 lands on 10..50.
    const QImage image = Paint(Wmf({Solid(0, 0, 255), NullPen(), mf::Rectangle{{20, 20, 100, 100}}}, 200),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(12, 12), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(48, 48), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(8, 30)));
    EXPECT_TRUE(IsWhite(image.pixel(52, 30)));
}

TEST(MetafilePainterTest, WmfRecordsMoveTheWindow)
{
    // Origin 50,50 and extent 50,50: the rectangle 50..75 fills the top-left quarter.
    const QImage image = Paint(Wmf({mf::SetWindowOrg{{50, 50}}, mf::SetWindowExt{{50, 50}}, Solid(0, 0, 255), NullPen(),
                                    mf::Rectangle{{50, 50, 75, 75}}}),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(75, 75)));
}

TEST(MetafilePainterTest, EmfAnisotropicWindowAndViewport)
{
    Metafile metafile = Wmf({mf::SetMapMode{8}, mf::SetWindowExt{{10, 10}}, mf::SetViewportExt{{100, 100}},
                             Solid(0, 255, 0), NullPen(), mf::Rectangle{{0, 0, 5, 5}}});
    metafile.enhanced = true;
    const QImage image = Paint(metafile, QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(0, 255, 0));
    EXPECT_TRUE(IsWhite(image.pixel(75, 75)));
}

TEST(MetafilePainterTest, DrawingStaysInsideTheTarget)
{
    const QImage image = Paint(Wmf({Solid(0, 0, 255), NullPen(), mf::Rectangle{{-500, -500, 500, 500}}}),
                               QSize(100, 100), QRect(10, 10, 50, 50));
    EXPECT_EQ(image.pixel(30, 30), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(5, 5)));
    EXPECT_TRUE(IsWhite(image.pixel(70, 70)));
    EXPECT_EQ(CountPixels(image, [](QRgb c) { return !IsWhite(c); }), 50 * 50);
}

// --- state --------------------------------------------------------------------

TEST(MetafilePainterTest, RestoreBringsBackTheSavedBrush)
{
    const QImage image = Paint(Wmf({Solid(255, 0, 0), NullPen(), mf::SaveDC{}, Solid(0, 0, 255), mf::RestoreDC{-1},
                                    mf::Rectangle{{0, 0, 50, 50}}, mf::Rectangle{{50, 50, 100, 100}}}),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(75, 75), qRgb(255, 0, 0));
}

TEST(MetafilePainterTest, PolygonWithPenAndBrush)
{
    mf::Pen pen;
    pen.width = 4;
    const QImage image =
        Paint(Wmf({Solid(255, 0, 0), mf::SelectPen{pen}, mf::Polygon{{{10, 10}, {90, 10}, {90, 90}, {10, 90}}}}),
              QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(10, 50), qRgb(0, 0, 0));
    EXPECT_TRUE(IsWhite(image.pixel(5, 50)));
}

TEST(MetafilePainterTest, BitmapStretchedOntoItsRectangle)
{
    auto bitmap = std::make_shared<Image>();
    bitmap->width = 2;
    bitmap->height = 2;
    bitmap->pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    const QImage image = Paint(Wmf({mf::Bitmap{{0, 0, 100, 100}, {0, 0, 2, 2}, bitmap, 0x00CC0020}}), QSize(100, 100),
                               QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(75, 25), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(25, 75), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(75, 75), qRgb(255, 255, 255));
}

// --- text ---------------------------------------------------------------------

QImage PaintText(const mf::Text& text, uint8_t charset = mf::kRussianCharset, std::string face = {})
{
    mf::Font font;
    font.height = -40;
    font.charset = charset;
    font.face = mf::Text{std::move(face), {}, false};
    mf::TextOut out;
    out.point = {5, 5};
    out.text = text;
    return Paint(Wmf({mf::SelectFont{font}, mf::SetBkMode{1}, mf::SetTextColor{{0, 0, 0}}, out}), QSize(100, 100),
                 QRect(0, 0, 100, 100));
}

TEST(MetafilePainterTest, EightBitTextIsWindows1251)
{
    const QImage bytes = PaintText(mf::Text{"\xC0\xE1", {}, false});
    EXPECT_GT(CountPixels(bytes, IsDark), 20);
    // The same letters given as Unicode look the same; read as Latin-1 they would not.
    EXPECT_EQ(bytes, PaintText(mf::Text{{}, u"\u0410\u0431", true}));
    EXPECT_NE(bytes, PaintText(mf::Text{{}, u"\u00C0\u00E1", true}));
    // Aligned at the top-left: nothing above or left of the reference point.
    for (int x = 0; x < 100; ++x)
        EXPECT_TRUE(IsWhite(bytes.pixel(x, 2))) << x;
    for (int y = 0; y < 100; ++y)
        EXPECT_TRUE(IsWhite(bytes.pixel(2, y))) << y;
}

// 8-bit text is read in the code page of its font's character set.
TEST(MetafilePainterTest, EightBitTextFollowsTheFontsCharset)
{
    struct Case {
        uint8_t charset;
        const char* face;
        const char* bytes;
        std::u16string same;
        std::u16string other;
    };
    const Case cases[] = {
        {mf::kDefaultCharset, "", "\xC0\xE1", u"\u0410\u0431", u"\u00C0\u00E1"},
        {mf::kAnsiCharset, "", "\xC0\xE1", u"\u00C0\u00E1", u"\u0410\u0431"},
        {mf::kGreekCharset, "", "\xC1\xE1", u"\u0391\u03B1", u"\u0411\u0431"},
        {mf::kSymbolCharset, "Symbol", "ab", u"\u03B1\u03B2", u"ab"},
    };
    for (const Case& c : cases) {
        const QImage bytes = PaintText(mf::Text{c.bytes, {}, false}, c.charset, c.face);
        EXPECT_GT(CountPixels(bytes, IsDark), 20) << int(c.charset);
        EXPECT_EQ(bytes, PaintText(mf::Text{{}, c.same, true}, mf::kRussianCharset)) << int(c.charset);
        EXPECT_NE(bytes, PaintText(mf::Text{{}, c.other, true}, mf::kRussianCharset)) << int(c.charset);
    }
}

// --- raster operations --------------------------------------------------------

// The left half red, the right white; then a blue brush and one operation
// over the whole picture.
struct RopCase {
    uint32_t rop;
    QRgb left;
    QRgb right;
};

const RopCase kRops[] = {
    {0x00AA0029, qRgb(255, 0, 0), qRgb(255, 255, 255)},      // the picture as it is
    {0x00000042, qRgb(0, 0, 0), qRgb(0, 0, 0)},              // black
    {0x00FF0062, qRgb(255, 255, 255), qRgb(255, 255, 255)},  // white
    {0x00F00021, qRgb(0, 0, 255), qRgb(0, 0, 255)},          // the brush
    {0x005A0049, qRgb(255, 0, 255), qRgb(255, 255, 0)},      // brush xor picture
    {0x00550009, qRgb(0, 255, 255), qRgb(0, 0, 0)},          // the picture inverted
    {0x00A000C9, qRgb(255, 0, 0), qRgb(255, 255, 255)},      // brush and picture: skipped
    {mf::kSrcCopy, qRgb(255, 0, 0), qRgb(255, 255, 255)},    // no source: skipped
};

TEST(MetafilePainterTest, PatBltActsOnThePictureBelow)
{
    for (const RopCase& c : kRops) {
        const QImage image = Paint(Wmf({Solid(255, 0, 0), NullPen(), mf::Rectangle{{0, 0, 50, 100}}, Solid(0, 0, 255),
                                        mf::PatBlt{{0, 0, 100, 100}, c.rop}}),
                                   QSize(100, 100), QRect(0, 0, 100, 100));
        EXPECT_EQ(image.pixel(25, 50), c.left) << std::hex << c.rop;
        EXPECT_EQ(image.pixel(75, 50), c.right) << std::hex << c.rop;
    }
}

TEST(MetafilePainterTest, BitmapWhoseOperationIgnoresItActsTheSame)
{
    for (const RopCase& c : kRops) {
        auto bitmap = std::make_shared<Image>();
        bitmap->width = bitmap->height = 1;
        bitmap->pixels = {0xFF00FF00u};
        const QImage image = Paint(Wmf({Solid(255, 0, 0), NullPen(), mf::Rectangle{{0, 0, 50, 100}}, Solid(0, 0, 255),
                                        mf::Bitmap{{0, 0, 100, 100}, {0, 0, 1, 1}, bitmap, c.rop}}),
                                   QSize(100, 100), QRect(0, 0, 100, 100));
        // An operation that reads the bitmap copies it here; the others ignore it.
        const bool copies = c.rop == mf::kSrcCopy;
        EXPECT_EQ(image.pixel(25, 50), copies ? qRgb(0, 255, 0) : c.left) << std::hex << c.rop;
        EXPECT_EQ(image.pixel(75, 50), copies ? qRgb(0, 255, 0) : c.right) << std::hex << c.rop;
    }
}

// Office programs end a picture with a bitmap-less copy that leaves the
// picture as it is; it must not cover it with the brush.
TEST(MetafilePainterTest, EmfEndingWithALeaveAsItIsBlitKeepsThePicture)
{
    picture_tests::EmfBuilder emf;
    emf.Add(39, {1, 0, 0x0000FF, 0});  // red brush
    emf.Add(37, {1});                  // selected
    emf.Add(43, {10, 10, 90, 90});     // rectangle
    emf.Add(37, {0x80000000});         // the white stock brush
    std::vector<uint32_t> blit = {0, 0, 100, 100, 0, 0, 100, 100, 0x00AA0029, 0, 0};
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        blit.push_back(bits);
    }
    for (int i = 0; i < 6; ++i)
        blit.push_back(0);  // background, usage, no bitmap
    emf.Add(76, blit);
    const std::unique_ptr<Picture> picture = DecodeMetafile(emf.File());
    const QImage image = Paint(*picture->Records(), QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_TRUE(IsWhite(image.pixel(3, 3)));
}

// --- world transforms -----------------------------------------------------------

// An enhanced metafile of 100 x 100 device pixels, one logical unit to a pixel.
Metafile Emf(std::vector<mf::Record> records)
{
    Metafile metafile = Wmf(std::move(records));
    metafile.enhanced = true;
    metafile.devicePixelsPerMmX = metafile.devicePixelsPerMmY = 4;
    return metafile;
}

// A quarter turn clockwise on the screen: (x, y) -> (100 - y, x).
mf::SetWorldTransform QuarterTurn()
{
    return mf::SetWorldTransform{mf::Xform{0, 1, -1, 0, 100, 0}};
}

QRect InkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!IsWhite(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(MetafilePainterTest, TurnedBitmapTurnsWithTheShapes)
{
    // Red on the left, blue on the right of 10..50 x 10..30: turned, red on
    // top and blue below in the column 70..90.
    auto bitmap = std::make_shared<Image>();
    bitmap->width = 2;
    bitmap->height = 1;
    bitmap->pixels = {0xFFFF0000u, 0xFF0000FFu};
    const QImage image = Paint(Emf({QuarterTurn(), mf::Bitmap{{10, 10, 50, 30}, {0, 0, 2, 1}, bitmap, mf::kSrcCopy}}),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(75, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(85, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(75, 40), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(85, 40), qRgb(0, 0, 255));
    EXPECT_EQ(InkBounds(image), QRect(70, 10, 20, 40));
}

// "MMMMM" in black at `at`, 16 pixels high, on a clear background.
std::vector<mf::Record> BlackText(mf::Point at)
{
    mf::Font font;
    font.height = -16;
    mf::TextOut out;
    out.point = at;
    out.text = mf::Text{"MMMMM", {}, false};
    return {mf::SelectFont{font}, mf::SetBkMode{1}, mf::SetTextColor{{0, 0, 0}}, out};
}

TEST(MetafilePainterTest, TurnedTextRunsDown)
{
    const std::vector<mf::Record> text = BlackText({10, 50});
    const QImage upright = Paint(Emf(text), QSize(100, 100), QRect(0, 0, 100, 100));
    const QRect across = InkBounds(upright);
    ASSERT_GT(across.width(), 2 * across.height());
    std::vector<mf::Record> turnedRecords = {QuarterTurn()};
    turnedRecords.insert(turnedRecords.end(), text.begin(), text.end());
    const QImage turned = Paint(Emf(turnedRecords), QSize(100, 100), QRect(0, 0, 100, 100));
    const QRect down = InkBounds(turned);
    // The same ink, a quarter turn about the reference point (10, 50) -> (50, 10).
    EXPECT_NEAR(down.height(), across.width(), 2);
    EXPECT_NEAR(down.width(), across.height(), 2);
    EXPECT_NEAR(down.top(), 10 + (across.left() - 10), 2);
    EXPECT_NEAR(down.right(), 50 - (across.top() - 50), 2);
}

// A shear that stretches text thousands of times along a diagonal while
// keeping its area small: Qt's glyph cache would be asked for glyphs it cannot
// render and crash; the text is drawn as outlines, inside the target.
TEST(MetafilePainterTest, TextUnderAShearThatStretchesItThousandsOfTimes)
{
    for (const float across : {0.7071f, 0.7072f}) {
        std::vector<mf::Record> records = {mf::SetWorldTransform{mf::Xform{10000, 10000, 0.7071f, across, 20, 20}}};
        const std::vector<mf::Record> text = BlackText({0, 0});
        records.insert(records.end(), text.begin(), text.end());
        const QImage image = Paint(Emf(records), QSize(100, 100), QRect(10, 10, 80, 80));
        EXPECT_TRUE(QRect(10, 10, 80, 80).contains(InkBounds(image)) || InkBounds(image).isNull()) << across;
    }
}

// --- .wmf window and viewport ----------------------------------------------------

struct MappingCase {
    const char* name;
    std::vector<mf::Record> mapping;
    mf::Box box;
    QPoint inside;
    QPoint outside;
};

TEST(MetafilePainterTest, WmfWindowAndViewportRecords)
{
    const MappingCase cases[] = {
        {"offset window", {mf::OffsetWindowOrg{{50, 50}}}, {50, 50, 75, 75}, {10, 10}, {30, 30}},
        {"scale window", {mf::ScaleWindowExt{{1, 2, 1, 2}}}, {0, 0, 25, 25}, {45, 45}, {55, 55}},
        {"viewport origin", {mf::SetViewportOrg{{50, 50}}}, {0, 0, 25, 25}, {60, 60}, {10, 10}},
        {"offset viewport", {mf::OffsetViewportOrg{{25, 25}}}, {0, 0, 25, 25}, {40, 40}, {10, 10}},
        {"scale viewport", {mf::ScaleViewportExt{{1, 2, 1, 2}}}, {0, 0, 50, 50}, {20, 20}, {30, 30}},
        // The first viewport extent spans the target; a later one is measured against it.
        {"viewport extent",
         {mf::SetViewportExt{{200, 200}}, mf::SetViewportExt{{100, 100}}},
         {0, 0, 50, 50},
         {20, 20},
         {30, 30}},
        {"viewport in its units",
         {mf::SetViewportExt{{200, 200}}, mf::SetViewportOrg{{100, 100}}},
         {0, 0, 25, 25},
         {60, 60},
         {40, 40}},
        // Square units: the window's taller half is not stretched.
        {"isotropic", {mf::SetMapMode{7}, mf::SetWindowExt{{100, 50}}}, {0, 0, 50, 50}, {40, 40}, {40, 60}},
        {"anisotropic", {mf::SetMapMode{8}, mf::SetWindowExt{{100, 50}}}, {0, 0, 50, 50}, {40, 60}, {60, 40}},
    };
    for (const MappingCase& c : cases) {
        std::vector<mf::Record> records = c.mapping;
        for (mf::Record r : std::vector<mf::Record>{Solid(0, 0, 255), NullPen(), mf::Rectangle{c.box}})
            records.push_back(r);
        const QImage image = Paint(Wmf(records), QSize(100, 100), QRect(0, 0, 100, 100));
        EXPECT_EQ(image.pixel(c.inside), qRgb(0, 0, 255)) << c.name;
        EXPECT_TRUE(IsWhite(image.pixel(c.outside))) << c.name;
    }
}

// --- clipping -------------------------------------------------------------------

mf::Region Boxes(std::vector<mf::Box> boxes)
{
    return mf::Region{std::move(boxes)};
}

struct ClipCase {
    const char* name;
    std::vector<mf::Record> clip;
    // Whether each quarter is drawn: top-left, top-right, bottom-left, bottom-right.
    bool drawn[4];
};

TEST(MetafilePainterTest, ClipRecordsAndRegionModes)
{
    const mf::IntersectClipRect leftHalf{{0, 0, 50, 100}};
    const mf::Region topHalf = Boxes({{0, 0, 100, 50}});
    const ClipCase cases[] = {
        {"intersect", {mf::IntersectClipRect{{0, 0, 50, 50}}}, {true, false, false, false}},
        {"exclude", {mf::ExcludeClipRect{{0, 0, 50, 50}}}, {false, true, true, true}},
        {"offset", {mf::IntersectClipRect{{0, 0, 50, 50}}, mf::OffsetClipRgn{{50, 50}}}, {false, false, false, true}},
        {"region", {mf::SelectClipRegion{Boxes({{0, 0, 50, 50}, {50, 50, 100, 100}})}}, {true, false, false, true}},
        {"and", {leftHalf, mf::SelectClipRegion{topHalf, mf::kClipAnd}}, {true, false, false, false}},
        {"or", {leftHalf, mf::SelectClipRegion{topHalf, mf::kClipOr}}, {true, true, true, false}},
        {"xor", {leftHalf, mf::SelectClipRegion{topHalf, mf::kClipXor}}, {false, true, true, false}},
        {"diff", {leftHalf, mf::SelectClipRegion{topHalf, mf::kClipDiff}}, {false, false, true, false}},
        {"copy", {leftHalf, mf::SelectClipRegion{topHalf, mf::kClipCopy}}, {true, true, false, false}},
        {"lifted", {leftHalf, mf::SelectClipRegion{std::nullopt, mf::kClipCopy}}, {true, true, true, true}},
        {"path",
         {mf::BeginPath{}, mf::Rectangle{{50, 0, 100, 50}}, mf::EndPath{}, mf::SelectClipPath{mf::kClipCopy}},
         {false, true, false, false}},
        {"path and",
         {leftHalf, mf::BeginPath{}, mf::Rectangle{{0, 0, 100, 50}}, mf::EndPath{}, mf::SelectClipPath{mf::kClipAnd}},
         {true, false, false, false}},
        {"restored",
         {mf::SaveDC{}, mf::IntersectClipRect{{0, 0, 50, 50}}, mf::RestoreDC{-1}},
         {true, true, true, true}},
        {"saved",
         {leftHalf, mf::SaveDC{}, mf::IntersectClipRect{{0, 0, 100, 50}}, mf::RestoreDC{-1}},
         {true, false, true, false}},
    };
    for (const ClipCase& c : cases) {
        std::vector<mf::Record> records = c.clip;
        for (mf::Record r : std::vector<mf::Record>{Solid(0, 0, 255), NullPen(), mf::Rectangle{{0, 0, 100, 100}}})
            records.push_back(r);
        const QImage image = Paint(Wmf(records), QSize(100, 100), QRect(0, 0, 100, 100));
        const QPoint quarters[] = {{25, 25}, {75, 25}, {25, 75}, {75, 75}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(image.pixel(quarters[i]) == qRgb(0, 0, 255), c.drawn[i]) << c.name << " quarter " << i;
            EXPECT_TRUE(image.pixel(quarters[i]) == qRgb(0, 0, 255) || IsWhite(image.pixel(quarters[i]))) << c.name;
        }
    }
}

// A region of more rectangles than any real picture clips with is skipped:
// the clip stays as it was.
TEST(MetafilePainterTest, RegionBeyondTheLimitIsSkipped)
{
    std::vector<mf::Box> boxes;
    for (int i = 0; i < 25000; ++i)
        boxes.push_back({i % 50, i / 500, i % 50 + 1, i / 500 + 1});
    const QImage image = Paint(Wmf({mf::IntersectClipRect{{0, 0, 50, 100}}, mf::SelectClipRegion{Boxes(boxes)},
                                    Solid(0, 0, 255), NullPen(), mf::Rectangle{{0, 0, 100, 100}}}),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 75), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(75, 25)));
}

// A .emf's clip region is in its device's pixels, whatever the mapping.
TEST(MetafilePainterTest, EmfRegionIsInDevicePixels)
{
    const QImage image = Paint(Emf({mf::SetMapMode{8}, mf::SetWindowExt{{10, 10}}, mf::SetViewportExt{{100, 100}},
                                    mf::SelectClipRegion{Boxes({{0, 0, 50, 50}}), mf::kClipCopy, true},
                                    Solid(0, 0, 255), NullPen(), mf::Rectangle{{0, 0, 10, 10}}}),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(40, 40), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(60, 60)));
    EXPECT_TRUE(IsWhite(image.pixel(40, 60)));
}

// The clip never lets drawing out of the target.
TEST(MetafilePainterTest, LiftedClipStaysInsideTheTarget)
{
    const QImage image = Paint(Wmf({mf::SelectClipRegion{Boxes({{-100, -100, 200, 200}})}, Solid(0, 0, 255), NullPen(),
                                    mf::Rectangle{{-500, -500, 500, 500}}}),
                               QSize(100, 100), QRect(10, 10, 50, 50));
    EXPECT_EQ(CountPixels(image, [](QRgb c) { return !IsWhite(c); }), 50 * 50);
}

// --- regions --------------------------------------------------------------------

TEST(MetafilePainterTest, FillFramePaintAndInvert)
{
    mf::Brush red;
    red.colour = {255, 0, 0};
    // Two rectangles side by side: one region 20..60 x 20..60.
    const mf::Region square = Boxes({{20, 20, 40, 60}, {40, 20, 60, 60}});
    struct Case {
        const char* name;
        std::vector<mf::Record> records;
        QRgb centre;
        QRgb edge;  // just inside the left edge
    };
    const QRgb kWhite = qRgb(255, 255, 255);
    const Case cases[] = {
        {"fill", {Solid(0, 0, 255), mf::FillRegion{square, red}}, qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {"paint", {Solid(0, 0, 255), mf::PaintRegion{square}}, qRgb(0, 0, 255), qRgb(0, 0, 255)},
        {"frame", {mf::FrameRegion{square, red, {3, 3}}}, kWhite, qRgb(255, 0, 0)},
        {"invert", {mf::InvertRegion{square}}, qRgb(0, 0, 0), qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const QImage image = Paint(Wmf(c.records), QSize(100, 100), QRect(0, 0, 100, 100));
        EXPECT_EQ(image.pixel(40, 40), c.centre) << c.name;
        EXPECT_EQ(image.pixel(21, 40), c.edge) << c.name;
        EXPECT_EQ(image.pixel(40, 21), c.edge) << c.name;
        EXPECT_TRUE(IsWhite(image.pixel(18, 40))) << c.name;
        EXPECT_TRUE(IsWhite(image.pixel(62, 40))) << c.name;
    }
}

// --- paths ----------------------------------------------------------------------

QImage PaintAntialiased(const Metafile& metafile)
{
    QImage image(QSize(100, 100), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintMetafile(painter, metafile, QRect(0, 0, 100, 100));
    painter.end();
    return image;
}

// One path of seven strips side by side, each its own figure, with edges
// between pixels: filled whole, without a lighter seam where they meet.
TEST(MetafilePainterTest, ManyFiguresFillWithoutSeams)
{
    for (int mode : {1, 2}) {
        std::vector<mf::Record> records = {mf::SetPolyFillMode{mode}, Solid(0, 0, 0), NullPen(), mf::BeginPath{}};
        for (int i = 0; i < 7; ++i) {
            const int left = 30 + 34 * i;
            const int right = left + 34;
            records.push_back(mf::MoveTo{{left, 30}});
            records.push_back(mf::PolylineTo{{{right, 30}, {right, 270}, {left, 270}}});
            records.push_back(mf::CloseFigure{});
        }
        records.push_back(mf::EndPath{});
        records.push_back(mf::FillPath{});
        const QImage image = PaintAntialiased(Wmf(records, 300));
        for (int y = 12; y < 89; ++y)
            for (int x = 12; x < 88; ++x)
                ASSERT_EQ(image.pixel(x, y), qRgb(0, 0, 0)) << "mode " << mode << " at " << x << "," << y;
    }
}

// Figures of one path, each a move and lines closed back to that move: each
// closes on its own first point, and nothing joins one figure to the next.
TEST(MetafilePainterTest, EachFigureClosesOnItsOwnStart)
{
    std::vector<mf::Record> records = {Solid(0, 0, 255), NullPen(), mf::BeginPath{}};
    for (int left : {10, 40, 70}) {
        records.push_back(mf::MoveTo{{left, 10}});
        records.push_back(mf::PolylineTo{{{left + 20, 10}, {left + 10, 40}}});
        records.push_back(mf::CloseFigure{});
        records.push_back(mf::MoveTo{{left, 90}});
        records.push_back(mf::PolyBezierTo{{{left + 5, 90}, {left + 15, 90}, {left + 20, 90}}});
        records.push_back(mf::LineTo{{left + 10, 60}});
        records.push_back(mf::CloseFigure{});
    }
    records.push_back(mf::EndPath{});
    records.push_back(mf::FillPath{});
    const QImage image = Paint(Wmf(records), QSize(100, 100), QRect(0, 0, 100, 100));
    for (int left : {10, 40, 70}) {
        EXPECT_EQ(image.pixel(left + 10, 15), qRgb(0, 0, 255)) << left;
        EXPECT_EQ(image.pixel(left + 10, 85), qRgb(0, 0, 255)) << left;
        // Between the figures and between the rows: nothing.
        EXPECT_TRUE(IsWhite(image.pixel(left + 25, 12))) << left;
        EXPECT_TRUE(IsWhite(image.pixel(left + 25, 88))) << left;
        EXPECT_TRUE(IsWhite(image.pixel(left + 10, 50))) << left;
    }
    EXPECT_TRUE(IsWhite(image.pixel(5, 50)));
}

// Two squares, the inner one drawn the same way round: the winding rule
// fills the inner one, the alternate rule leaves it clear; as a path and as
// one record of polygons.
TEST(MetafilePainterTest, FillModeDecidesOverlaps)
{
    const std::vector<mf::Point> outer = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    const std::vector<mf::Point> inner = {{30, 30}, {70, 30}, {70, 70}, {30, 70}};
    for (int mode : {1, 2}) {
        const std::vector<mf::Record> start = {mf::SetPolyFillMode{mode}, Solid(0, 0, 255), NullPen()};
        std::vector<mf::Record> path = start;
        for (mf::Record r : std::vector<mf::Record>{mf::BeginPath{}, mf::Polygon{outer}, mf::Polygon{inner},
                                                    mf::EndPath{}, mf::FillPath{}})
            path.push_back(r);
        std::vector<mf::Record> polygons = start;
        polygons.push_back(mf::PolyPolygon{{outer, inner}});
        for (const auto& records : {path, polygons}) {
            const QImage image = PaintAntialiased(Wmf(records));
            EXPECT_EQ(image.pixel(20, 50), qRgb(0, 0, 255)) << mode;
            EXPECT_EQ(image.pixel(50, 50) == qRgb(0, 0, 255), mode == 2) << mode;
        }
    }
}

}  // namespace

// --- mixes of pen and brush with the picture below --------------------------

struct MixCase {
    const char* name;
    int mode;
    QRgb onWhite;   // a red pen drawn across white
    QRgb onYellow;  // ... and across yellow
};

// A wide red line across a white top half and a yellow bottom half; a mix
// stays in force for the shapes after it.
TEST(MetafilePainterTest, PenMixesWithThePictureBelow)
{
    const MixCase cases[] = {
        {"copy", 13, qRgb(255, 0, 0), qRgb(255, 0, 0)},          {"xor", 7, qRgb(0, 255, 255), qRgb(0, 255, 0)},
        {"not xor", 10, qRgb(255, 0, 0), qRgb(255, 0, 255)},     {"and", 9, qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {"or", 15, qRgb(255, 255, 255), qRgb(255, 255, 0)},      {"invert", 6, qRgb(0, 0, 0), qRgb(0, 0, 255)},
        {"nothing", 11, qRgb(255, 255, 255), qRgb(255, 255, 0)},
    };
    for (const MixCase& c : cases) {
        const QImage image =
            Paint(Wmf({Solid(255, 255, 0), NullPen(), mf::Rectangle{{0, 50, 101, 101}}, mf::SetRop2{c.mode},
                       SolidPen(255, 0, 0, 10), mf::MoveTo{{50, 0}}, mf::LineTo{{50, 100}}}),
                  QSize(100, 100), QRect(0, 0, 100, 100));
        EXPECT_EQ(image.pixel(50, 25), c.onWhite) << c.name;
        EXPECT_EQ(image.pixel(50, 75), c.onYellow) << c.name;
        EXPECT_EQ(image.pixel(10, 25), qRgb(255, 255, 255)) << c.name;
        EXPECT_EQ(image.pixel(10, 75), qRgb(255, 255, 0)) << c.name;
    }
}

// The mix belongs to the saved state; text and bitmaps are not mixed.
TEST(MetafilePainterTest, MixRestoredWithTheStateAndLeavesBlitsAlone)
{
    const QImage image =
        Paint(Wmf({mf::SaveDC{}, mf::SetRop2{7}, mf::RestoreDC{-1}, Solid(0, 0, 255), NullPen(),
                   mf::Rectangle{{0, 0, 50, 101}}, mf::SetRop2{7}, mf::PatBlt{{50, 0, 100, 100}, 0x00F00021}}),
              QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 50), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(75, 50), qRgb(0, 0, 255));
}
