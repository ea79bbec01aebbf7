#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include "pictures/metafile/Metafile.h"

// What a metafile's records set and its drawing reads back: the mapping from
// the file's units to the painter's, the clip, the selected pen, brush and
// font, the text and background attributes, the current position and the
// path being built. The player (MetafilePainter.cpp) hands it every record
// that only changes it, and draws with what it holds.
namespace painting::playing {

inline constexpr int kOpaque = 2;      // background mode
inline constexpr int kR2CopyPen = 13;  // the pen and brush cover what lies below
// Far beyond any screenshot; keeps a damaged font height from costing much.
inline constexpr double kLargestFontPixels = 2000;

inline QColor ToQColor(pictures::metafile::Colour c)
{
    return QColor(c.red, c.green, c.blue);
}

inline QPointF ToQPoint(pictures::metafile::Point p)
{
    return QPointF(p.x, p.y);
}

inline QRectF ToQRect(const pictures::metafile::Box& b)
{
    return QRectF(QPointF(b.left, b.top), QPointF(b.right, b.bottom)).normalized();
}

// A box or a region in logical units as a closed path through `map`.
QPainterPath BoxPath(const pictures::metafile::Box& box, const QTransform& map);
QPainterPath RegionPath(const pictures::metafile::Region& region, const QTransform& map);
// A brush as the painter takes it; its hatch gaps are left clear.
QBrush ToQBrush(const pictures::metafile::Brush& brush);

// What SaveDC keeps and RestoreDC brings back.
struct DcState {
    pictures::metafile::Pen pen;
    pictures::metafile::Brush brush;
    pictures::metafile::Font font;
    pictures::metafile::Colour textColour{0, 0, 0};
    pictures::metafile::Colour bkColour{255, 255, 255};
    int bkMode = kOpaque;
    uint32_t textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    int rop2 = kR2CopyPen;
    int mapMode = 1;  // MM_TEXT
    QPointF windowOrg{0, 0};
    QPointF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QPointF viewportExt{1, 1};
    QTransform world;
    QPointF current{0, 0};
    // In the target's coordinates; none: the whole target.
    std::optional<QPainterPath> clip;
};

class DeviceContext {
public:
    DeviceContext(QPainter& painter, const pictures::metafile::Metafile& metafile, const QRect& target);

    // The picture's drawing is bracketed by these: the painter is handed
    // back as it came, and within, the clip is set again whenever it changes.
    void BeginPicture();
    void EndPicture();

    // Mapping and state.
    void Apply(const pictures::metafile::SetWindowOrg& r) { state_.windowOrg = ToQPoint(r.origin); }
    void Apply(const pictures::metafile::SetWindowExt& r) { state_.windowExt = ToQPoint(r.extent); }
    void Apply(const pictures::metafile::SetViewportOrg& r) { state_.viewportOrg = ToQPoint(r.origin); }
    void Apply(const pictures::metafile::SetViewportExt& r) { state_.viewportExt = ToQPoint(r.extent); }
    void Apply(const pictures::metafile::OffsetWindowOrg& r) { state_.windowOrg += ToQPoint(r.offset); }
    void Apply(const pictures::metafile::OffsetViewportOrg& r) { state_.viewportOrg += ToQPoint(r.offset); }
    void Apply(const pictures::metafile::ScaleWindowExt& r);
    void Apply(const pictures::metafile::ScaleViewportExt& r);
    void Apply(const pictures::metafile::SetMapMode& r);
    void Apply(const pictures::metafile::SetWorldTransform& r);
    void Apply(const pictures::metafile::ModifyWorldTransform& r);
    void Apply(const pictures::metafile::SaveDC&) { saved_.push_back(state_); }
    void Apply(const pictures::metafile::RestoreDC& r);
    // Clipping.
    void Apply(const pictures::metafile::IntersectClipRect& r);
    void Apply(const pictures::metafile::ExcludeClipRect& r);
    void Apply(const pictures::metafile::OffsetClipRgn& r);
    void Apply(const pictures::metafile::SelectClipRegion& r);
    void Apply(const pictures::metafile::SelectClipPath& r);
    // Objects and attributes.
    void Apply(const pictures::metafile::SelectPen& r) { state_.pen = r.pen; }
    void Apply(const pictures::metafile::SelectBrush& r) { state_.brush = r.brush; }
    void Apply(const pictures::metafile::SelectFont& r) { state_.font = r.font; }
    void Apply(const pictures::metafile::SetTextColor& r) { state_.textColour = r.colour; }
    void Apply(const pictures::metafile::SetBkColor& r) { state_.bkColour = r.colour; }
    void Apply(const pictures::metafile::SetBkMode& r) { state_.bkMode = r.mode; }
    void Apply(const pictures::metafile::SetTextAlign& r) { state_.textAlign = r.align; }
    void Apply(const pictures::metafile::SetPolyFillMode& r)
    {
        state_.fillRule = r.mode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
    }
    void Apply(const pictures::metafile::SetRop2& r) { state_.rop2 = r.mode; }
    // The current position and the path bracket.
    void Apply(const pictures::metafile::MoveTo& r);
    void Apply(const pictures::metafile::BeginPath&);
    void Apply(const pictures::metafile::EndPath&) { inPath_ = false; }
    void Apply(const pictures::metafile::CloseFigure&);
    void Apply(const pictures::metafile::AbortPath&);

    const DcState& State() const { return state_; }
    void SetCurrent(QPointF logical) { state_.current = logical; }
    void AdvanceCurrent(double logicalX) { state_.current.rx() += logicalX; }

    // Logical units to the painter's coordinates.
    QTransform Full() const;
    // Device units to the painter's coordinates: a .emf's frame, in its
    // device's pixels, fills the target; a .wmf's reference viewport does.
    QTransform DeviceToTarget() const;
    // Logical units to the painter's, for text and bitmaps: how the world
    // transform turns, shears and scales them, with the scale of the page,
    // but never mirrored by a y axis that points up. Null when they are
    // neither turned nor sheared.
    std::optional<QTransform> Turn() const;

    // The selected pen and font as the painter takes them under `full`.
    QPen ToQPen(const QTransform& full) const;
    QFont ToQFont(const QTransform& full) const;

    // Inside a path bracket, figures (in the painter's coordinates) go into
    // the path instead of onto the picture.
    bool InPath() const { return inPath_; }
    void AddFigure(const QPainterPath& figure) { path_.addPath(figure); }
    // Appends the lines and curves of `figure`, which starts at the current
    // position, to the path's current figure.
    void ContinueFigure(const QPainterPath& figure);
    // Ends the bracket, giving the path built.
    QPainterPath TakePath();

    // Whether combining `path` with another costs more than a picture may
    // spend; if not, it is spent.
    bool TooComplex(const QPainterPath& path);

private:
    void SetWorld(const QTransform& world);
    QTransform WindowToViewport(QPointF viewportOrg, QPointF viewportExt) const;
    QTransform PageToDevice() const;
    void CombineClip(const QPainterPath& shape, int32_t mode);
    void ApplyClip();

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

// Fills a shape in the painter's coordinates with a brush; Qt leaves the
// gaps of a hatch clear, and in opaque mode they take the background colour.
void FillShape(QPainter& painter, const DcState& state, const QPainterPath& path,
               const pictures::metafile::Brush& brush);

}  // namespace painting::playing
