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

QImage Paint(const pictures::metafile::Metafile& metafile, QSize size, QRect target)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painting::PaintMetafile(painter, metafile, target);
    painter.end();
    return image;
}

QImage PaintAtNaturalSize(const pictures::metafile::Metafile& metafile)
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
pictures::metafile::Metafile Wmf(std::vector<metafile::Record> records, int size = 100)
{
    metafile::Metafile metafile;
    metafile.width = metafile.height = 100;
    metafile.frame = {0, 0, double(size), double(size)};
    metafile.records = std::move(records);
    return metafile;
}

metafile::SelectBrush Solid(uint8_t r, uint8_t g, uint8_t b)
{
    metafile::Brush brush;
    brush.colour = {r, g, b};
    return {brush};
}

metafile::SelectPen NullPen()
{
    metafile::Pen pen;
    pen.style = metafile::kPenNull;
    return {pen};
}

metafile::SelectPen SolidPen(uint8_t r, uint8_t g, uint8_t b, int width)
{
    metafile::Pen pen;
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
    const QImage image = Paint(Wmf({Solid(0, 0, 255), NullPen(), metafile::Rectangle{{20, 20, 100, 100}}}, 200),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(12, 12), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(48, 48), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(8, 30)));
    EXPECT_TRUE(IsWhite(image.pixel(52, 30)));
}

TEST(MetafilePainterTest, WmfRecordsMoveTheWindow)
{
    // Origin 50,50 and extent 50,50: the rectangle 50..75 fills the top-left quarter.
    const QImage image = Paint(Wmf({metafile::SetWindowOrg{{50, 50}}, metafile::SetWindowExt{{50, 50}},
                                    Solid(0, 0, 255), NullPen(), metafile::Rectangle{{50, 50, 75, 75}}}),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(75, 75)));
}

TEST(MetafilePainterTest, EmfAnisotropicWindowAndViewport)
{
    metafile::Metafile metafile =
        Wmf({metafile::SetMapMode{8}, metafile::SetWindowExt{{10, 10}}, metafile::SetViewportExt{{100, 100}},
             Solid(0, 255, 0), NullPen(), metafile::Rectangle{{0, 0, 5, 5}}});
    metafile.enhanced = true;
    const QImage image = Paint(metafile, QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(0, 255, 0));
    EXPECT_TRUE(IsWhite(image.pixel(75, 75)));
}

TEST(MetafilePainterTest, DrawingStaysInsideTheTarget)
{
    const QImage image = Paint(Wmf({Solid(0, 0, 255), NullPen(), metafile::Rectangle{{-500, -500, 500, 500}}}),
                               QSize(100, 100), QRect(10, 10, 50, 50));
    EXPECT_EQ(image.pixel(30, 30), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(5, 5)));
    EXPECT_TRUE(IsWhite(image.pixel(70, 70)));
    EXPECT_EQ(CountPixels(image, [](QRgb c) { return !IsWhite(c); }), 50 * 50);
}

// --- state --------------------------------------------------------------------

TEST(MetafilePainterTest, RestoreBringsBackTheSavedBrush)
{
    const QImage image =
        Paint(Wmf({Solid(255, 0, 0), NullPen(), metafile::SaveDC{}, Solid(0, 0, 255), metafile::RestoreDC{-1},
                   metafile::Rectangle{{0, 0, 50, 50}}, metafile::Rectangle{{50, 50, 100, 100}}}),
              QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(75, 75), qRgb(255, 0, 0));
}

TEST(MetafilePainterTest, PolygonWithPenAndBrush)
{
    metafile::Pen pen;
    pen.width = 4;
    const QImage image = Paint(
        Wmf({Solid(255, 0, 0), metafile::SelectPen{pen}, metafile::Polygon{{{10, 10}, {90, 10}, {90, 90}, {10, 90}}}}),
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
    const QImage image = Paint(Wmf({metafile::Bitmap{{0, 0, 100, 100}, {0, 0, 2, 2}, bitmap, 0x00CC0020}}),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(75, 25), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(25, 75), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(75, 75), qRgb(255, 255, 255));
}

// --- text ---------------------------------------------------------------------

QImage PaintText(const metafile::Text& text, uint8_t charset = metafile::kRussianCharset, std::string face = {})
{
    metafile::Font font;
    font.height = -40;
    font.charset = charset;
    font.face = metafile::Text{std::move(face), {}, false};
    metafile::TextOut out;
    out.point = {5, 5};
    out.text = text;
    return Paint(Wmf({metafile::SelectFont{font}, metafile::SetBkMode{1}, metafile::SetTextColor{{0, 0, 0}}, out}),
                 QSize(100, 100), QRect(0, 0, 100, 100));
}

TEST(MetafilePainterTest, EightBitTextIsWindows1251)
{
    const QImage bytes = PaintText(metafile::Text{"\xC0\xE1", {}, false});
    EXPECT_GT(CountPixels(bytes, IsDark), 20);
    // The same letters given as Unicode look the same; read as Latin-1 they would not.
    EXPECT_EQ(bytes, PaintText(metafile::Text{{}, u"\u0410\u0431", true}));
    EXPECT_NE(bytes, PaintText(metafile::Text{{}, u"\u00C0\u00E1", true}));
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
        {metafile::kDefaultCharset, "", "\xC0\xE1", u"\u0410\u0431", u"\u00C0\u00E1"},
        {metafile::kAnsiCharset, "", "\xC0\xE1", u"\u00C0\u00E1", u"\u0410\u0431"},
        {metafile::kGreekCharset, "", "\xC1\xE1", u"\u0391\u03B1", u"\u0411\u0431"},
        {metafile::kSymbolCharset, "Symbol", "ab", u"\u03B1\u03B2", u"ab"},
    };
    for (const Case& c : cases) {
        const QImage bytes = PaintText(metafile::Text{c.bytes, {}, false}, c.charset, c.face);
        EXPECT_GT(CountPixels(bytes, IsDark), 20) << int(c.charset);
        EXPECT_EQ(bytes, PaintText(metafile::Text{{}, c.same, true}, metafile::kRussianCharset)) << int(c.charset);
        EXPECT_NE(bytes, PaintText(metafile::Text{{}, c.other, true}, metafile::kRussianCharset)) << int(c.charset);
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
    {0x00AA0029, qRgb(255, 0, 0), qRgb(255, 255, 255)},          // the picture as it is
    {0x00000042, qRgb(0, 0, 0), qRgb(0, 0, 0)},                  // black
    {0x00FF0062, qRgb(255, 255, 255), qRgb(255, 255, 255)},      // white
    {0x00F00021, qRgb(0, 0, 255), qRgb(0, 0, 255)},              // the brush
    {0x005A0049, qRgb(255, 0, 255), qRgb(255, 255, 0)},          // brush xor picture
    {0x00550009, qRgb(0, 255, 255), qRgb(0, 0, 0)},              // the picture inverted
    {0x00A000C9, qRgb(255, 0, 0), qRgb(255, 255, 255)},          // brush and picture: skipped
    {metafile::kSrcCopy, qRgb(255, 0, 0), qRgb(255, 255, 255)},  // no source: skipped
};

TEST(MetafilePainterTest, PatBltActsOnThePictureBelow)
{
    for (const RopCase& c : kRops) {
        const QImage image = Paint(Wmf({Solid(255, 0, 0), NullPen(), metafile::Rectangle{{0, 0, 50, 100}},
                                        Solid(0, 0, 255), metafile::PatBlt{{0, 0, 100, 100}, c.rop}}),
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
        const QImage image =
            Paint(Wmf({Solid(255, 0, 0), NullPen(), metafile::Rectangle{{0, 0, 50, 100}}, Solid(0, 0, 255),
                       metafile::Bitmap{{0, 0, 100, 100}, {0, 0, 1, 1}, bitmap, c.rop}}),
                  QSize(100, 100), QRect(0, 0, 100, 100));
        // An operation that reads the bitmap copies it here; the others ignore it.
        const bool copies = c.rop == metafile::kSrcCopy;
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
pictures::metafile::Metafile Emf(std::vector<metafile::Record> records)
{
    metafile::Metafile metafile = Wmf(std::move(records));
    metafile.enhanced = true;
    metafile.devicePixelsPerMmX = metafile.devicePixelsPerMmY = 4;
    return metafile;
}

// A quarter turn clockwise on the screen: (x, y) -> (100 - y, x).
metafile::SetWorldTransform QuarterTurn()
{
    return metafile::SetWorldTransform{metafile::Xform{0, 1, -1, 0, 100, 0}};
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
    const QImage image =
        Paint(Emf({QuarterTurn(), metafile::Bitmap{{10, 10, 50, 30}, {0, 0, 2, 1}, bitmap, metafile::kSrcCopy}}),
              QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(75, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(85, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(75, 40), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(85, 40), qRgb(0, 0, 255));
    EXPECT_EQ(InkBounds(image), QRect(70, 10, 20, 40));
}

// "MMMMM" in black at `at`, 16 pixels high, on a clear background.
std::vector<metafile::Record> BlackText(metafile::Point at)
{
    metafile::Font font;
    font.height = -16;
    metafile::TextOut out;
    out.point = at;
    out.text = metafile::Text{"MMMMM", {}, false};
    return {metafile::SelectFont{font}, metafile::SetBkMode{1}, metafile::SetTextColor{{0, 0, 0}}, out};
}

TEST(MetafilePainterTest, TurnedTextRunsDown)
{
    const std::vector<metafile::Record> text = BlackText({10, 50});
    const QImage upright = Paint(Emf(text), QSize(100, 100), QRect(0, 0, 100, 100));
    const QRect across = InkBounds(upright);
    ASSERT_GT(across.width(), 2 * across.height());
    std::vector<metafile::Record> turnedRecords = {QuarterTurn()};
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
        std::vector<metafile::Record> records = {
            metafile::SetWorldTransform{metafile::Xform{10000, 10000, 0.7071f, across, 20, 20}}};
        const std::vector<metafile::Record> text = BlackText({0, 0});
        records.insert(records.end(), text.begin(), text.end());
        const QImage image = Paint(Emf(records), QSize(100, 100), QRect(10, 10, 80, 80));
        EXPECT_TRUE(QRect(10, 10, 80, 80).contains(InkBounds(image)) || InkBounds(image).isNull()) << across;
    }
}

// --- .wmf window and viewport ----------------------------------------------------

struct MappingCase {
    const char* name;
    std::vector<metafile::Record> mapping;
    metafile::Box box;
    QPoint inside;
    QPoint outside;
};

TEST(MetafilePainterTest, WmfWindowAndViewportRecords)
{
    const MappingCase cases[] = {
        {"offset window", {metafile::OffsetWindowOrg{{50, 50}}}, {50, 50, 75, 75}, {10, 10}, {30, 30}},
        {"scale window", {metafile::ScaleWindowExt{{1, 2, 1, 2}}}, {0, 0, 25, 25}, {45, 45}, {55, 55}},
        {"viewport origin", {metafile::SetViewportOrg{{50, 50}}}, {0, 0, 25, 25}, {60, 60}, {10, 10}},
        {"offset viewport", {metafile::OffsetViewportOrg{{25, 25}}}, {0, 0, 25, 25}, {40, 40}, {10, 10}},
        {"scale viewport", {metafile::ScaleViewportExt{{1, 2, 1, 2}}}, {0, 0, 50, 50}, {20, 20}, {30, 30}},
        // The first viewport extent spans the target; a later one is measured against it.
        {"viewport extent",
         {metafile::SetViewportExt{{200, 200}}, metafile::SetViewportExt{{100, 100}}},
         {0, 0, 50, 50},
         {20, 20},
         {30, 30}},
        {"viewport in its units",
         {metafile::SetViewportExt{{200, 200}}, metafile::SetViewportOrg{{100, 100}}},
         {0, 0, 25, 25},
         {60, 60},
         {40, 40}},
        // Square units: the window's taller half is not stretched.
        {"isotropic", {metafile::SetMapMode{7}, metafile::SetWindowExt{{100, 50}}}, {0, 0, 50, 50}, {40, 40}, {40, 60}},
        {"anisotropic",
         {metafile::SetMapMode{8}, metafile::SetWindowExt{{100, 50}}},
         {0, 0, 50, 50},
         {40, 60},
         {60, 40}},
    };
    for (const MappingCase& c : cases) {
        std::vector<metafile::Record> records = c.mapping;
        for (metafile::Record r :
             std::vector<metafile::Record>{Solid(0, 0, 255), NullPen(), metafile::Rectangle{c.box}})
            records.push_back(r);
        const QImage image = Paint(Wmf(records), QSize(100, 100), QRect(0, 0, 100, 100));
        EXPECT_EQ(image.pixel(c.inside), qRgb(0, 0, 255)) << c.name;
        EXPECT_TRUE(IsWhite(image.pixel(c.outside))) << c.name;
    }
}

// --- clipping -------------------------------------------------------------------

metafile::Region Boxes(std::vector<metafile::Box> boxes)
{
    return metafile::Region{std::move(boxes)};
}

struct ClipCase {
    const char* name;
    std::vector<metafile::Record> clip;
    // Whether each quarter is drawn: top-left, top-right, bottom-left, bottom-right.
    bool drawn[4];
};

TEST(MetafilePainterTest, ClipRecordsAndRegionModes)
{
    const metafile::IntersectClipRect leftHalf{{0, 0, 50, 100}};
    const metafile::Region topHalf = Boxes({{0, 0, 100, 50}});
    const ClipCase cases[] = {
        {"intersect", {metafile::IntersectClipRect{{0, 0, 50, 50}}}, {true, false, false, false}},
        {"exclude", {metafile::ExcludeClipRect{{0, 0, 50, 50}}}, {false, true, true, true}},
        {"offset",
         {metafile::IntersectClipRect{{0, 0, 50, 50}}, metafile::OffsetClipRgn{{50, 50}}},
         {false, false, false, true}},
        {"region",
         {metafile::SelectClipRegion{Boxes({{0, 0, 50, 50}, {50, 50, 100, 100}})}},
         {true, false, false, true}},
        {"and", {leftHalf, metafile::SelectClipRegion{topHalf, metafile::kClipAnd}}, {true, false, false, false}},
        {"or", {leftHalf, metafile::SelectClipRegion{topHalf, metafile::kClipOr}}, {true, true, true, false}},
        {"xor", {leftHalf, metafile::SelectClipRegion{topHalf, metafile::kClipXor}}, {false, true, true, false}},
        {"diff", {leftHalf, metafile::SelectClipRegion{topHalf, metafile::kClipDiff}}, {false, false, true, false}},
        {"copy", {leftHalf, metafile::SelectClipRegion{topHalf, metafile::kClipCopy}}, {true, true, false, false}},
        {"lifted", {leftHalf, metafile::SelectClipRegion{std::nullopt, metafile::kClipCopy}}, {true, true, true, true}},
        {"path",
         {metafile::BeginPath{}, metafile::Rectangle{{50, 0, 100, 50}}, metafile::EndPath{},
          metafile::SelectClipPath{metafile::kClipCopy}},
         {false, true, false, false}},
        {"path and",
         {leftHalf, metafile::BeginPath{}, metafile::Rectangle{{0, 0, 100, 50}}, metafile::EndPath{},
          metafile::SelectClipPath{metafile::kClipAnd}},
         {true, false, false, false}},
        {"restored",
         {metafile::SaveDC{}, metafile::IntersectClipRect{{0, 0, 50, 50}}, metafile::RestoreDC{-1}},
         {true, true, true, true}},
        {"saved",
         {leftHalf, metafile::SaveDC{}, metafile::IntersectClipRect{{0, 0, 100, 50}}, metafile::RestoreDC{-1}},
         {true, false, true, false}},
    };
    for (const ClipCase& c : cases) {
        std::vector<metafile::Record> records = c.clip;
        for (metafile::Record r :
             std::vector<metafile::Record>{Solid(0, 0, 255), NullPen(), metafile::Rectangle{{0, 0, 100, 100}}})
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
    std::vector<metafile::Box> boxes;
    for (int i = 0; i < 25000; ++i)
        boxes.push_back({i % 50, i / 500, i % 50 + 1, i / 500 + 1});
    const QImage image =
        Paint(Wmf({metafile::IntersectClipRect{{0, 0, 50, 100}}, metafile::SelectClipRegion{Boxes(boxes)},
                   Solid(0, 0, 255), NullPen(), metafile::Rectangle{{0, 0, 100, 100}}}),
              QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 75), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(75, 25)));
}

// A .emf's clip region is in its device's pixels, whatever the mapping.
TEST(MetafilePainterTest, EmfRegionIsInDevicePixels)
{
    const QImage image =
        Paint(Emf({metafile::SetMapMode{8}, metafile::SetWindowExt{{10, 10}}, metafile::SetViewportExt{{100, 100}},
                   metafile::SelectClipRegion{Boxes({{0, 0, 50, 50}}), metafile::kClipCopy, true}, Solid(0, 0, 255),
                   NullPen(), metafile::Rectangle{{0, 0, 10, 10}}}),
              QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(40, 40), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(60, 60)));
    EXPECT_TRUE(IsWhite(image.pixel(40, 60)));
}

// The clip never lets drawing out of the target.
TEST(MetafilePainterTest, LiftedClipStaysInsideTheTarget)
{
    const QImage image = Paint(Wmf({metafile::SelectClipRegion{Boxes({{-100, -100, 200, 200}})}, Solid(0, 0, 255),
                                    NullPen(), metafile::Rectangle{{-500, -500, 500, 500}}}),
                               QSize(100, 100), QRect(10, 10, 50, 50));
    EXPECT_EQ(CountPixels(image, [](QRgb c) { return !IsWhite(c); }), 50 * 50);
}

// --- regions --------------------------------------------------------------------

TEST(MetafilePainterTest, FillFramePaintAndInvert)
{
    metafile::Brush red;
    red.colour = {255, 0, 0};
    // Two rectangles side by side: one region 20..60 x 20..60.
    const metafile::Region square = Boxes({{20, 20, 40, 60}, {40, 20, 60, 60}});
    struct Case {
        const char* name;
        std::vector<metafile::Record> records;
        QRgb centre;
        QRgb edge;  // just inside the left edge
    };
    const QRgb kWhite = qRgb(255, 255, 255);
    const Case cases[] = {
        {"fill", {Solid(0, 0, 255), metafile::FillRegion{square, red}}, qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {"paint", {Solid(0, 0, 255), metafile::PaintRegion{square}}, qRgb(0, 0, 255), qRgb(0, 0, 255)},
        {"frame", {metafile::FrameRegion{square, red, {3, 3}}}, kWhite, qRgb(255, 0, 0)},
        {"invert", {metafile::InvertRegion{square}}, qRgb(0, 0, 0), qRgb(0, 0, 0)},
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

QImage PaintAntialiased(const pictures::metafile::Metafile& metafile)
{
    QImage image(QSize(100, 100), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painting::PaintMetafile(painter, metafile, QRect(0, 0, 100, 100));
    painter.end();
    return image;
}

// One path of seven strips side by side, each its own figure, with edges
// between pixels: filled whole, without a lighter seam where they meet.
TEST(MetafilePainterTest, ManyFiguresFillWithoutSeams)
{
    for (int mode : {1, 2}) {
        std::vector<metafile::Record> records = {metafile::SetPolyFillMode{mode}, Solid(0, 0, 0), NullPen(),
                                                 metafile::BeginPath{}};
        for (int i = 0; i < 7; ++i) {
            const int left = 30 + 34 * i;
            const int right = left + 34;
            records.push_back(metafile::MoveTo{{left, 30}});
            records.push_back(metafile::PolylineTo{{{right, 30}, {right, 270}, {left, 270}}});
            records.push_back(metafile::CloseFigure{});
        }
        records.push_back(metafile::EndPath{});
        records.push_back(metafile::FillPath{});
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
    std::vector<metafile::Record> records = {Solid(0, 0, 255), NullPen(), metafile::BeginPath{}};
    for (int left : {10, 40, 70}) {
        records.push_back(metafile::MoveTo{{left, 10}});
        records.push_back(metafile::PolylineTo{{{left + 20, 10}, {left + 10, 40}}});
        records.push_back(metafile::CloseFigure{});
        records.push_back(metafile::MoveTo{{left, 90}});
        records.push_back(metafile::PolyBezierTo{{{left + 5, 90}, {left + 15, 90}, {left + 20, 90}}});
        records.push_back(metafile::LineTo{{left + 10, 60}});
        records.push_back(metafile::CloseFigure{});
    }
    records.push_back(metafile::EndPath{});
    records.push_back(metafile::FillPath{});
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
    const std::vector<metafile::Point> outer = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    const std::vector<metafile::Point> inner = {{30, 30}, {70, 30}, {70, 70}, {30, 70}};
    for (int mode : {1, 2}) {
        const std::vector<metafile::Record> start = {metafile::SetPolyFillMode{mode}, Solid(0, 0, 255), NullPen()};
        std::vector<metafile::Record> path = start;
        for (metafile::Record r :
             std::vector<metafile::Record>{metafile::BeginPath{}, metafile::Polygon{outer}, metafile::Polygon{inner},
                                           metafile::EndPath{}, metafile::FillPath{}})
            path.push_back(r);
        std::vector<metafile::Record> polygons = start;
        polygons.push_back(metafile::PolyPolygon{{outer, inner}});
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
            Paint(Wmf({Solid(255, 255, 0), NullPen(), metafile::Rectangle{{0, 50, 101, 101}}, metafile::SetRop2{c.mode},
                       SolidPen(255, 0, 0, 10), metafile::MoveTo{{50, 0}}, metafile::LineTo{{50, 100}}}),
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
    const QImage image = Paint(Wmf({metafile::SaveDC{}, metafile::SetRop2{7}, metafile::RestoreDC{-1}, Solid(0, 0, 255),
                                    NullPen(), metafile::Rectangle{{0, 0, 50, 101}}, metafile::SetRop2{7},
                                    metafile::PatBlt{{50, 0, 100, 100}, 0x00F00021}}),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 50), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(75, 50), qRgb(0, 0, 255));
}
