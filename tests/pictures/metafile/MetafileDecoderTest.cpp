// Windows metafiles and enhanced metafiles: natural sizes from their headers,
// the records parsed from them, and damaged files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "support/MetafileBuilders.h"
#include "support/ErrorOf.h"
#include "support/PictureTestFiles.h"
#include "pictures/Decoders.h"
#include "pictures/metafile/Metafile.h"

using namespace pictures;
using picture_tests::Dib;
using picture_tests::EmfBuilder;
using picture_tests::Put32;
using picture_tests::PutAt32;
using picture_tests::ReadTestFile;
using picture_tests::WmfBuilder;

namespace {

using Decoder = std::unique_ptr<Picture> (*)(const std::vector<uint8_t>&);

const char* const kInvalid = "Metafile is not valid";

pictures::metafile::Metafile Load(const std::vector<uint8_t>& file, Decoder decode)
{
    std::unique_ptr<Picture> picture = decode(file);
    const pictures::metafile::Metafile* metafile = picture->Records();
    if (metafile == nullptr)
        throw std::runtime_error("no records");
    EXPECT_EQ(picture->Width(), metafile->width);
    EXPECT_EQ(picture->Height(), metafile->height);
    return *metafile;
}

std::string ErrorOf(const std::vector<uint8_t>& file, Decoder decode)
{
    return test_support::ErrorOf<PictureError>([&] { decode(file); });
}

template <class T>
std::vector<T> All(const pictures::metafile::Metafile& metafile)
{
    std::vector<T> found;
    for (const metafile::Record& record : metafile.records) {
        if (const T* r = std::get_if<T>(&record))
            found.push_back(*r);
    }
    return found;
}

// The last record of kind T before position `end`.
template <class T>
const T* LastBefore(const pictures::metafile::Metafile& metafile, size_t end)
{
    const T* found = nullptr;
    for (size_t i = 0; i < end && i < metafile.records.size(); ++i) {
        if (const T* r = std::get_if<T>(&metafile.records[i]))
            found = r;
    }
    return found;
}

template <class T>
size_t IndexOf(const pictures::metafile::Metafile& metafile)
{
    for (size_t i = 0; i < metafile.records.size(); ++i) {
        if (std::holds_alternative<T>(metafile.records[i]))
            return i;
    }
    return metafile.records.size();
}

bool SameColour(metafile::Colour a, metafile::Colour b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

const metafile::Colour kRed{255, 0, 0};
const metafile::Colour kBlack{0, 0, 0};

// --- the sample files ---------------------------------------------------------

struct SampleCase {
    const char* name;
    const char* file;
    Decoder decode;
    int width;
    int height;
    bool enhanced;
};

// Sizes worked out from the header bytes:
// drawing.wmf: placeable box 0,0 - 1369,1369 at 1200 units an inch:
//   1369 * 96 / 1200 = 109.5, rounded 110.
// drawing.emf: frame 0,0 - 2899,2899 hundredths of a millimetre:
//   2899 * 96 / 2540 = 109.6, rounded 110.
const SampleCase kSamples[] = {
    {"wmf", "metafile/drawing.wmf", DecodeMetafile, 110, 110, false},
    {"emf", "metafile/drawing.emf", DecodeMetafile, 110, 110, true},
};

void PrintTo(const SampleCase& c, std::ostream* out)
{
    *out << c.name;
}

TEST(MetafileDecoderTest, SamplesLoadAtTheirNaturalSize)
{
    for (const SampleCase& c : kSamples) {
        SCOPED_TRACE(testing::PrintToString(c));
        const pictures::metafile::Metafile metafile = Load(ReadTestFile(c.file), c.decode);
        EXPECT_EQ(metafile.width, c.width);
        EXPECT_EQ(metafile.height, c.height);
        EXPECT_EQ(metafile.enhanced, c.enhanced);
        EXPECT_FALSE(metafile.records.empty());
    }
}

// drawing.wmf: a red disc outlined in black, as one 69-point polygon.
TEST(MetafileDecoderTest, SampleWmfPolygonWithRedBrushAndWidePen)
{
    const pictures::metafile::Metafile metafile = Load(ReadTestFile("metafile/drawing.wmf"), DecodeMetafile);
    EXPECT_EQ(metafile.frame.left, 0);
    EXPECT_EQ(metafile.frame.top, 0);
    EXPECT_EQ(metafile.frame.right, 1369);
    EXPECT_EQ(metafile.frame.bottom, 1369);

    const auto extents = All<metafile::SetWindowExt>(metafile);
    ASSERT_EQ(extents.size(), 1u);
    EXPECT_EQ(extents[0].extent.x, 1369);
    EXPECT_EQ(extents[0].extent.y, 1369);

    const auto polygons = All<metafile::Polygon>(metafile);
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0].points.size(), 69u);
    EXPECT_EQ(polygons[0].points[0].x, 1587);
    EXPECT_EQ(polygons[0].points[0].y, 925);

    const size_t at = IndexOf<metafile::Polygon>(metafile);
    const auto* brush = LastBefore<metafile::SelectBrush>(metafile, at);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->brush.style, metafile::kBrushSolid);
    EXPECT_TRUE(SameColour(brush->brush.colour, kRed));
    const auto* pen = LastBefore<metafile::SelectPen>(metafile, at);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->pen.style & metafile::kPenStyleMask, metafile::kPenSolid);
    EXPECT_EQ(pen->pen.width, 13);
    EXPECT_TRUE(SameColour(pen->pen.colour, kBlack));
    // Before the wide pen the file selects its null pen.
    const auto pens = All<metafile::SelectPen>(metafile);
    ASSERT_GE(pens.size(), 2u);
    EXPECT_EQ(pens[0].pen.style & metafile::kPenStyleMask, metafile::kPenNull);
}

// drawing.emf: the same disc as a path of four Bezier arcs, stroked and filled.
TEST(MetafileDecoderTest, SampleEmfBezierPathWithRedBrushAndWidePen)
{
    const pictures::metafile::Metafile metafile = Load(ReadTestFile("metafile/drawing.emf"), DecodeMetafile);
    // 2899 hundredths of a millimetre on a device of 10205 pixels over 216 mm.
    EXPECT_NEAR(metafile.frame.right, 2899 * 10205.0 / 21600, 1e-9);
    EXPECT_NEAR(metafile.frame.bottom, 2899 * 13181.0 / 27900, 1e-9);

    const size_t begin = IndexOf<metafile::BeginPath>(metafile);
    ASSERT_LT(begin + 8, metafile.records.size());
    const auto* move = std::get_if<metafile::MoveTo>(&metafile.records[begin + 1]);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->point.x, 1331);
    EXPECT_EQ(move->point.y, 669);
    for (size_t i = 2; i < 6; ++i) {
        const auto* curve = std::get_if<metafile::PolyBezierTo>(&metafile.records[begin + i]);
        ASSERT_NE(curve, nullptr) << "record " << begin + i;
        EXPECT_EQ(curve->points.size(), 3u);
    }
    EXPECT_TRUE(std::holds_alternative<metafile::CloseFigure>(metafile.records[begin + 6]));
    EXPECT_TRUE(std::holds_alternative<metafile::EndPath>(metafile.records[begin + 7]));
    EXPECT_TRUE(std::holds_alternative<metafile::StrokeAndFillPath>(metafile.records[begin + 8]));

    const auto* brush = LastBefore<metafile::SelectBrush>(metafile, begin);
    ASSERT_NE(brush, nullptr);
    EXPECT_TRUE(SameColour(brush->brush.colour, kRed));
    const auto* pen = LastBefore<metafile::SelectPen>(metafile, begin);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->pen.width, 13);
    // Afterwards it selects the stock null brush and null pen.
    const auto* lastBrush = LastBefore<metafile::SelectBrush>(metafile, metafile.records.size());
    EXPECT_EQ(lastBrush->brush.style, metafile::kBrushNull);
    const auto* lastPen = LastBefore<metafile::SelectPen>(metafile, metafile.records.size());
    EXPECT_EQ(lastPen->pen.style & metafile::kPenStyleMask, metafile::kPenNull);
}

// --- natural sizes ------------------------------------------------------------

struct PlaceableCase {
    int16_t left, right;
    uint16_t inch;
    int expected;
};

TEST(MetafileDecoderTest, WmfNaturalSizePlaceableBoxAtNinetySixDotsAnInch)
{
    const PlaceableCase cases[] = {
        {0, 1369, 1200, 110},  // 109.5
        {0, 1440, 1440, 96},   // one inch
        {-50, 100, 96, 150},   // one unit a pixel, box not at the origin
        {0, 1000, 2540, 38},   // 37.8
        {0, 0, 1440, 0},
    };
    for (const PlaceableCase& c : cases) {
        WmfBuilder wmf;
        wmf.Add(0x041B, {10, 10, 0, 0});
        const pictures::metafile::Metafile metafile =
            Load(wmf.PlaceableFile(c.left, 0, c.right, 720, c.inch), DecodeMetafile);
        EXPECT_EQ(metafile.width, c.expected) << c.left << ".." << c.right << " at " << c.inch;
        EXPECT_EQ(metafile.height, std::lround(720.0 * 96 / c.inch)) << c.inch;
        EXPECT_EQ(metafile.frame.left, c.left);
        EXPECT_EQ(metafile.frame.right, c.right);
    }
}

TEST(MetafileDecoderTest, WmfNaturalSizeWithoutPlaceableHeaderTheWindowIsThePicture)
{
    WmfBuilder wmf;
    wmf.Add(0x020B, {20, 10});    // window origin y, x
    wmf.Add(0x020C, {100, 200});  // window extent y, x
    const pictures::metafile::Metafile metafile = Load(wmf.File(), DecodeMetafile);
    EXPECT_EQ(metafile.width, 200);
    EXPECT_EQ(metafile.height, 100);
    EXPECT_EQ(metafile.frame.left, 10);
    EXPECT_EQ(metafile.frame.top, 20);
    EXPECT_EQ(metafile.frame.right, 210);
    EXPECT_EQ(metafile.frame.bottom, 120);
}

struct DrawnBoundsCase {
    const char* name;
    std::vector<std::pair<uint16_t, std::vector<int32_t>>> records;
    metafile::Box expected;
};

TEST(MetafileDecoderTest, WmfNaturalSizeWithoutPlaceableHeaderOrWindowTheDrawingIsThePicture)
{
    const DrawnBoundsCase cases[] = {
        {"rectangle", {{0x041B, {40, 30, 10, 20}}}, {20, 10, 30, 40}},
        {"two shapes", {{0x041B, {128, 128, 16, 16}}, {0x0418, {200, 200, 100, 100}}}, {16, 16, 200, 200}},
        {"polygon", {{0x0324, {3, -5, 7, 50, 9, 20, 60}}}, {-5, 7, 50, 60}},
        {"lines", {{0x0213, {10, 5}}, {0x0213, {30, 70}}}, {5, 10, 70, 30}},
        {"blit without bitmap", {{0x0922, {0x0042, 0, 0, 0, 0, 5, 6, 2, 3}}}, {3, 2, 9, 7}},
        {"state records count for nothing", {{0x0209, {0, 0}}, {0x041B, {12, 11, 2, 1}}}, {1, 2, 11, 12}},
    };
    for (const DrawnBoundsCase& c : cases) {
        WmfBuilder wmf;
        for (const auto& [function, words] : c.records)
            wmf.Add(function, words);
        const pictures::metafile::Metafile metafile = Load(wmf.File(), DecodeMetafile);
        EXPECT_EQ(metafile.frame.left, c.expected.left) << c.name;
        EXPECT_EQ(metafile.frame.top, c.expected.top) << c.name;
        EXPECT_EQ(metafile.frame.right, c.expected.right) << c.name;
        EXPECT_EQ(metafile.frame.bottom, c.expected.bottom) << c.name;
        EXPECT_EQ(metafile.width, c.expected.right - c.expected.left) << c.name;
        EXPECT_EQ(metafile.height, c.expected.bottom - c.expected.top) << c.name;
    }
}

TEST(MetafileDecoderTest, WmfNaturalSizeWithoutPlaceableHeaderWindowOrDrawingIsRefused)
{
    WmfBuilder nothing;
    nothing.Add(0x0209, {0, 0});  // a text colour only
    EXPECT_EQ(ErrorOf(nothing.File(), DecodeMetafile), kInvalid);
    WmfBuilder tooLarge;
    tooLarge.Add(0x041B, {30000, 30000, -30000, -30000});
    EXPECT_EQ(ErrorOf(tooLarge.File(), DecodeMetafile), kInvalid);
}

TEST(MetafileDecoderTest, WmfNaturalSizePlaceableChecksumLeftZeroIsTaken)
{
    WmfBuilder wmf;
    wmf.Add(0x041B, {10, 10, 0, 0});
    std::vector<uint8_t> file = wmf.PlaceableFile(0, 0, 1440, 720, 1440);
    file[20] = file[21] = 0;
    const pictures::metafile::Metafile metafile = Load(file, DecodeMetafile);
    EXPECT_EQ(metafile.width, 96);
    EXPECT_EQ(metafile.height, 48);
    file[20] = 1;  // neither zero nor the sum
    EXPECT_EQ(ErrorOf(file, DecodeMetafile), kInvalid);
}

TEST(MetafileDecoderTest, EmfNaturalSizeFrameInHundredthsOfAMillimetreAtNinetySixDotsAnInch)
{
    struct Case {
        int32_t left, right;
        int expected;
    };
    const Case cases[] = {{0, 2899, 110}, {0, 2540, 96}, {100, 2640, 96}, {0, 1270, 48}, {0, 0, 0}};
    for (const Case& c : cases) {
        EmfBuilder emf;
        emf.frame[0] = c.left;
        emf.frame[2] = c.right;
        emf.frame[3] = 5080;
        const pictures::metafile::Metafile metafile = Load(emf.File(), DecodeMetafile);
        EXPECT_EQ(metafile.width, c.expected) << c.left << ".." << c.right;
        EXPECT_EQ(metafile.height, 192);
        // 4 device pixels to the millimetre.
        EXPECT_DOUBLE_EQ(metafile.frame.left, c.left * 0.04);
        EXPECT_DOUBLE_EQ(metafile.frame.right, c.right * 0.04);
    }
}

// --- records ------------------------------------------------------------------

TEST(MetafileDecoderTest, WmfParametersComeLastFirst)
{
    WmfBuilder wmf;
    wmf.Add(0x020C, {100, 100});
    wmf.Add(0x041B, {40, 30, 20, 10});                         // rectangle: bottom, right, top, left
    wmf.Add(0x061C, {6, 5, 40, 30, 20, 10});                   // round rect: corner h, w, then the box
    wmf.Add(0x081A, {1, 2, 3, 4, 40, 30, 20, 10});             // pie: end y, x, start y, x, box
    wmf.Add(0x0213, {-7, 8});                                  // line to y, x
    wmf.Add(0x0538, {2, 3, 2, 0, 0, 9, 0, 0, 9, 5, 5, 6, 6});  // two polygons of 3 and 2 points
    const pictures::metafile::Metafile metafile = Load(wmf.File(), DecodeMetafile);

    const auto rects = All<metafile::Rectangle>(metafile);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].box.left, 10);
    EXPECT_EQ(rects[0].box.top, 20);
    EXPECT_EQ(rects[0].box.right, 30);
    EXPECT_EQ(rects[0].box.bottom, 40);
    const auto rounds = All<metafile::RoundRect>(metafile);
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].corner.x, 5);
    EXPECT_EQ(rounds[0].corner.y, 6);
    EXPECT_EQ(rounds[0].box.left, 10);
    const auto arcs = All<metafile::ArcShape>(metafile);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].kind, metafile::ArcKind::Pie);
    EXPECT_EQ(arcs[0].start.x, 4);
    EXPECT_EQ(arcs[0].start.y, 3);
    EXPECT_EQ(arcs[0].end.x, 2);
    EXPECT_EQ(arcs[0].end.y, 1);
    const auto lines = All<metafile::LineTo>(metafile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].point.x, 8);
    EXPECT_EQ(lines[0].point.y, -7);
    const auto polys = All<metafile::PolyPolygon>(metafile);
    ASSERT_EQ(polys.size(), 1u);
    ASSERT_EQ(polys[0].polygons.size(), 2u);
    EXPECT_EQ(polys[0].polygons[0].size(), 3u);
    ASSERT_EQ(polys[0].polygons[1].size(), 2u);
    EXPECT_EQ(polys[0].polygons[1][1].x, 6);
}

// WMF objects take the lowest free slot of the table, freed slots included.
TEST(MetafileDecoderTest, WmfObjectsTakeTheLowestFreeSlot)
{
    WmfBuilder wmf;
    wmf.Add(0x020C, {100, 100});
    wmf.Add(0x02FA, {0, 1, 0, 0, 0});    // pen -> slot 0
    wmf.Add(0x02FC, {0, 0xFF00, 0, 0});  // green brush -> slot 1
    wmf.Add(0x01F0, {0});                // delete slot 0
    wmf.Add(0x02FC, {0, 0x00FF, 0, 0});  // red brush -> slot 0
    wmf.Add(0x012D, {0});
    wmf.Add(0x012D, {1});
    wmf.Add(0x012D, {5});  // empty slot: nothing happens
    const pictures::metafile::Metafile metafile = Load(wmf.File(), DecodeMetafile);
    const auto brushes = All<metafile::SelectBrush>(metafile);
    ASSERT_EQ(brushes.size(), 2u);
    EXPECT_TRUE(SameColour(brushes[0].brush.colour, kRed));
    EXPECT_TRUE(SameColour(brushes[1].brush.colour, metafile::Colour{0, 255, 0}));
    EXPECT_TRUE(All<metafile::SelectPen>(metafile).empty());
}

// Window and viewport offsets and scales, y first as the file stores them.
TEST(MetafileDecoderTest, WmfWindowAndViewportOffsetsAndScales)
{
    WmfBuilder wmf;
    wmf.Add(0x020C, {100, 100});
    wmf.Add(0x020F, {-3, 4});       // offset window origin by y, x
    wmf.Add(0x0211, {5, -6});       // offset viewport origin by y, x
    wmf.Add(0x0410, {2, 1, 4, 3});  // scale window extent: y denom, y num, x denom, x num
    wmf.Add(0x0412, {8, 7, 6, 5});  // scale viewport extent
    const pictures::metafile::Metafile metafile = Load(wmf.File(), DecodeMetafile);
    const auto windowOffsets = All<metafile::OffsetWindowOrg>(metafile);
    ASSERT_EQ(windowOffsets.size(), 1u);
    EXPECT_EQ(windowOffsets[0].offset.x, 4);
    EXPECT_EQ(windowOffsets[0].offset.y, -3);
    const auto viewportOffsets = All<metafile::OffsetViewportOrg>(metafile);
    ASSERT_EQ(viewportOffsets.size(), 1u);
    EXPECT_EQ(viewportOffsets[0].offset.x, -6);
    EXPECT_EQ(viewportOffsets[0].offset.y, 5);
    const auto windowScales = All<metafile::ScaleWindowExt>(metafile);
    ASSERT_EQ(windowScales.size(), 1u);
    EXPECT_EQ(windowScales[0].scale.xNum, 3);
    EXPECT_EQ(windowScales[0].scale.xDenom, 4);
    EXPECT_EQ(windowScales[0].scale.yNum, 1);
    EXPECT_EQ(windowScales[0].scale.yDenom, 2);
    const auto viewportScales = All<metafile::ScaleViewportExt>(metafile);
    ASSERT_EQ(viewportScales.size(), 1u);
    EXPECT_EQ(viewportScales[0].scale.xNum, 5);
    EXPECT_EQ(viewportScales[0].scale.yDenom, 8);
}

// A region object of two bands: one rectangle, then two side by side.
std::vector<int32_t> TwoBandRegion()
{
    return {0, 6,  0,  0,  0,  2,  0,  0, 0, 0, 0,  // header, two scans
            2, 10, 20, 10, 30, 2,                   // band 10..20: 10..30
            4, 20, 30, 10, 15, 25, 30, 4};          // band 20..30: 10..15 and 25..30
}

TEST(MetafileDecoderTest, WmfRegionsClipAndAreDrawn)
{
    WmfBuilder wmf;
    wmf.Add(0x020C, {100, 100});
    wmf.Add(0x06FF, TwoBandRegion());    // region -> slot 0
    wmf.Add(0x02FC, {0, 0x00FF, 0, 0});  // red brush -> slot 1
    wmf.Add(0x0416, {4, 3, 2, 1});       // intersect clip: bottom, right, top, left
    wmf.Add(0x0415, {8, 7, 6, 5});       // exclude clip
    wmf.Add(0x0220, {-2, 9});            // offset clip by y, x
    wmf.Add(0x012C, {0});                // select the region as the clip
    wmf.Add(0x012C, {1});                // a brush: the clip is lifted
    wmf.Add(0x0228, {0, 1});             // fill region 0 with brush 1
    wmf.Add(0x0429, {0, 1, 3, 2});       // frame it: region, brush, height, width
    wmf.Add(0x012B, {0});                // paint it
    wmf.Add(0x012A, {0});                // invert it
    wmf.Add(0x0228, {1, 0});             // arguments the wrong way round: nothing
    const pictures::metafile::Metafile metafile = Load(wmf.File(), DecodeMetafile);

    const auto excluded = All<metafile::ExcludeClipRect>(metafile);
    ASSERT_EQ(excluded.size(), 1u);
    EXPECT_EQ(excluded[0].box.left, 5);
    EXPECT_EQ(excluded[0].box.bottom, 8);
    const auto offsets = All<metafile::OffsetClipRgn>(metafile);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].offset.x, 9);
    EXPECT_EQ(offsets[0].offset.y, -2);
    const auto clips = All<metafile::SelectClipRegion>(metafile);
    ASSERT_EQ(clips.size(), 2u);
    ASSERT_TRUE(clips[0].region.has_value());
    EXPECT_EQ(clips[0].mode, metafile::kClipCopy);
    EXPECT_FALSE(clips[0].deviceUnits);
    const std::vector<metafile::Box>& boxes = clips[0].region->boxes;
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].left, 10);
    EXPECT_EQ(boxes[0].top, 10);
    EXPECT_EQ(boxes[0].right, 30);
    EXPECT_EQ(boxes[0].bottom, 20);
    EXPECT_EQ(boxes[2].left, 25);
    EXPECT_EQ(boxes[2].top, 20);
    EXPECT_EQ(boxes[2].right, 30);
    EXPECT_EQ(boxes[2].bottom, 30);
    EXPECT_FALSE(clips[1].region.has_value());

    const auto fills = All<metafile::FillRegion>(metafile);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].region.boxes.size(), 3u);
    EXPECT_TRUE(SameColour(fills[0].brush.colour, kRed));
    const auto frames = All<metafile::FrameRegion>(metafile);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size.x, 2);
    EXPECT_EQ(frames[0].size.y, 3);
    EXPECT_EQ(All<metafile::PaintRegion>(metafile).size(), 1u);
    EXPECT_EQ(All<metafile::InvertRegion>(metafile).size(), 1u);
}

// Region data: the 32-byte header, then the rectangles.
std::vector<uint32_t> RegionData(const std::vector<metafile::Box>& boxes)
{
    std::vector<uint32_t> data = {
        32, 1, static_cast<uint32_t>(boxes.size()), static_cast<uint32_t>(16 * boxes.size()), 0, 0, 0, 0};
    for (const metafile::Box& b : boxes) {
        for (int32_t v : {b.left, b.top, b.right, b.bottom})
            data.push_back(static_cast<uint32_t>(v));
    }
    return data;
}

std::vector<uint32_t> Joined(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(MetafileDecoderTest, EmfClipRegionsAndRegionDrawing)
{
    const std::vector<uint32_t> region = RegionData({{1, 2, 3, 4}, {5, 6, 7, 8}});
    const uint32_t size = static_cast<uint32_t>(4 * region.size());
    EmfBuilder emf;
    emf.Add(39, {1, 0, 0x0000FF, 0});                             // red brush, handle 1
    emf.Add(75, Joined({size, 4}, region));                       // clip: subtract the region
    emf.Add(75, {0, 5});                                          // copy of no region: clip lifted
    emf.Add(75, {0, 1});                                          // and with no region: nothing
    emf.Add(75, Joined({size, 9}, region));                       // unknown mode: nothing
    emf.Add(75, Joined({size + 16, 1}, region));                  // longer than the record: skipped
    emf.Add(29, {10, 20, 30, 40});                                // exclude clip rect
    emf.Add(26, {static_cast<uint32_t>(-3), 4});                  // offset clip
    emf.Add(67, {3});                                             // clip path, xor
    emf.Add(71, Joined({0, 0, 0, 0, size, 1}, region));           // fill with brush 1
    emf.Add(71, Joined({0, 0, 0, 0, size, 7}, region));           // no such brush: nothing
    emf.Add(71, Joined({0, 0, 0, 0, size, 0x80000004}, region));  // the black stock brush
    emf.Add(72, Joined({0, 0, 0, 0, size, 1, 2, 3}, region));     // frame 2 by 3
    emf.Add(73, Joined({0, 0, 0, 0, size}, region));              // invert
    emf.Add(74, Joined({0, 0, 0, 0, size}, region));              // paint
    emf.Add(31, {1, 2, 3, 4});                                    // scale viewport extent
    emf.Add(32, {5, 6, 7, 8});                                    // scale window extent
    const pictures::metafile::Metafile metafile = Load(emf.File(), DecodeMetafile);

    const auto clips = All<metafile::SelectClipRegion>(metafile);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].mode, metafile::kClipDiff);
    EXPECT_TRUE(clips[0].deviceUnits);
    ASSERT_TRUE(clips[0].region.has_value());
    ASSERT_EQ(clips[0].region->boxes.size(), 2u);
    EXPECT_EQ(clips[0].region->boxes[1].left, 5);
    EXPECT_EQ(clips[0].region->boxes[1].bottom, 8);
    EXPECT_EQ(clips[1].mode, metafile::kClipCopy);
    EXPECT_FALSE(clips[1].region.has_value());

    const auto excluded = All<metafile::ExcludeClipRect>(metafile);
    ASSERT_EQ(excluded.size(), 1u);
    EXPECT_EQ(excluded[0].box.right, 30);
    const auto offsets = All<metafile::OffsetClipRgn>(metafile);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].offset.x, -3);
    const auto paths = All<metafile::SelectClipPath>(metafile);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].mode, metafile::kClipXor);

    const auto fills = All<metafile::FillRegion>(metafile);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_TRUE(SameColour(fills[0].brush.colour, kRed));
    EXPECT_TRUE(SameColour(fills[1].brush.colour, metafile::Colour{0, 0, 0}));
    EXPECT_EQ(fills[0].region.boxes.size(), 2u);
    const auto frames = All<metafile::FrameRegion>(metafile);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size.x, 2);
    EXPECT_EQ(frames[0].size.y, 3);
    EXPECT_EQ(All<metafile::InvertRegion>(metafile).size(), 1u);
    EXPECT_EQ(All<metafile::PaintRegion>(metafile).size(), 1u);
    const auto viewportScales = All<metafile::ScaleViewportExt>(metafile);
    ASSERT_EQ(viewportScales.size(), 1u);
    EXPECT_EQ(viewportScales[0].scale.xNum, 1);
    EXPECT_EQ(viewportScales[0].scale.yDenom, 4);
    const auto windowScales = All<metafile::ScaleWindowExt>(metafile);
    ASSERT_EQ(windowScales.size(), 1u);
    EXPECT_EQ(windowScales[0].scale.xDenom, 6);
}

// A region's rectangles count against the points a file may hold.
TEST(MetafileDecoderTest, EmfRegionRectanglesCountAgainstThePointBudget)
{
    std::vector<metafile::Box> boxes(100000, metafile::Box{0, 0, 1, 1});
    const std::vector<uint32_t> region = RegionData(boxes);
    EmfBuilder emf;
    for (int i = 0; i < 21; ++i)
        emf.Add(74, Joined({0, 0, 0, 0, static_cast<uint32_t>(4 * region.size())}, region));
    EXPECT_EQ(ErrorOf(emf.File(), DecodeMetafile), kInvalid);
    emf.records.clear();
    for (int i = 0; i < 19; ++i)
        emf.Add(74, Joined({0, 0, 0, 0, static_cast<uint32_t>(4 * region.size())}, region));
    EXPECT_EQ(All<metafile::PaintRegion>(Load(emf.File(), DecodeMetafile)).size(), 19u);
}

// The mix of pen and brush with the picture below, in both kinds of file.
TEST(MetafileDecoderTest, PenMixModes)
{
    for (int mode : {7, 13, 11}) {
        WmfBuilder wmf;
        wmf.Add(0x020C, {100, 100});
        wmf.Add(0x0104, {mode});
        EmfBuilder emf;
        emf.Add(20, {static_cast<uint32_t>(mode)});
        for (const pictures::metafile::Metafile& metafile :
             {Load(wmf.File(), DecodeMetafile), Load(emf.File(), DecodeMetafile)}) {
            const auto mixes = All<metafile::SetRop2>(metafile);
            ASSERT_EQ(mixes.size(), 1u) << mode;
            EXPECT_EQ(mixes[0].mode, mode);
        }
    }
}

TEST(MetafileDecoderTest, EmfHandlesStockObjectsAndDeletion)
{
    EmfBuilder emf;
    emf.Add(39, {1, 0, 0x00FF0000, 0});  // blue brush as handle 1
    emf.Add(37, {1});
    emf.Add(40, {1});
    emf.Add(37, {1});           // deleted: nothing happens
    emf.Add(37, {0x80000004});  // stock black brush
    emf.Add(37, {0x80000008});  // stock null pen
    const pictures::metafile::Metafile metafile = Load(emf.File(), DecodeMetafile);
    const auto brushes = All<metafile::SelectBrush>(metafile);
    ASSERT_EQ(brushes.size(), 2u);
    EXPECT_TRUE(SameColour(brushes[0].brush.colour, metafile::Colour{0, 0, 255}));
    EXPECT_TRUE(SameColour(brushes[1].brush.colour, kBlack));
    const auto pens = All<metafile::SelectPen>(metafile);
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_EQ(pens[0].pen.style & metafile::kPenStyleMask, metafile::kPenNull);
}

TEST(MetafileDecoderTest, ShortAndUnknownRecordsAreSkipped)
{
    WmfBuilder wmf;
    wmf.Add(0x020C, {100, 100});
    wmf.Add(0x0213, {});          // line to without its point
    wmf.Add(0x0324, {50, 1, 2});  // polygon claiming 50 points
    wmf.Add(0x0999, {1, 2, 3});   // unknown
    wmf.Add(0x0214, {7, 5});      // move to 5, 7
    const pictures::metafile::Metafile w = Load(wmf.File(), DecodeMetafile);
    ASSERT_EQ(w.records.size(), 2u);
    const auto* move = std::get_if<metafile::MoveTo>(&w.records[1]);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->point.x, 5);
    EXPECT_EQ(move->point.y, 7);

    EmfBuilder emf;
    emf.Add(24, {});                     // text colour without the colour
    emf.Add(1000, {1, 2, 3});            // unknown
    emf.Add(3, {0, 0, 0, 0, 99, 1, 2});  // polygon claiming 99 points
    emf.Add(18, {1});                    // transparent background
    const pictures::metafile::Metafile e = Load(emf.File(), DecodeMetafile);
    ASSERT_EQ(e.records.size(), 1u);
    const auto* mode = std::get_if<metafile::SetBkMode>(&e.records[0]);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->mode, 1);
}

TEST(MetafileDecoderTest, WmfTextKeepsItsBytes)
{
    WmfBuilder wmf;
    wmf.Add(0x020C, {100, 100});
    // "Abc" padded to a word, then y, x.
    wmf.AddBytes(0x0521, {3, 0, 'A', 'b', 'c', 0, 9, 0, 8, 0});
    // Extended text at 8, 9, two bytes, opaque box 1,2-3,4.
    wmf.AddBytes(0x0A32, {9, 0, 8, 0, 2, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0xC0, 0xE1});
    const pictures::metafile::Metafile metafile = Load(wmf.File(), DecodeMetafile);
    const auto texts = All<metafile::TextOut>(metafile);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text.bytes, "Abc");
    EXPECT_FALSE(texts[0].text.isWide);
    EXPECT_EQ(texts[0].point.x, 8);
    EXPECT_EQ(texts[0].point.y, 9);
    EXPECT_EQ(texts[1].text.bytes, "\xC0\xE1");
    EXPECT_EQ(texts[1].options, 2u);
    EXPECT_EQ(texts[1].box.left, 1);
    EXPECT_EQ(texts[1].box.bottom, 4);
    EXPECT_EQ(texts[1].point.x, 8);
}

TEST(MetafileDecoderTest, EmfWideText)
{
    EmfBuilder emf;
    // Bounds, graphics mode, scales, reference 5,6, two characters at byte 76,
    // no options, no box, no spacing, then the characters.
    emf.Add(84, {0, 0, 0, 0, 1, 0, 0, 5, 6, 2, 76, 0, 0, 0, 0, 0, 0, 0x007A0416});
    const pictures::metafile::Metafile metafile = Load(emf.File(), DecodeMetafile);
    const auto texts = All<metafile::TextOut>(metafile);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].text.isWide);
    EXPECT_EQ(texts[0].text.wide, u"\u0416z");
    EXPECT_EQ(texts[0].point.x, 5);
    EXPECT_EQ(texts[0].point.y, 6);
}

// A 2 x 2 bitmap of 24 bits, rows of 8 bytes stored bottom row first:
// top row red, green; bottom row blue, white.
std::vector<uint8_t> TwoByTwoDib()
{
    Dib dib;
    dib.width = 2;
    dib.height = 2;
    dib.bitCount = 24;
    dib.bits = {0xFF, 0, 0,    0xFF, 0xFF, 0xFF, 0, 0,   // blue, white
                0,    0, 0xFF, 0,    0xFF, 0,    0, 0};  // red, green
    return dib.Bytes();
}

void ExpectTwoByTwo(const metafile::Bitmap& bitmap)
{
    ASSERT_NE(bitmap.image, nullptr);
    ASSERT_EQ(bitmap.image->width, 2);
    ASSERT_EQ(bitmap.image->height, 2);
    EXPECT_EQ(bitmap.image->At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(bitmap.image->At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(bitmap.image->At(0, 1), 0xFF0000FFu);
    EXPECT_EQ(bitmap.image->At(1, 1), 0xFFFFFFFFu);
}

TEST(MetafileDecoderTest, WmfStretchedBitmap)
{
    WmfBuilder wmf;
    wmf.Add(0x020C, {100, 100});
    std::vector<uint8_t> params;
    for (int w : {0x0020, 0x00CC, 0, 2, 2, 0, 0, 20, 10, 4, 3})
        picture_tests::Put16(params, w);
    const std::vector<uint8_t> dib = TwoByTwoDib();
    params.insert(params.end(), dib.begin(), dib.end());
    wmf.AddBytes(0x0F43, params);
    const pictures::metafile::Metafile metafile = Load(wmf.File(), DecodeMetafile);
    const auto bitmaps = All<metafile::Bitmap>(metafile);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].dest.left, 3);
    EXPECT_EQ(bitmaps[0].dest.top, 4);
    EXPECT_EQ(bitmaps[0].dest.right, 13);
    EXPECT_EQ(bitmaps[0].dest.bottom, 24);
    EXPECT_EQ(bitmaps[0].source.top, 0);
    EXPECT_EQ(bitmaps[0].source.bottom, 2);
    EXPECT_EQ(bitmaps[0].rop, 0x00CC0020u);
    ExpectTwoByTwo(bitmaps[0]);
}

struct DeviceBitmapCase {
    const char* name;
    uint16_t function;
    std::vector<int> header;  // width, height, row bytes, planes, bits a pixel
    std::vector<uint8_t> rows;
    std::vector<uint32_t> expected;  // the pixels, top row first; none: the record is skipped
};

// The blit records that carry a device-dependent bitmap instead of a DIB.
TEST(MetafileDecoderTest, WmfDeviceDependentBitmaps)
{
    const std::vector<uint8_t> rows32 = {0xFF, 0, 0,    0, 0xFF, 0xFF, 0xFF, 0,   // blue, white (bottom)
                                         0,    0, 0xFF, 0, 0,    0xFF, 0,    0};  // red, green (top)
    const std::vector<uint8_t> rows24 = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0};
    const std::vector<uint32_t> colours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    const DeviceBitmapCase cases[] = {
        {"32 bits, plain", 0x0922, {2, 2, 8, 1, 32}, rows32, colours},
        {"32 bits, stretched", 0x0B23, {2, 2, 8, 1, 32}, rows32, colours},
        {"24 bits, rows of whole words", 0x0922, {2, 2, 6, 1, 24}, rows24, colours},
        {"two colours",
         0x0B23,
         {2, 2, 2, 1, 1},
         {0x40, 0, 0x80, 0},
         {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}},
        {"row bytes not the width's", 0x0922, {2, 2, 40, 1, 1}, std::vector<uint8_t>(80), {}},
        {"four planes", 0x0922, {2, 2, 2, 4, 1}, {0, 0, 0, 0}, {}},
        {"palette depth", 0x0922, {2, 2, 2, 1, 8}, {0, 0, 0, 0}, {}},
        {"rows cut short", 0x0922, {2, 2, 8, 1, 32}, std::vector<uint8_t>(rows32.begin(), rows32.begin() + 12), {}},
    };
    for (const DeviceBitmapCase& c : cases) {
        WmfBuilder wmf;
        wmf.Add(0x020C, {100, 100});
        std::vector<uint8_t> params;
        picture_tests::Put32(params, 0x00CC0020);
        const bool stretch = c.function == 0x0B23;
        if (stretch) {
            picture_tests::Put16(params, 2);  // source height, width
            picture_tests::Put16(params, 2);
        }
        for (int w : {0, 0, 20, 10, 4, 3})  // source y, x, height, width, y, x
            picture_tests::Put16(params, static_cast<uint32_t>(w));
        picture_tests::Put16(params, 0);  // type
        picture_tests::Put16(params, static_cast<uint32_t>(c.header[0]));
        picture_tests::Put16(params, static_cast<uint32_t>(c.header[1]));
        picture_tests::Put16(params, static_cast<uint32_t>(c.header[2]));
        params.push_back(static_cast<uint8_t>(c.header[3]));
        params.push_back(static_cast<uint8_t>(c.header[4]));
        params.insert(params.end(), c.rows.begin(), c.rows.end());
        wmf.AddBytes(c.function, params);
        const pictures::metafile::Metafile metafile = Load(wmf.File(), DecodeMetafile);
        const auto bitmaps = All<metafile::Bitmap>(metafile);
        if (c.expected.empty()) {
            EXPECT_TRUE(bitmaps.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(bitmaps.size(), 1u) << c.name;
        const metafile::Bitmap& bitmap = bitmaps[0];
        EXPECT_EQ(bitmap.dest.left, 3) << c.name;
        EXPECT_EQ(bitmap.dest.top, 4) << c.name;
        EXPECT_EQ(bitmap.dest.right, 13) << c.name;
        EXPECT_EQ(bitmap.dest.bottom, 24) << c.name;
        EXPECT_EQ(bitmap.source.right, stretch ? 2 : 10) << c.name;
        EXPECT_EQ(bitmap.rop, 0x00CC0020u) << c.name;
        ASSERT_NE(bitmap.image, nullptr) << c.name;
        ASSERT_EQ(bitmap.image->width, 2) << c.name;
        ASSERT_EQ(bitmap.image->height, 2) << c.name;
        EXPECT_EQ(bitmap.image->At(0, 0), c.expected[0]) << c.name;
        EXPECT_EQ(bitmap.image->At(1, 0), c.expected[1]) << c.name;
        EXPECT_EQ(bitmap.image->At(0, 1), c.expected[2]) << c.name;
        EXPECT_EQ(bitmap.image->At(1, 1), c.expected[3]) << c.name;
    }
}

TEST(MetafileDecoderTest, EmfStretchedBitmap)
{
    const std::vector<uint8_t> dib = TwoByTwoDib();
    const uint32_t infoSize = 40;
    const uint32_t bitsSize = static_cast<uint32_t>(dib.size()) - infoSize;
    // Header (8), bounds (16), then 14 dwords: the bitmap starts at byte 80.
    std::vector<uint32_t> dwords = {0,        0, 0,          0,  3, 4, 0, 0, 2, 2, 80, infoSize, 80 + infoSize,
                                    bitsSize, 0, 0x00CC0020, 10, 20};
    for (size_t i = 0; i < dib.size(); i += 4) {
        uint32_t d = 0;
        for (size_t k = 0; k < 4 && i + k < dib.size(); ++k)
            d |= uint32_t{dib[i + k]} << (8 * k);
        dwords.push_back(d);
    }
    EmfBuilder emf;
    emf.Add(81, dwords);
    const pictures::metafile::Metafile metafile = Load(emf.File(), DecodeMetafile);
    const auto bitmaps = All<metafile::Bitmap>(metafile);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].dest.left, 3);
    EXPECT_EQ(bitmaps[0].dest.right, 13);
    EXPECT_EQ(bitmaps[0].dest.bottom, 24);
    ExpectTwoByTwo(bitmaps[0]);

    // The same record with its bitmap offsets pointing outside it is skipped.
    EmfBuilder bad;
    dwords[10] = 4000;
    bad.Add(81, dwords);
    EXPECT_TRUE(All<metafile::Bitmap>(Load(bad.File(), DecodeMetafile)).empty());
}

// --- damaged files ------------------------------------------------------------

struct DamageCase {
    std::string name;
    std::vector<uint8_t> bytes;
    Decoder decode;
};

std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, const std::function<void(std::vector<uint8_t>&)>& change)
{
    change(bytes);
    return bytes;
}

std::vector<DamageCase> DamageCases()
{
    const std::vector<uint8_t> wmf = ReadTestFile("metafile/drawing.wmf");
    const std::vector<uint8_t> emf = ReadTestFile("metafile/drawing.emf");
    const auto cut = [](const std::vector<uint8_t>& b, size_t n) {
        return std::vector<uint8_t>(b.begin(), b.begin() + n);
    };
    // drawing.wmf's first record follows its 22-byte placeable and 18-byte headers.
    constexpr size_t kWmfFirstRecord = 40;
    constexpr size_t kEmfFirstRecord = 0xD0;
    return {
        {"empty_wmf", {}, DecodeMetafile},
        {"empty_emf", {}, DecodeMetafile},
        {"wmf_placeable_cut", cut(wmf, 10), DecodeMetafile},
        {"wmf_header_cut", cut(wmf, 30), DecodeMetafile},
        {"wmf_bad_checksum", Changed(wmf, [](auto& b) { b[20] ^= 1; }), DecodeMetafile},
        {"wmf_bad_key", Changed(wmf, [](auto& b) { b[0] = 0; }), DecodeMetafile},
        {"wmf_zero_inch",
         Changed(wmf,
                 [](auto& b) {
                     b[14] = b[15] = 0;
                     b[20] ^= 0xB0;
                     b[21] ^= 0x04;
                 }),
         DecodeMetafile},
        {"wmf_bad_type", Changed(wmf, [](auto& b) { b[22] = 3; }), DecodeMetafile},
        {"wmf_bad_header_size", Changed(wmf, [](auto& b) { b[24] = 10; }), DecodeMetafile},
        {"wmf_record_past_end", Changed(wmf, [](auto& b) { PutAt32(b, kWmfFirstRecord, 0x10000); }), DecodeMetafile},
        {"wmf_zero_size_record", Changed(wmf, [](auto& b) { PutAt32(b, kWmfFirstRecord, 0); }), DecodeMetafile},
        {"wmf_cut_in_polygon", cut(wmf, 300), DecodeMetafile},
        {"emf_header_cut", cut(emf, 60), DecodeMetafile},
        {"emf_bad_signature", Changed(emf, [](auto& b) { b[40] = 'X'; }), DecodeMetafile},
        {"emf_shorter_than_it_says", cut(emf, 600), DecodeMetafile},
        {"emf_header_size_small", Changed(emf, [](auto& b) { PutAt32(b, 4, 40); }), DecodeMetafile},
        {"emf_header_past_end", Changed(emf, [](auto& b) { PutAt32(b, 4, 4000); }), DecodeMetafile},
        {"emf_zero_millimetres", Changed(emf, [](auto& b) { PutAt32(b, 80, 0); }), DecodeMetafile},
        {"emf_record_past_end", Changed(emf, [](auto& b) { PutAt32(b, kEmfFirstRecord + 4, 0x10000); }),
         DecodeMetafile},
        {"emf_zero_size_record", Changed(emf, [](auto& b) { PutAt32(b, kEmfFirstRecord + 4, 0); }), DecodeMetafile},
        {"emf_record_size_4", Changed(emf, [](auto& b) { PutAt32(b, kEmfFirstRecord + 4, 4); }), DecodeMetafile},
    };
}

void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

TEST(MetafileDecoderTest, DamagedMetafilesAreNotValid)
{
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(testing::PrintToString(c));
        EXPECT_EQ(ErrorOf(c.bytes, c.decode), kInvalid);
    }
}

// Every byte changed in turn, and every length cut short: each copy either
// loads or is refused with the metafile message, and the record loops end.
TEST(MetafileDecoderTest, DamagedEveryByteAndEveryLength)
{
    for (const SampleCase& sample : kSamples) {
        const std::vector<uint8_t> file = ReadTestFile(sample.file);
        int loaded = 0;
        int refused = 0;
        const auto attempt = [&](const std::vector<uint8_t>& bytes) {
            try {
                const std::unique_ptr<Picture> picture = sample.decode(bytes);
                ASSERT_NE(picture->Records(), nullptr);
                ++loaded;
            } catch (const PictureError& e) {
                ASSERT_STREQ(e.what(), kInvalid);
                ++refused;
            }
        };
        for (size_t i = 0; i < file.size(); ++i) {
            for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80}, static_cast<uint8_t>(file[i] ^ 1)}) {
                std::vector<uint8_t> bytes = file;
                bytes[i] = value;
                attempt(bytes);
            }
            attempt(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(i)));
        }
        // Changing a drawing parameter leaves a valid file; changing a header field does not.
        EXPECT_GT(loaded, 0) << sample.name;
        EXPECT_GT(refused, 0) << sample.name;
    }
}

}  // namespace
