#include "painting/MetafilePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>
#include <vector>

#include <QPainterPath>
#include <QTransform>

#include "painting/MetafileDeviceContext.h"
#include "painting/MetafileTextAndBitmaps.h"

namespace painting {

namespace {

using namespace pictures::metafile;
using namespace playing;

// Mixes of the pen and brush with the picture below.
constexpr int kR2Not = 6;
constexpr int kR2NotCopyPen = 4;
constexpr int kR2XorPen = 7;
constexpr int kR2MaskPen = 9;
constexpr int kR2NotXorPen = 10;
constexpr int kR2Nop = 11;
constexpr int kR2MergePen = 15;
// The shortest of Qt's dash patterns (the dotted line: a dot, a gap of two)
// in pen widths, and the most dashes a stroke may make.
constexpr double kShortestDashPeriod = 3;
constexpr double kMostDashes = 100000;

// Qt measures arc angles in degrees anticlockwise from three o'clock, as the
// metafile's default arc direction runs.
double AngleOf(const QRectF& box, Point p)
{
    const QPointF c = box.center();
    const double rx = std::max(box.width() / 2, 1e-9);
    const double ry = std::max(box.height() / 2, 1e-9);
    return std::atan2(-(p.y - c.y()) / ry, (p.x - c.x()) / rx) * 180 / std::numbers::pi;
}

QRectF AtLeastOnePixel(QRectF r)
{
    r = r.normalized();
    if (r.width() < 1)
        r.setWidth(1);
    if (r.height() < 1)
        r.setHeight(1);
    return r;
}

QPainterPath PolyPath(const std::vector<Point>& points, bool close)
{
    QPainterPath path(ToQPoint(points[0]));
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(ToQPoint(points[i]));
    if (close)
        path.closeSubpath();
    return path;
}

void AddBeziers(QPainterPath& path, const std::vector<Point>& points, size_t first)
{
    for (size_t i = first; i + 2 < points.size(); i += 3) {
        path.cubicTo(ToQPoint(points[i]), ToQPoint(points[i + 1]), ToQPoint(points[i + 2]));
    }
}

// The painter's way to mix a pen or brush; the mixes without one are drawn as copies.
QPainter::CompositionMode Mix(int rop2)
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

// A record that only changes the device context.
template <class R>
concept ForDeviceContext = requires(DeviceContext& dc, const R& r)
{
    dc.Apply(r);
};

// Walks the records in order: what changes the device context goes to it,
// and the drawing records are drawn here with what it holds.
class Player {
public:
    Player(QPainter& painter, const Metafile& metafile, const QRect& target)
        : painter_(painter), metafile_(metafile), dc_(painter, metafile, target)
    {
    }

    void Play()
    {
        dc_.BeginPicture();
        for (const Record& record : metafile_.records)
            std::visit(*this, record);
        dc_.EndPicture();
    }

    template <ForDeviceContext R>
    void operator()(const R& r)
    {
        dc_.Apply(r);
    }

    // Regions.
    void operator()(const FillRegion& r) { Fill(RegionPath(r.region, dc_.Full()), r.brush); }
    void operator()(const PaintRegion& r) { Fill(RegionPath(r.region, dc_.Full()), dc_.State().brush); }
    void operator()(const FrameRegion& r)
    {
        // What lies within the stroke's width and height of the region's edge.
        const QPainterPath region = RegionPath(r.region, QTransform());
        if (dc_.TooComplex(region))
            return;
        const double w = std::abs(double(r.size.x));
        const double h = std::abs(double(r.size.y));
        QPainterPath inner = region;
        for (const QPointF shift : {QPointF(w, 0), QPointF(-w, 0), QPointF(0, h), QPointF(0, -h)})
            inner = inner.intersected(region.translated(shift));
        Fill(dc_.Full().map(region.subtracted(inner)), r.brush);
    }
    void operator()(const InvertRegion& r)
    {
        painter_.save();
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.fillPath(RegionPath(r.region, dc_.Full()), Qt::white);
        painter_.restore();
    }

    // Lines and curves from the current position.
    void operator()(const LineTo& r) { LinesFromCurrent({r.point}); }
    void operator()(const PolylineTo& r) { LinesFromCurrent(r.points); }
    void operator()(const PolyBezierTo& r)
    {
        QPainterPath path(dc_.State().current);
        AddBeziers(path, r.points, 0);
        if (r.points.size() >= 3)
            dc_.SetCurrent(ToQPoint(r.points[r.points.size() / 3 * 3 - 1]));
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
    void operator()(const ArcShape& r);
    void operator()(const SetPixel& r)
    {
        const QRectF pixel = dc_.Full().mapRect(QRectF(ToQPoint(r.point), QSizeF(1, 1)));
        painter_.fillRect(AtLeastOnePixel(pixel), ToQColor(r.colour));
    }
    void operator()(const TextOut& r) { DrawText(painter_, dc_, r); }
    void operator()(const PatBlt& r) { DrawPatBlt(painter_, dc_, r); }
    void operator()(const Bitmap& r) { DrawBitmap(painter_, dc_, r); }

    // The path built, drawn.
    void operator()(const FillPath&) { DrawPath(true, false); }
    void operator()(const StrokePath&) { DrawPath(false, true); }
    void operator()(const StrokeAndFillPath&) { DrawPath(true, true); }

private:
    void Fill(const QPainterPath& path, const Brush& brush) { FillShape(painter_, dc_.State(), path, brush); }

    void LinesFromCurrent(const std::vector<Point>& points)
    {
        QPainterPath path(dc_.State().current);
        for (const Point& p : points)
            path.lineTo(ToQPoint(p));
        if (!points.empty())
            dc_.SetCurrent(ToQPoint(points.back()));
        Open(path, true);
    }

    // An open figure: stroked only. Inside a path bracket it extends the
    // current figure when drawn from the current position, else starts one.
    void Open(const QPainterPath& logical, bool fromCurrent = false)
    {
        const QTransform full = dc_.Full();
        if (dc_.InPath()) {
            if (fromCurrent) {
                dc_.ContinueFigure(full.map(logical));
            } else {
                dc_.AddFigure(full.map(logical));
            }
            return;
        }
        Draw(full.map(logical), full, false, true);
    }

    // A closed figure: filled with the brush and outlined with the pen.
    void Closed(const QPainterPath& logical)
    {
        const QTransform full = dc_.Full();
        if (dc_.InPath()) {
            dc_.AddFigure(full.map(logical));
            return;
        }
        Draw(full.map(logical), full, true, true);
    }

    void DrawPath(bool fill, bool stroke)
    {
        const QPainterPath path = dc_.TakePath();
        Draw(path, dc_.Full(), fill, stroke);
    }

    void Draw(QPainterPath path, const QTransform& full, bool fill, bool stroke);

    QPainter& painter_;
    const Metafile& metafile_;
    DeviceContext dc_;
};

void Player::Draw(QPainterPath path, const QTransform& full, bool fill, bool stroke)
{
    const DcState& state = dc_.State();
    path.setFillRule(state.fillRule);
    // Qt leaves the gaps of a hatch clear; in opaque mode they take the
    // background colour.
    if (fill && state.brush.style == kBrushHatched && state.bkMode == kOpaque) {
        painter_.fillPath(path, ToQColor(state.bkColour));
    }
    if (state.rop2 == kR2Nop)
        return;
    QPen pen = stroke ? dc_.ToQPen(full) : QPen(Qt::NoPen);
    // Qt makes every dash of a dashed line a shape of its own: a line
    // millions of pixels long (a file's transform can make one) would take
    // gigabytes. Past a bound it is drawn solid, as it looks at such a length.
    if (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen &&
        path.length() / (kShortestDashPeriod * std::max(1.0, pen.widthF())) > kMostDashes)
        pen.setStyle(Qt::SolidLine);
    painter_.setPen(pen);
    painter_.setBrush(fill ? ToQBrush(state.brush) : QBrush(Qt::NoBrush));
    // Bitwise mixes work on whole pixels: no smoothing of the edges.
    const QPainter::CompositionMode mix = Mix(state.rop2);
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

void Player::operator()(const ArcShape& r)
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

}  // namespace

void PaintMetafile(QPainter& painter, const pictures::metafile::Metafile& metafile, const QRect& target)
{
    Player(painter, metafile, target).Play();
}

}  // namespace painting
