#include "painting/MetafilePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <variant>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include "base/Cp1251.h"
#include "pictures/metafile/MetafileText.h"
#include "painting/ToQImage.h"

namespace painting {

namespace {

using namespace pictures::metafile;

constexpr uint32_t kTaUpdateCp = 1;
constexpr uint32_t kTaHorizontal = 6;  // TA_RIGHT 2, TA_CENTER 6
constexpr uint32_t kTaVertical = 24;   // TA_BOTTOM 8, TA_BASELINE 24
constexpr int kOpaque = 2;             // background mode
constexpr int kMmText = 1;
constexpr int kMmIsotropic = 7;
constexpr int kMmAnisotropic = 8;
// Mixes of the pen and brush with the picture below.
constexpr int kR2Not = 6;
constexpr int kR2NotCopyPen = 4;
constexpr int kR2XorPen = 7;
constexpr int kR2MaskPen = 9;
constexpr int kR2NotXorPen = 10;
constexpr int kR2Nop = 11;
constexpr int kR2CopyPen = 13;
constexpr int kR2MergePen = 15;
// A font of height 0 asks for the device's default size.
constexpr int kDefaultFontPixels = 12;
// Far beyond any screenshot; keeps a damaged font height from costing much.
constexpr double kLargestFontPixels = 2000;

// Small text is drawn through Qt's glyph cache at the painter's transform. A
// mapping that stretches one way by thousands while keeping the area small
// (a shear, a near-flat turn) still takes that road and asks for glyph
// bitmaps that FreeType cannot render, and Qt then copies from a bitmap that
// was never made. Such text is drawn as outlines instead.
bool GlyphsTooLargeToCache(const QTransform& transform, int pixelSize)
{
    const double stretch =
        std::max(std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()));
    return stretch * pixelSize > kLargestFontPixels;
}

// A clip of more path elements than any real picture builds is not combined
// further: each combination costs in proportion to the edges. Nor are clips
// combined once all combinations together have handled this many elements,
// which only a hostile file reaches.
constexpr int kMaxClipElements = 100000;
constexpr int64_t kMaxClipWork = 20000000;

// Raster operations without a source bitmap.
constexpr uint32_t kBlackness = 0x00000042;
constexpr uint32_t kDstInvert = 0x00550009;
constexpr uint32_t kPatInvert = 0x005A0049;
constexpr uint32_t kDestination = 0x00AA0029;
constexpr uint32_t kPatCopy = 0x00F00021;
constexpr uint32_t kWhiteness = 0x00FF0062;

// Whether a raster operation reads the source bitmap: its result table
// differs between source 0 and source 1.
bool UsesSource(uint32_t rop)
{
    return (((rop >> 2) ^ rop) & 0x00330000) != 0;
}

QColor ToQColor(Colour c)
{
    return QColor(c.red, c.green, c.blue);
}

QString ToQString(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A font's face name; 8-bit names are Windows-1251.
QString ToQString(const Text& text)
{
    if (text.isWide)
        return QString::fromUtf16(text.wide.data(), static_cast<qsizetype>(text.wide.size()));
    std::string bytes = text.bytes;
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    return QString::fromUtf8(base::Cp1251ToUtf8(bytes));
}

QPointF ToQPoint(Point p)
{
    return QPointF(p.x, p.y);
}

QRectF ToQRect(const Box& b)
{
    return QRectF(QPointF(b.left, b.top), QPointF(b.right, b.bottom)).normalized();
}

// Qt measures arc angles in degrees anticlockwise from three o'clock, as the
// metafile's default arc direction runs.
double AngleOf(const QRectF& box, Point p)
{
    const QPointF c = box.center();
    const double rx = std::max(box.width() / 2, 1e-9);
    const double ry = std::max(box.height() / 2, 1e-9);
    return std::atan2(-(p.y - c.y()) / ry, (p.x - c.x()) / rx) * 180 / std::numbers::pi;
}

struct DcState {
    Pen pen;
    Brush brush;
    Font font;
    Colour textColour{0, 0, 0};
    Colour bkColour{255, 255, 255};
    int bkMode = kOpaque;
    uint32_t textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    int rop2 = kR2CopyPen;
    int mapMode = kMmText;
    QPointF windowOrg{0, 0};
    QPointF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QPointF viewportExt{1, 1};
    QTransform world;
    QPointF current{0, 0};
    // In the target's coordinates; none: the whole target.
    std::optional<QPainterPath> clip;
};

class Player {
public:
    Player(QPainter& painter, const pictures::metafile::Metafile& metafile, const QRect& target)
        : painter_(painter), metafile_(metafile), target_(target)
    {
        const auto& f = metafile.frame;
        // A .wmf has no device of its own: its frame is the window, stretched
        // over the target until a record sets another.
        if (!metafile.enhanced) {
            state_.mapMode = kMmAnisotropic;
            state_.windowOrg = QPointF(f.left, f.top);
            state_.windowExt = QPointF(f.right - f.left, f.bottom - f.top);
            // Its viewport is measured in units of the first extent it sets,
            // which spans the target as the frame does.
            referenceViewportExt_ = state_.windowExt;
            for (const Record& record : metafile.records) {
                if (const auto* ext = std::get_if<SetViewportExt>(&record)) {
                    if (ext->extent.x != 0 && ext->extent.y != 0)
                        referenceViewportExt_ = ToQPoint(ext->extent);
                    break;
                }
            }
            state_.viewportExt = referenceViewportExt_;
        }
    }

    void Play()
    {
        // The outer state hands the painter back as it came; the inner one
        // holds the picture's clip, set again whenever that changes.
        painter_.save();
        painter_.save();
        painter_.setClipRect(target_, Qt::IntersectClip);
        for (const Record& record : metafile_.records)
            std::visit(*this, record);
        painter_.restore();
        painter_.restore();
    }

    // Mapping and state.
    void operator()(const SetWindowOrg& r) { state_.windowOrg = ToQPoint(r.origin); }
    void operator()(const SetWindowExt& r) { state_.windowExt = ToQPoint(r.extent); }
    void operator()(const SetViewportOrg& r) { state_.viewportOrg = ToQPoint(r.origin); }
    void operator()(const SetViewportExt& r) { state_.viewportExt = ToQPoint(r.extent); }
    void operator()(const OffsetWindowOrg& r) { state_.windowOrg += ToQPoint(r.offset); }
    void operator()(const OffsetViewportOrg& r) { state_.viewportOrg += ToQPoint(r.offset); }
    void operator()(const ScaleWindowExt& r) { ScaleExtent(state_.windowExt, r.scale); }
    void operator()(const ScaleViewportExt& r) { ScaleExtent(state_.viewportExt, r.scale); }
    void operator()(const SetMapMode& r)
    {
        // A .wmf's window must keep filling the target whatever mode it asks
        // for; only keeping its units square is up to the file.
        if (metafile_.enhanced) {
            state_.mapMode = r.mode;
        } else {
            state_.mapMode = r.mode == kMmIsotropic ? kMmIsotropic : kMmAnisotropic;
        }
    }
    void operator()(const SetWorldTransform& r) { SetWorld(ToQTransform(r.xform)); }
    void operator()(const ModifyWorldTransform& r)
    {
        switch (r.mode) {
        case 1: SetWorld(QTransform()); break;
        case 2: SetWorld(ToQTransform(r.xform) * state_.world); break;
        case 3: SetWorld(state_.world * ToQTransform(r.xform)); break;
        case 4: SetWorld(ToQTransform(r.xform)); break;
        default: break;
        }
    }
    void operator()(const SaveDC&) { saved_.push_back(state_); }
    void operator()(const RestoreDC& r)
    {
        // Negative: that many levels back; positive: back to that level.
        const int64_t levels = r.which < 0 ? -int64_t{r.which} : static_cast<int64_t>(saved_.size()) - r.which + 1;
        if (r.which == 0 || levels <= 0 || levels > static_cast<int64_t>(saved_.size()))
            return;
        for (int64_t i = 0; i < levels; ++i) {
            state_ = saved_.back();
            saved_.pop_back();
        }
        ApplyClip();
    }

    // Clipping.
    void operator()(const IntersectClipRect& r) { CombineClip(BoxPath(r.box, Full()), kClipAnd); }
    void operator()(const ExcludeClipRect& r) { CombineClip(BoxPath(r.box, Full()), kClipDiff); }
    void operator()(const OffsetClipRgn& r)
    {
        if (!state_.clip)
            return;
        const QTransform full = Full();
        state_.clip->translate(full.map(ToQPoint(r.offset)) - full.map(QPointF(0, 0)));
        ApplyClip();
    }
    void operator()(const SelectClipRegion& r)
    {
        if (!r.region) {
            if (r.mode == kClipCopy) {
                state_.clip.reset();
                ApplyClip();
            }
            return;
        }
        CombineClip(RegionPath(*r.region, r.deviceUnits ? DeviceToTarget() : Full()), r.mode);
    }
    void operator()(const SelectClipPath& r)
    {
        inPath_ = false;
        QPainterPath path = path_;
        path.setFillRule(state_.fillRule);
        path_ = QPainterPath();
        CombineClip(path, r.mode);
    }

    // Regions.
    void operator()(const FillRegion& r) { FillShape(RegionPath(r.region, Full()), r.brush); }
    void operator()(const PaintRegion& r) { FillShape(RegionPath(r.region, Full()), state_.brush); }
    void operator()(const FrameRegion& r)
    {
        // What lies within the stroke's width and height of the region's edge.
        const QPainterPath region = RegionPath(r.region, QTransform());
        if (TooComplex(region))
            return;
        const double w = std::abs(double(r.size.x));
        const double h = std::abs(double(r.size.y));
        QPainterPath inner = region;
        for (const QPointF shift : {QPointF(w, 0), QPointF(-w, 0), QPointF(0, h), QPointF(0, -h)})
            inner = inner.intersected(region.translated(shift));
        FillShape(Full().map(region.subtracted(inner)), r.brush);
    }
    void operator()(const InvertRegion& r)
    {
        painter_.save();
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.fillPath(RegionPath(r.region, Full()), Qt::white);
        painter_.restore();
    }

    // Objects and attributes.
    void operator()(const SelectPen& r) { state_.pen = r.pen; }
    void operator()(const SelectBrush& r) { state_.brush = r.brush; }
    void operator()(const SelectFont& r) { state_.font = r.font; }
    void operator()(const SetTextColor& r) { state_.textColour = r.colour; }
    void operator()(const SetBkColor& r) { state_.bkColour = r.colour; }
    void operator()(const SetBkMode& r) { state_.bkMode = r.mode; }
    void operator()(const SetTextAlign& r) { state_.textAlign = r.align; }
    void operator()(const SetPolyFillMode& r) { state_.fillRule = r.mode == 2 ? Qt::WindingFill : Qt::OddEvenFill; }
    void operator()(const SetRop2& r) { state_.rop2 = r.mode; }

    // Lines and curves from the current position.
    void operator()(const MoveTo& r)
    {
        state_.current = ToQPoint(r.point);
        if (inPath_)
            path_.moveTo(Full().map(state_.current));
    }
    void operator()(const LineTo& r) { LinesFromCurrent({r.point}); }
    void operator()(const PolylineTo& r) { LinesFromCurrent(r.points); }
    void operator()(const PolyBezierTo& r)
    {
        QPainterPath path(state_.current);
        AddBeziers(path, r.points, 0);
        if (r.points.size() >= 3)
            state_.current = ToQPoint(r.points[r.points.size() / 3 * 3 - 1]);
        Open(path, true);
    }

    // Shapes.
    void operator()(const Polyline& r)
    {
        if (r.points.empty())
            return;
        Open(PolyPath(r.points, false));
    }
    void operator()(const PolyPolyline& r)
    {
        QPainterPath path;
        for (const auto& line : r.lines) {
            if (!line.empty())
                path.addPath(PolyPath(line, false));
        }
        Open(path);
    }
    void operator()(const Polygon& r)
    {
        if (r.points.empty())
            return;
        Closed(PolyPath(r.points, true));
    }
    void operator()(const PolyPolygon& r)
    {
        QPainterPath path;
        for (const auto& polygon : r.polygons) {
            if (!polygon.empty())
                path.addPath(PolyPath(polygon, true));
        }
        Closed(path);
    }
    void operator()(const PolyBezier& r)
    {
        if (r.points.empty())
            return;
        QPainterPath path(ToQPoint(r.points[0]));
        AddBeziers(path, r.points, 1);
        Open(path);
    }
    void operator()(const Rectangle& r)
    {
        QPainterPath path;
        path.addRect(ToQRect(r.box));
        Closed(path);
    }
    void operator()(const RoundRect& r)
    {
        const QRectF box = ToQRect(r.box);
        QPainterPath path;
        // Qt divides by the size: an empty box or corner is a plain rectangle.
        if (box.isEmpty() || r.corner.x == 0 || r.corner.y == 0) {
            path.addRect(box);
        } else {
            path.addRoundedRect(box, std::abs(r.corner.x / 2.0), std::abs(r.corner.y / 2.0));
        }
        Closed(path);
    }
    void operator()(const Ellipse& r)
    {
        QPainterPath path;
        path.addEllipse(ToQRect(r.box));
        Closed(path);
    }
    void operator()(const ArcShape& r)
    {
        const QRectF box = ToQRect(r.box);
        if (box.isEmpty())
            return;
        const double start = AngleOf(box, r.start);
        double sweep = AngleOf(box, r.end) - start;
        while (sweep <= 0)
            sweep += 360;
        QPainterPath path;
        if (r.kind == ArcKind::Pie) {
            path.moveTo(box.center());
            path.arcTo(box, start, sweep);
        } else {
            path.arcMoveTo(box, start);
            path.arcTo(box, start, sweep);
        }
        if (r.kind == ArcKind::Arc) {
            Open(path);
        } else {
            path.closeSubpath();
            Closed(path);
        }
    }
    void operator()(const SetPixel& r)
    {
        const QRectF pixel = Full().mapRect(QRectF(ToQPoint(r.point), QSizeF(1, 1)));
        painter_.fillRect(AtLeastOnePixel(pixel), ToQColor(r.colour));
    }
    void operator()(const TextOut& r);
    void operator()(const PatBlt& r);
    void operator()(const Bitmap& r);

    // Paths.
    void operator()(const BeginPath&)
    {
        inPath_ = true;
        path_ = QPainterPath();
        path_.moveTo(Full().map(state_.current));
    }
    void operator()(const EndPath&) { inPath_ = false; }
    void operator()(const CloseFigure&)
    {
        if (inPath_)
            path_.closeSubpath();
    }
    void operator()(const AbortPath&)
    {
        inPath_ = false;
        path_ = QPainterPath();
    }
    void operator()(const FillPath&) { DrawPath(true, false); }
    void operator()(const StrokePath&) { DrawPath(false, true); }
    void operator()(const StrokeAndFillPath&) { DrawPath(true, true); }

private:
    static QTransform ToQTransform(const Xform& x) { return QTransform(x.m11, x.m12, x.m21, x.m22, x.dx, x.dy); }

    // A damaged transform (not finite, or flattening everything) is ignored.
    void SetWorld(const QTransform& world)
    {
        const double values[] = {world.m11(), world.m12(), world.m21(), world.m22(), world.dx(), world.dy()};
        for (double v : values) {
            if (!std::isfinite(v))
                return;
        }
        if (world.determinant() == 0)
            return;
        state_.world = world;
    }

    // Logical units to the painter's coordinates.
    QTransform Full() const
    {
        if (!metafile_.enhanced)
            return WindowToViewport(state_.viewportOrg, state_.viewportExt) * DeviceToTarget();
        return state_.world * PageToDevice() * DeviceToTarget();
    }

    // Device units to the painter's coordinates: a .emf's frame, in its
    // device's pixels, fills the target; a .wmf's reference viewport does.
    QTransform DeviceToTarget() const
    {
        const QRectF target(target_);
        if (!metafile_.enhanced) {
            const QPointF& ext = referenceViewportExt_;
            return QTransform::fromScale(ext.x() != 0 ? target.width() / ext.x() : 1,
                                         ext.y() != 0 ? target.height() / ext.y() : 1) *
                   QTransform::fromTranslate(target.left(), target.top());
        }
        const auto& f = metafile_.frame;
        const double frameW = f.right - f.left;
        const double frameH = f.bottom - f.top;
        return QTransform::fromTranslate(-f.left, -f.top) *
               QTransform::fromScale(frameW != 0 ? target.width() / frameW : 1,
                                     frameH != 0 ? target.height() / frameH : 1) *
               QTransform::fromTranslate(target.left(), target.top());
    }

    // Logical units to the painter's, for text and bitmaps: how the world
    // transform turns, shears and scales them, with the scale of the page,
    // but never mirrored by a y axis that points up. Null when they are
    // neither turned nor sheared.
    std::optional<QTransform> Turn() const
    {
        const QTransform& w = state_.world;
        if (!metafile_.enhanced || (w.m12() == 0 && w.m21() == 0 && w.m11() > 0 && w.m22() > 0))
            return std::nullopt;
        const QTransform page = PageToDevice() * DeviceToTarget();
        return QTransform(w.m11(), w.m12(), w.m21(), w.m22(), 0, 0) *
               QTransform::fromScale(std::abs(page.m11()), std::abs(page.m22()));
    }

    static void ScaleExtent(QPointF& extent, const Scale& scale)
    {
        // A damaged factor (a zero denominator, or a zero extent) is ignored.
        if (scale.xDenom == 0 || scale.yDenom == 0 || scale.xNum == 0 || scale.yNum == 0)
            return;
        extent = QPointF(extent.x() * scale.xNum / scale.xDenom, extent.y() * scale.yNum / scale.yDenom);
    }

    // Clipping, in the painter's coordinates.
    static QPainterPath BoxPath(const Box& box, const QTransform& map)
    {
        QPainterPath path;
        path.addPolygon(map.map(QPolygonF(ToQRect(box))));
        path.closeSubpath();
        return path;
    }

    static QPainterPath RegionPath(const Region& region, const QTransform& map)
    {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const Box& box : region.boxes) {
            path.addPolygon(map.map(QPolygonF(ToQRect(box))));
            path.closeSubpath();
        }
        return path;
    }

    // Whether combining `path` costs more than a picture may spend; if not, it is spent.
    bool TooComplex(const QPainterPath& path)
    {
        if (path.elementCount() > kMaxClipElements || clipWork_ > kMaxClipWork)
            return true;
        clipWork_ += path.elementCount();
        return false;
    }

    void CombineClip(const QPainterPath& shape, int32_t mode)
    {
        QPainterPath whole;
        whole.addRect(QRectF(target_));
        const QPainterPath current = state_.clip.value_or(whole);
        if (TooComplex(shape) || TooComplex(current))
            return;
        switch (mode) {
        case kClipAnd: state_.clip = current.intersected(shape); break;
        case kClipOr: state_.clip = current.united(shape); break;
        case kClipXor: state_.clip = current.subtracted(shape).united(shape.subtracted(current)); break;
        case kClipDiff: state_.clip = current.subtracted(shape); break;
        case kClipCopy: state_.clip = shape; break;
        default: return;
        }
        ApplyClip();
    }

    void ApplyClip()
    {
        painter_.restore();
        painter_.save();
        painter_.setClipRect(target_, Qt::IntersectClip);
        if (state_.clip)
            painter_.setClipPath(*state_.clip, Qt::IntersectClip);
    }

    // Fills a shape in the painter's coordinates with a brush; Qt leaves the
    // gaps of a hatch clear, and in opaque mode they take the background colour.
    void FillShape(const QPainterPath& path, const Brush& brush)
    {
        if (brush.style == kBrushHatched && state_.bkMode == kOpaque)
            painter_.fillPath(path, ToQColor(state_.bkColour));
        painter_.fillPath(path, MakeBrush(brush));
    }

    QTransform WindowToViewport(QPointF viewportOrg, QPointF viewportExt) const
    {
        const QPointF& winExt = state_.windowExt;
        double sx = winExt.x() != 0 ? viewportExt.x() / winExt.x() : 1;
        double sy = winExt.y() != 0 ? viewportExt.y() / winExt.y() : 1;
        if (state_.mapMode == kMmIsotropic) {
            const double scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
        return QTransform::fromTranslate(-state_.windowOrg.x(), -state_.windowOrg.y()) * QTransform::fromScale(sx, sy) *
               QTransform::fromTranslate(viewportOrg.x(), viewportOrg.y());
    }

    // An enhanced metafile's page space to its reference device's pixels.
    QTransform PageToDevice() const
    {
        double mmPerUnit = 0;
        switch (state_.mapMode) {
        case 2: mmPerUnit = 0.1; break;          // MM_LOMETRIC
        case 3: mmPerUnit = 0.01; break;         // MM_HIMETRIC
        case 4: mmPerUnit = 0.254; break;        // MM_LOENGLISH
        case 5: mmPerUnit = 0.0254; break;       // MM_HIENGLISH
        case 6: mmPerUnit = 25.4 / 1440; break;  // MM_TWIPS
        case kMmIsotropic:
        case kMmAnisotropic: return WindowToViewport(state_.viewportOrg, state_.viewportExt);
        default: break;
        }
        const double sx = mmPerUnit == 0 ? 1 : mmPerUnit * metafile_.devicePixelsPerMmX;
        const double sy = mmPerUnit == 0 ? 1 : -mmPerUnit * metafile_.devicePixelsPerMmY;
        return QTransform::fromTranslate(-state_.windowOrg.x(), -state_.windowOrg.y()) * QTransform::fromScale(sx, sy) *
               QTransform::fromTranslate(state_.viewportOrg.x(), state_.viewportOrg.y());
    }

    static QRectF AtLeastOnePixel(QRectF r)
    {
        r = r.normalized();
        if (r.width() < 1)
            r.setWidth(1);
        if (r.height() < 1)
            r.setHeight(1);
        return r;
    }

    QPen MakePen(const QTransform& full) const
    {
        const Pen& pen = state_.pen;
        const uint32_t style = pen.style & kPenStyleMask;
        if (style == kPenNull)
            return QPen(Qt::NoPen);
        const double scale = std::sqrt(std::abs(full.determinant()));
        const double width = pen.width * scale;
        QPen qpen(ToQColor(pen.colour), width < 1 ? 0 : width);
        switch (style) {
        case kPenDash: qpen.setStyle(Qt::DashLine); break;
        case kPenDot: qpen.setStyle(Qt::DotLine); break;
        case kPenDashDot: qpen.setStyle(Qt::DashDotLine); break;
        case kPenDashDotDot: qpen.setStyle(Qt::DashDotDotLine); break;
        default: qpen.setStyle(Qt::SolidLine); break;
        }
        switch (pen.style & 0x0F00) {
        case 0x100: qpen.setCapStyle(Qt::SquareCap); break;
        case 0x200: qpen.setCapStyle(Qt::FlatCap); break;
        default: qpen.setCapStyle(Qt::RoundCap); break;
        }
        switch (pen.style & 0xF000) {
        case 0x1000: qpen.setJoinStyle(Qt::BevelJoin); break;
        case 0x2000: qpen.setJoinStyle(Qt::MiterJoin); break;
        default: qpen.setJoinStyle(Qt::RoundJoin); break;
        }
        return qpen;
    }

    QBrush MakeBrush(const Brush& brush) const
    {
        switch (brush.style) {
        case kBrushNull: return QBrush(Qt::NoBrush);
        case kBrushHatched: {
            static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::BDiagPattern,
                                                          Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(ToQColor(brush.colour), brush.hatch < 6 ? kHatches[brush.hatch] : Qt::SolidPattern);
        }
        case kBrushPattern:
            if (brush.pattern)
                return QBrush(ToQImage(*brush.pattern));
            return QBrush(Qt::gray);
        default: return QBrush(ToQColor(brush.colour));
        }
    }

    QPainterPath PolyPath(const std::vector<Point>& points, bool close) const
    {
        QPainterPath path(ToQPoint(points[0]));
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo(ToQPoint(points[i]));
        if (close)
            path.closeSubpath();
        return path;
    }

    static void AddBeziers(QPainterPath& path, const std::vector<Point>& points, size_t first)
    {
        for (size_t i = first; i + 2 < points.size(); i += 3) {
            path.cubicTo(ToQPoint(points[i]), ToQPoint(points[i + 1]), ToQPoint(points[i + 2]));
        }
    }

    void LinesFromCurrent(const std::vector<Point>& points)
    {
        QPainterPath path(state_.current);
        for (const Point& p : points)
            path.lineTo(ToQPoint(p));
        if (!points.empty())
            state_.current = ToQPoint(points.back());
        Open(path, true);
    }

    // An open figure: stroked only. Inside a path bracket it extends the
    // current figure when drawn from the current position, else starts one.
    void Open(const QPainterPath& logical, bool fromCurrent = false)
    {
        const QTransform full = Full();
        if (inPath_) {
            if (fromCurrent) {
                ContinueFigure(full.map(logical));
            } else {
                path_.addPath(full.map(logical));
            }
            return;
        }
        Draw(full.map(logical), full, false, true);
    }

    // Appends the lines and curves of `figure`, which starts at the current
    // position, to the path's current figure. (Qt's connectPath would make the
    // joining point the figure's start, so that closing it went there.)
    void ContinueFigure(const QPainterPath& figure)
    {
        for (int i = 1; i < figure.elementCount(); ++i) {
            const QPainterPath::Element e = figure.elementAt(i);
            if (e.isCurveTo() && i + 2 < figure.elementCount()) {
                path_.cubicTo(e, figure.elementAt(i + 1), figure.elementAt(i + 2));
                i += 2;
            } else if (e.isLineTo()) {
                path_.lineTo(e);
            }
        }
    }

    // A closed figure: filled with the brush and outlined with the pen.
    void Closed(const QPainterPath& logical)
    {
        const QTransform full = Full();
        if (inPath_) {
            path_.addPath(full.map(logical));
            return;
        }
        Draw(full.map(logical), full, true, true);
    }

    void Draw(QPainterPath path, const QTransform& full, bool fill, bool stroke)
    {
        path.setFillRule(state_.fillRule);
        // Qt leaves the gaps of a hatch clear; in opaque mode they take the
        // background colour.
        if (fill && state_.brush.style == kBrushHatched && state_.bkMode == kOpaque) {
            painter_.fillPath(path, ToQColor(state_.bkColour));
        }
        if (state_.rop2 == kR2Nop)
            return;
        painter_.setPen(stroke ? MakePen(full) : QPen(Qt::NoPen));
        painter_.setBrush(fill ? MakeBrush(state_.brush) : QBrush(Qt::NoBrush));
        // Bitwise mixes work on whole pixels: no smoothing of the edges.
        const QPainter::CompositionMode mix = Mix(state_.rop2);
        if (mix == QPainter::CompositionMode_SourceOver) {
            painter_.drawPath(path);
            return;
        }
        const bool smooth = painter_.testRenderHint(QPainter::Antialiasing);
        painter_.setCompositionMode(mix);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.drawPath(path);
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_.setRenderHint(QPainter::Antialiasing, smooth);
    }

    // The painter's way to mix a pen or brush; the mixes without one are drawn as copies.
    static QPainter::CompositionMode Mix(int rop2)
    {
        switch (rop2) {
        case kR2Not: return QPainter::RasterOp_NotDestination;
        case kR2NotCopyPen: return QPainter::RasterOp_NotSource;
        case kR2XorPen: return QPainter::RasterOp_SourceXorDestination;
        case kR2MaskPen: return QPainter::RasterOp_SourceAndDestination;
        case kR2NotXorPen: return QPainter::RasterOp_NotSourceXorDestination;
        case kR2MergePen: return QPainter::RasterOp_SourceOrDestination;
        default: return QPainter::CompositionMode_SourceOver;
        }
    }

    void DrawPath(bool fill, bool stroke)
    {
        inPath_ = false;
        Draw(path_, Full(), fill, stroke);
        path_ = QPainterPath();
    }

    QFont MakeFont(const QTransform& full) const
    {
        const Font& font = state_.font;
        QFont qfont;
        // A symbol font's glyphs are drawn as the characters they picture, from
        // a font that has them: a font of that name here may lay its glyphs out
        // differently.
        const QString face = GlyphsAreStandardCharacters(font) ? QString() : ToQString(font.face);
        if (!face.isEmpty())
            qfont.setFamilies({face});
        // Heights are logical units along y, so text scales with the picture.
        const double yScale = std::hypot(full.m21(), full.m22());
        const double pixels = font.height == 0 ? kDefaultFontPixels : std::abs(double(font.height)) * yScale;
        qfont.setPixelSize(static_cast<int>(std::lround(std::clamp(pixels, 1.0, kLargestFontPixels))));
        if (font.weight > 0)
            qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
        qfont.setItalic(font.italic);
        qfont.setUnderline(font.underline);
        qfont.setStrikeOut(font.strikeOut);
        return qfont;
    }

    QPainter& painter_;
    const pictures::metafile::Metafile& metafile_;
    QRect target_;
    QPointF referenceViewportExt_{1, 1};
    int64_t clipWork_ = 0;
    DcState state_;
    std::vector<DcState> saved_;
    bool inPath_ = false;
    QPainterPath path_;
};

void Player::operator()(const TextOut& r)
{
    const QTransform full = Full();
    const QString text = ToQString(DecodeText(r.text, state_.font));
    const bool fromCurrent = (state_.textAlign & kTaUpdateCp) != 0;
    const QPointF at = full.map(fromCurrent ? state_.current : ToQPoint(r.point));
    const std::optional<QTransform> turn = Turn();

    painter_.save();
    if (turn) {
        const QPainterPath box = BoxPath(r.box, full);
        if (r.options & kEtoOpaque)
            painter_.fillPath(box, ToQColor(state_.bkColour));
        if (r.options & kEtoClipped)
            painter_.setClipPath(box, Qt::IntersectClip);
    } else {
        const QRectF box = full.mapRect(ToQRect(r.box));
        if (r.options & kEtoOpaque)
            painter_.fillRect(box, ToQColor(state_.bkColour));
        if (r.options & kEtoClipped)
            painter_.setClipRect(box, Qt::IntersectClip);
    }
    const QFont font = MakeFont(full);
    painter_.setFont(font);
    const QFontMetricsF metrics(font, painter_.device());
    const double width = metrics.horizontalAdvance(text);
    double dx = 0;
    if ((state_.textAlign & kTaHorizontal) == 6) {
        dx = -width / 2;
    } else if ((state_.textAlign & kTaHorizontal) == 2) {
        dx = -width;
    }
    double baseline = metrics.ascent();
    if ((state_.textAlign & kTaVertical) == 24) {
        baseline = 0;
    } else if ((state_.textAlign & kTaVertical) == 8) {
        baseline = -metrics.descent();
    }
    painter_.translate(at);
    // The font is sized by the mapping's height; a turned mapping turns the
    // text with it, scaled to that height.
    if (turn) {
        const double height = std::hypot(turn->m21(), turn->m22());
        if (height > 0) {
            painter_.setTransform(QTransform(turn->m11() / height, turn->m12() / height, turn->m21() / height,
                                             turn->m22() / height, 0, 0),
                                  true);
        }
    }
    painter_.rotate(-(state_.font.escapement / 10.0));
    if (state_.bkMode == kOpaque) {
        painter_.fillRect(QRectF(dx, baseline - metrics.ascent(), width, metrics.height()), ToQColor(state_.bkColour));
    }
    if (GlyphsTooLargeToCache(painter_.combinedTransform(), font.pixelSize())) {
        QPainterPath outlines;
        outlines.addText(QPointF(dx, baseline), font, text);
        painter_.fillPath(outlines, ToQColor(state_.textColour));
    } else {
        painter_.setPen(ToQColor(state_.textColour));
        painter_.drawText(QPointF(dx, baseline), text);
    }
    painter_.restore();

    if (fromCurrent) {
        const double xScale = std::hypot(full.m11(), full.m12());
        if (xScale > 0)
            state_.current.rx() += width / xScale;
    }
}

void Player::operator()(const PatBlt& r)
{
    if (UsesSource(r.rop))
        return;  // a source-reading operation without its source
    const QTransform full = Full();
    const QPainterPath box = BoxPath(r.box, full);
    painter_.save();
    switch (r.rop) {
    case kDestination: break;
    case kBlackness: painter_.fillPath(box, Qt::black); break;
    case kWhiteness: painter_.fillPath(box, Qt::white); break;
    case kPatCopy: FillShape(box, state_.brush); break;
    case kDstInvert:
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.fillPath(box, Qt::white);
        break;
    case kPatInvert:
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_.fillPath(box, MakeBrush(state_.brush));
        break;
    default: break;  // the other mixes of brush and picture are not drawn
    }
    painter_.restore();
}

void Player::operator()(const Bitmap& r)
{
    if (!UsesSource(r.rop)) {
        (*this)(PatBlt{r.dest, r.rop});
        return;
    }
    if (!r.image)
        return;
    const QImage image = ToQImage(*r.image);
    const QRectF source = ToQRect(r.source).intersected(QRectF(image.rect()));
    if (source.isEmpty())
        return;
    const QRectF logical = ToQRect(r.dest);
    painter_.save();
    switch (r.rop) {
    case 0x008800C6: painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;  // SRCAND
    case 0x00EE0086: painter_.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;   // SRCPAINT
    case 0x00660046: painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;  // SRCINVERT
    case 0x00330008: painter_.setCompositionMode(QPainter::RasterOp_NotSource); break;             // NOTSRCCOPY
    default: break;
    }
    const QTransform full = Full();
    if (Turn()) {
        // Drawn through the mapping, turned with it; a mapping that mirrors
        // (a y axis pointing up) leaves the bitmap upright.
        QTransform upright;
        if (full.determinant() < 0)
            upright = QTransform(1, 0, 0, -1, 0, logical.top() + logical.bottom());
        painter_.setTransform(upright * full, true);
        painter_.drawImage(logical, image, source);
    } else {
        painter_.drawImage(full.mapRect(logical), image, source);
    }
    painter_.restore();
}

}  // namespace

void PaintMetafile(QPainter& painter, const pictures::metafile::Metafile& metafile, const QRect& target)
{
    Player(painter, metafile, target).Play();
}

}  // namespace painting
