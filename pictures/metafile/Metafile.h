#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "pictures/Picture.h"

// A Windows metafile (.wmf) or enhanced metafile (.emf) parsed into plain
// drawing records, so that the painter needs no knowledge of either format.
// Object handles are resolved while parsing: selecting a pen, brush or font
// gives a record that carries the whole object. Coordinates are the file's
// logical units.
namespace pictures::metafile {

// A metafile's natural size is shown at the screen's 96 pixels an inch; the
// sizes in its header are hundredths of a millimetre (.emf) or units of a
// stated inch (.wmf).
inline constexpr int kScreenDpi = 96;
inline constexpr int kHundredthMmPerInch = 2540;

// ExtTextOut options, as both kinds store them.
inline constexpr uint32_t kEtoOpaque = 0x0002;      // fill the box with the background colour
inline constexpr uint32_t kEtoClipped = 0x0004;     // clip the text to the box
inline constexpr uint32_t kEtoNoRect = 0x0100;      // a small .emf text record without a box
inline constexpr uint32_t kEtoSmallChars = 0x0200;  // ... and with 8-bit characters

// The raster operation of a plain copy, for bitmap records that name none.
inline constexpr uint32_t kSrcCopy = 0x00CC0020;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// Text as stored in the file: 8-bit bytes (ANSI code page) or UTF-16.
struct Text {
    std::string bytes;
    std::u16string wide;
    bool isWide = false;
};

enum PenStyle : uint32_t {
    kPenSolid = 0,
    kPenDash = 1,
    kPenDot = 2,
    kPenDashDot = 3,
    kPenDashDotDot = 4,
    kPenNull = 5,
    kPenInsideFrame = 6,
};
constexpr uint32_t kPenStyleMask = 0x0F;

struct Pen {
    uint32_t style = kPenSolid;  // low four bits: PenStyle; the rest: caps and joins
    int32_t width = 0;           // logical units; 0 means one device pixel
    Colour colour;
};

enum BrushStyle : uint32_t { kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2, kBrushPattern = 3 };

struct Brush {
    uint32_t style = kBrushSolid;
    Colour colour{255, 255, 255};
    uint32_t hatch = 0;                    // HS_* when hatched
    std::shared_ptr<const Image> pattern;  // when kBrushPattern
};

struct Font {
    int32_t height = 0;  // logical units; < 0: character height, > 0: cell height
    int32_t width = 0;
    int32_t escapement = 0;  // tenths of a degree, anticlockwise
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charset = 0;
    Text face;
};

// A 2-D affine transform: x' = m11*x + m21*y + dx, y' = m12*x + m22*y + dy.
struct Xform {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// Mapping and state.
struct SetWindowOrg {
    Point origin;
};
struct SetWindowExt {
    Point extent;
};
struct SetViewportOrg {
    Point origin;
};
struct SetViewportExt {
    Point extent;
};
struct SetMapMode {
    int32_t mode = 1;
};  // MM_TEXT 1 ... MM_ANISOTROPIC 8
struct SetWorldTransform {
    Xform xform;
};
struct ModifyWorldTransform {
    Xform xform;
    uint32_t mode = 1;
};  // 1 identity, 2 left, 3 right, 4 set
struct SaveDC {};
struct RestoreDC {
    int32_t which = -1;
};  // < 0: relative to the newest, > 0: absolute level
struct OffsetWindowOrg {
    Point offset;
};
struct OffsetViewportOrg {
    Point offset;
};
// Each extent becomes extent * num / denom.
struct Scale {
    int32_t xNum = 1, xDenom = 1, yNum = 1, yDenom = 1;
};
struct ScaleWindowExt {
    Scale scale;
};
struct ScaleViewportExt {
    Scale scale;
};

// Clipping. A region is a set of rectangles.
struct Region {
    std::vector<Box> boxes;
};
// How a new clip combines with the one in force.
enum ClipMode : int32_t { kClipAnd = 1, kClipOr = 2, kClipXor = 3, kClipDiff = 4, kClipCopy = 5 };
struct IntersectClipRect {
    Box box;
};
struct ExcludeClipRect {
    Box box;
};
struct OffsetClipRgn {
    Point offset;
};
// Without a region (kClipCopy only) the clip is lifted. A .emf gives the
// region in its device's pixels, a .wmf in logical units.
struct SelectClipRegion {
    std::optional<Region> region;
    int32_t mode = kClipCopy;
    bool deviceUnits = false;
};
// The path just ended becomes the clip, combined by `mode`.
struct SelectClipPath {
    int32_t mode = kClipCopy;
};

// Objects and attributes.
struct SelectPen {
    Pen pen;
};
struct SelectBrush {
    Brush brush;
};
struct SelectFont {
    Font font;
};
struct SetTextColor {
    Colour colour;
};
struct SetBkColor {
    Colour colour;
};
struct SetBkMode {
    int32_t mode = 2;
};  // 1 transparent, 2 opaque
struct SetTextAlign {
    uint32_t align = 0;
};  // TA_* flags
struct SetPolyFillMode {
    int32_t mode = 1;
};  // 1 alternate, 2 winding
// How the pen and brush mix with what lies below: R2_* 1 ... 16, 13 copies.
struct SetRop2 {
    int32_t mode = 13;
};

// Drawing.
struct MoveTo {
    Point point;
};
struct LineTo {
    Point point;
};
struct Polyline {
    std::vector<Point> points;
};
struct PolylineTo {
    std::vector<Point> points;
};
struct Polygon {
    std::vector<Point> points;
};
struct PolyPolyline {
    std::vector<std::vector<Point>> lines;
};
struct PolyPolygon {
    std::vector<std::vector<Point>> polygons;
};
struct PolyBezier {
    std::vector<Point> points;
};  // start point, then three per segment
struct PolyBezierTo {
    std::vector<Point> points;
};  // three per segment, from the current point
struct Rectangle {
    Box box;
};
struct RoundRect {
    Box box;
    Point corner;
};  // corner: width and height of the corner ellipse
struct Ellipse {
    Box box;
};
enum class ArcKind { Arc, Chord, Pie };
struct ArcShape {
    ArcKind kind = ArcKind::Arc;
    Box box;
    Point start;
    Point end;
};  // anticlockwise
struct SetPixel {
    Point point;
    Colour colour;
};
struct TextOut {
    Point point;
    Text text;
    uint32_t options = 0;  // kEtoOpaque, kEtoClipped
    Box box;               // with kEtoOpaque or kEtoClipped
};
// Regions drawn: filled with a brush, framed with one (strokes of
// size.x by size.y logical units), filled with the current brush, inverted.
struct FillRegion {
    Region region;
    Brush brush;
};
struct FrameRegion {
    Region region;
    Brush brush;
    Point size;
};
struct PaintRegion {
    Region region;
};
struct InvertRegion {
    Region region;
};
// A raster operation without a source bitmap on a rectangle: the brush, the
// picture below, black or white.
struct PatBlt {
    Box box;
    uint32_t rop = 0;
};
// A bitmap, or the part (source rectangle) of it, stretched onto a destination rectangle.
struct Bitmap {
    Box dest;
    Box source;
    std::shared_ptr<const Image> image;
    uint32_t rop = 0;
};

// Paths (enhanced metafiles).
struct BeginPath {};
struct EndPath {};
struct CloseFigure {};
struct AbortPath {};
struct FillPath {};
struct StrokePath {};
struct StrokeAndFillPath {};

using Record =
    std::variant<SetWindowOrg, SetWindowExt, SetViewportOrg, SetViewportExt, OffsetWindowOrg, OffsetViewportOrg,
                 ScaleWindowExt, ScaleViewportExt, SetMapMode, SetWorldTransform, ModifyWorldTransform, SaveDC,
                 RestoreDC, IntersectClipRect, ExcludeClipRect, OffsetClipRgn, SelectClipRegion, SelectClipPath,
                 FillRegion, FrameRegion, PaintRegion, InvertRegion, SelectPen, SelectBrush, SelectFont, SetTextColor,
                 SetBkColor, SetBkMode, SetTextAlign, SetPolyFillMode, SetRop2, MoveTo, LineTo, Polyline, PolylineTo,
                 Polygon, PolyPolyline, PolyPolygon, PolyBezier, PolyBezierTo, Rectangle, RoundRect, Ellipse, ArcShape,
                 SetPixel, TextOut, PatBlt, Bitmap, BeginPath, EndPath, CloseFigure, AbortPath, FillPath, StrokePath,
                 StrokeAndFillPath>;

struct Metafile {
    struct Frame {
        double left = 0, top = 0, right = 0, bottom = 0;
    };

    bool enhanced = false;
    // Natural size in screen pixels (kScreenDpi).
    int width = 0;
    int height = 0;
    // The rectangle that is mapped onto the target. A .wmf: logical units
    // (the placeable header's box, else the window the file sets). A .emf:
    // pixels of the device it was made on.
    Frame frame;
    // A .emf's reference device, for the metric mapping modes.
    double devicePixelsPerMmX = 0;
    double devicePixelsPerMmY = 0;
    std::vector<Record> records;
};

// Every refusal of a metafile, damaged or beyond the limits, is this one error.
[[noreturn]] inline void InvalidMetafile()
{
    throw InvalidPicture(PictureKind::Metafile);
}

// A parsed metafile as a picture.
class MetafilePicture : public Picture {
public:
    explicit MetafilePicture(Metafile metafile) : metafile_(std::move(metafile)) {}

    int Width() const override { return metafile_.width; }
    int Height() const override { return metafile_.height; }
    const Metafile* Records() const override { return &metafile_; }

private:
    Metafile metafile_;
};

}  // namespace pictures::metafile
