#include "painting/MetafileDeviceContext.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QPolygonF>
#include <QString>

#include "base/Cp1251.h"
#include "pictures/metafile/MetafileText.h"
#include "painting/ToQImage.h"

namespace painting::playing {

using namespace pictures::metafile;

namespace {

constexpr int kMmIsotropic = 7;
constexpr int kMmAnisotropic = 8;
// A font of height 0 asks for the device's default size.
constexpr int kDefaultFontPixels = 12;

// A clip of more path elements than any real picture builds is not combined
// further: each combination costs in proportion to the edges. Nor are clips
// combined once all combinations together have handled this many elements,
// which only a hostile file reaches.
constexpr int kMaxClipElements = 100000;
constexpr int64_t kMaxClipWork = 20000000;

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

QTransform ToQTransform(const Xform& x)
{
    return QTransform(x.m11, x.m12, x.m21, x.m22, x.dx, x.dy);
}

void ScaleExtent(QPointF& extent, const Scale& scale)
{
    // A damaged factor (a zero denominator, or a zero extent) is ignored.
    if (scale.xDenom == 0 || scale.yDenom == 0 || scale.xNum == 0 || scale.yNum == 0)
        return;
    extent = QPointF(extent.x() * scale.xNum / scale.xDenom, extent.y() * scale.yNum / scale.yDenom);
}

}  // namespace

QPainterPath BoxPath(const Box& box, const QTransform& map)
{
    QPainterPath path;
    path.addPolygon(map.map(QPolygonF(ToQRect(box))));
    path.closeSubpath();
    return path;
}

QPainterPath RegionPath(const Region& region, const QTransform& map)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const Box& box : region.boxes) {
        path.addPolygon(map.map(QPolygonF(ToQRect(box))));
        path.closeSubpath();
    }
    return path;
}

QBrush ToQBrush(const Brush& brush)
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

void FillShape(QPainter& painter, const DcState& state, const QPainterPath& path, const Brush& brush)
{
    if (brush.style == kBrushHatched && state.bkMode == kOpaque)
        painter.fillPath(path, ToQColor(state.bkColour));
    painter.fillPath(path, ToQBrush(brush));
}

DeviceContext::DeviceContext(QPainter& painter, const Metafile& metafile, const QRect& target)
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

void DeviceContext::BeginPicture()
{
    // The outer state hands the painter back as it came; the inner one
    // holds the picture's clip (ApplyClip).
    painter_.save();
    painter_.save();
    painter_.setClipRect(target_, Qt::IntersectClip);
}

void DeviceContext::EndPicture()
{
    painter_.restore();
    painter_.restore();
}

void DeviceContext::Apply(const ScaleWindowExt& r)
{
    ScaleExtent(state_.windowExt, r.scale);
}
void DeviceContext::Apply(const ScaleViewportExt& r)
{
    ScaleExtent(state_.viewportExt, r.scale);
}

void DeviceContext::Apply(const SetMapMode& r)
{
    // A .wmf's window must keep filling the target whatever mode it asks
    // for; only keeping its units square is up to the file.
    if (metafile_.enhanced) {
        state_.mapMode = r.mode;
    } else {
        state_.mapMode = r.mode == kMmIsotropic ? kMmIsotropic : kMmAnisotropic;
    }
}

void DeviceContext::Apply(const SetWorldTransform& r)
{
    SetWorld(ToQTransform(r.xform));
}

void DeviceContext::Apply(const ModifyWorldTransform& r)
{
    switch (r.mode) {
    case 1: SetWorld(QTransform()); break;
    case 2: SetWorld(ToQTransform(r.xform) * state_.world); break;
    case 3: SetWorld(state_.world * ToQTransform(r.xform)); break;
    case 4: SetWorld(ToQTransform(r.xform)); break;
    default: break;
    }
}

void DeviceContext::Apply(const RestoreDC& r)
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

void DeviceContext::Apply(const IntersectClipRect& r)
{
    CombineClip(BoxPath(r.box, Full()), kClipAnd);
}

void DeviceContext::Apply(const ExcludeClipRect& r)
{
    CombineClip(BoxPath(r.box, Full()), kClipDiff);
}

void DeviceContext::Apply(const OffsetClipRgn& r)
{
    if (!state_.clip)
        return;
    const QTransform full = Full();
    state_.clip->translate(full.map(ToQPoint(r.offset)) - full.map(QPointF(0, 0)));
    ApplyClip();
}

void DeviceContext::Apply(const SelectClipRegion& r)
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

void DeviceContext::Apply(const SelectClipPath& r)
{
    QPainterPath path = TakePath();
    path.setFillRule(state_.fillRule);
    CombineClip(path, r.mode);
}

void DeviceContext::Apply(const MoveTo& r)
{
    state_.current = ToQPoint(r.point);
    if (inPath_)
        path_.moveTo(Full().map(state_.current));
}

void DeviceContext::Apply(const BeginPath&)
{
    inPath_ = true;
    path_ = QPainterPath();
    path_.moveTo(Full().map(state_.current));
}

void DeviceContext::Apply(const CloseFigure&)
{
    if (inPath_)
        path_.closeSubpath();
}

void DeviceContext::Apply(const AbortPath&)
{
    inPath_ = false;
    path_ = QPainterPath();
}

// A damaged transform (not finite, or flattening everything) is ignored.
void DeviceContext::SetWorld(const QTransform& world)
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

QTransform DeviceContext::Full() const
{
    if (!metafile_.enhanced)
        return WindowToViewport(state_.viewportOrg, state_.viewportExt) * DeviceToTarget();
    return state_.world * PageToDevice() * DeviceToTarget();
}

QTransform DeviceContext::DeviceToTarget() const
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

std::optional<QTransform> DeviceContext::Turn() const
{
    const QTransform& w = state_.world;
    if (!metafile_.enhanced || (w.m12() == 0 && w.m21() == 0 && w.m11() > 0 && w.m22() > 0))
        return std::nullopt;
    const QTransform page = PageToDevice() * DeviceToTarget();
    return QTransform(w.m11(), w.m12(), w.m21(), w.m22(), 0, 0) *
           QTransform::fromScale(std::abs(page.m11()), std::abs(page.m22()));
}

QTransform DeviceContext::WindowToViewport(QPointF viewportOrg, QPointF viewportExt) const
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
QTransform DeviceContext::PageToDevice() const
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

bool DeviceContext::TooComplex(const QPainterPath& path)
{
    if (path.elementCount() > kMaxClipElements || clipWork_ > kMaxClipWork)
        return true;
    clipWork_ += path.elementCount();
    return false;
}

// Clipping, in the painter's coordinates.
void DeviceContext::CombineClip(const QPainterPath& shape, int32_t mode)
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

void DeviceContext::ApplyClip()
{
    painter_.restore();
    painter_.save();
    painter_.setClipRect(target_, Qt::IntersectClip);
    if (state_.clip)
        painter_.setClipPath(*state_.clip, Qt::IntersectClip);
}

QPen DeviceContext::ToQPen(const QTransform& full) const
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

QFont DeviceContext::ToQFont(const QTransform& full) const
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

// (Qt's connectPath would make the joining point the figure's start, so
// that closing it went there.)
void DeviceContext::ContinueFigure(const QPainterPath& figure)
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

QPainterPath DeviceContext::TakePath()
{
    inPath_ = false;
    QPainterPath path = path_;
    path_ = QPainterPath();
    return path;
}

}  // namespace painting::playing
