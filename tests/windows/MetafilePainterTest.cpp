// Playing metafile records with a QPainter: the sample files and small record
// lists, each painted onto a white image and checked pixel by pixel.

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pictures/Decoders.h"
#include "pictures/Metafile.h"
#include "platform/painting/MetafilePainter.h"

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

// --- the sample files ---------------------------------------------------------

// drawing.wmf: a red disc, centre (925, 925) and radius 662 of 1369 units,
// outlined in black: at 110 pixels, centre 74.3 and radius 53.2.
TEST(MetafilePainterSample, WmfRedDiscWithBlackOutline)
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
TEST(MetafilePainterSample, EmfRedDiscWithBlackOutline)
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
TEST(MetafilePainterSample, ChangedBytesPaintOnlyInsideTheTarget)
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

TEST(MetafilePainterMapping, WmfWindowIsStretchedOverTheTarget)
{
    // 200 logical units onto 100 pixels: the square 20..100 lands on 10..50.
    const QImage image = Paint(Wmf({Solid(0, 0, 255), NullPen(), mf::Rectangle{{20, 20, 100, 100}}}, 200),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(12, 12), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(48, 48), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(8, 30)));
    EXPECT_TRUE(IsWhite(image.pixel(52, 30)));
}

TEST(MetafilePainterMapping, WmfRecordsMoveTheWindow)
{
    // Origin 50,50 and extent 50,50: the rectangle 50..75 fills the top-left quarter.
    const QImage image = Paint(Wmf({mf::SetWindowOrg{{50, 50}}, mf::SetWindowExt{{50, 50}}, Solid(0, 0, 255), NullPen(),
                                    mf::Rectangle{{50, 50, 75, 75}}}),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(75, 75)));
}

TEST(MetafilePainterMapping, EmfAnisotropicWindowAndViewport)
{
    Metafile metafile = Wmf({mf::SetMapMode{8}, mf::SetWindowExt{{10, 10}}, mf::SetViewportExt{{100, 100}},
                             Solid(0, 255, 0), NullPen(), mf::Rectangle{{0, 0, 5, 5}}});
    metafile.enhanced = true;
    const QImage image = Paint(metafile, QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(0, 255, 0));
    EXPECT_TRUE(IsWhite(image.pixel(75, 75)));
}

TEST(MetafilePainterMapping, DrawingStaysInsideTheTarget)
{
    const QImage image = Paint(Wmf({Solid(0, 0, 255), NullPen(), mf::Rectangle{{-500, -500, 500, 500}}}),
                               QSize(100, 100), QRect(10, 10, 50, 50));
    EXPECT_EQ(image.pixel(30, 30), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(image.pixel(5, 5)));
    EXPECT_TRUE(IsWhite(image.pixel(70, 70)));
    EXPECT_EQ(CountPixels(image, [](QRgb c) { return !IsWhite(c); }), 50 * 50);
}

// --- state --------------------------------------------------------------------

TEST(MetafilePainterState, RestoreBringsBackTheSavedBrush)
{
    const QImage image = Paint(Wmf({Solid(255, 0, 0), NullPen(), mf::SaveDC{}, Solid(0, 0, 255), mf::RestoreDC{-1},
                                    mf::Rectangle{{0, 0, 50, 50}}, mf::Rectangle{{50, 50, 100, 100}}}),
                               QSize(100, 100), QRect(0, 0, 100, 100));
    EXPECT_EQ(image.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(75, 75), qRgb(255, 0, 0));
}

TEST(MetafilePainterState, PolygonWithPenAndBrush)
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

TEST(MetafilePainterState, BitmapStretchedOntoItsRectangle)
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

QImage PaintText(const mf::Text& text)
{
    mf::Font font;
    font.height = -40;
    mf::TextOut out;
    out.point = {5, 5};
    out.text = text;
    return Paint(Wmf({mf::SelectFont{font}, mf::SetBkMode{1}, mf::SetTextColor{{0, 0, 0}}, out}), QSize(100, 100),
                 QRect(0, 0, 100, 100));
}

TEST(MetafilePainterText, EightBitTextIsWindows1251)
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

}  // namespace
