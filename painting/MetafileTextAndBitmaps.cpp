#include "painting/MetafileTextAndBitmaps.h"

#include <cmath>
#include <optional>
#include <string>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>

#include "pictures/metafile/MetafileText.h"
#include "painting/MetafileDeviceContext.h"
#include "painting/ToQImage.h"

namespace painting::playing {

using namespace pictures::metafile;

namespace {

constexpr uint32_t kTaUpdateCp = 1;
constexpr uint32_t kTaHorizontal = 6;  // TA_RIGHT 2, TA_CENTER 6
constexpr uint32_t kTaVertical = 24;   // TA_BOTTOM 8, TA_BASELINE 24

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

QString ToQString(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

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

}  // namespace

void DrawText(QPainter& painter, DeviceContext& dc, const TextOut& r)
{
    const DcState& state = dc.State();
    const QTransform full = dc.Full();
    const QString text = ToQString(DecodeText(r.text, state.font));
    const bool fromCurrent = (state.textAlign & kTaUpdateCp) != 0;
    const QPointF at = full.map(fromCurrent ? state.current : ToQPoint(r.point));
    const std::optional<QTransform> turn = dc.Turn();

    painter.save();
    if (turn) {
        const QPainterPath box = BoxPath(r.box, full);
        if (r.options & kEtoOpaque)
            painter.fillPath(box, ToQColor(state.bkColour));
        if (r.options & kEtoClipped)
            painter.setClipPath(box, Qt::IntersectClip);
    } else {
        const QRectF box = full.mapRect(ToQRect(r.box));
        if (r.options & kEtoOpaque)
            painter.fillRect(box, ToQColor(state.bkColour));
        if (r.options & kEtoClipped)
            painter.setClipRect(box, Qt::IntersectClip);
    }
    const QFont font = dc.ToQFont(full);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double width = metrics.horizontalAdvance(text);
    double dx = 0;
    if ((state.textAlign & kTaHorizontal) == 6) {
        dx = -width / 2;
    } else if ((state.textAlign & kTaHorizontal) == 2) {
        dx = -width;
    }
    double baseline = metrics.ascent();
    if ((state.textAlign & kTaVertical) == 24) {
        baseline = 0;
    } else if ((state.textAlign & kTaVertical) == 8) {
        baseline = -metrics.descent();
    }
    painter.translate(at);
    // The font is sized by the mapping's height; a turned mapping turns the
    // text with it, scaled to that height.
    if (turn) {
        const double height = std::hypot(turn->m21(), turn->m22());
        if (height > 0) {
            painter.setTransform(QTransform(turn->m11() / height, turn->m12() / height, turn->m21() / height,
                                            turn->m22() / height, 0, 0),
                                 true);
        }
    }
    painter.rotate(-(state.font.escapement / 10.0));
    if (state.bkMode == kOpaque) {
        painter.fillRect(QRectF(dx, baseline - metrics.ascent(), width, metrics.height()), ToQColor(state.bkColour));
    }
    if (GlyphsTooLargeToCache(painter.combinedTransform(), font.pixelSize())) {
        QPainterPath outlines;
        outlines.addText(QPointF(dx, baseline), font, text);
        painter.fillPath(outlines, ToQColor(state.textColour));
    } else {
        painter.setPen(ToQColor(state.textColour));
        painter.drawText(QPointF(dx, baseline), text);
    }
    painter.restore();

    if (fromCurrent) {
        const double xScale = std::hypot(full.m11(), full.m12());
        if (xScale > 0)
            dc.AdvanceCurrent(width / xScale);
    }
}

void DrawPatBlt(QPainter& painter, const DeviceContext& dc, const PatBlt& r)
{
    if (UsesSource(r.rop))
        return;  // a source-reading operation without its source
    const QTransform full = dc.Full();
    const QPainterPath box = BoxPath(r.box, full);
    painter.save();
    switch (r.rop) {
    case kDestination: break;
    case kBlackness: painter.fillPath(box, Qt::black); break;
    case kWhiteness: painter.fillPath(box, Qt::white); break;
    case kPatCopy: FillShape(painter, dc.State(), box, dc.State().brush); break;
    case kDstInvert:
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillPath(box, Qt::white);
        break;
    case kPatInvert:
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillPath(box, ToQBrush(dc.State().brush));
        break;
    default: break;  // the other mixes of brush and picture are not drawn
    }
    painter.restore();
}

void DrawBitmap(QPainter& painter, const DeviceContext& dc, const Bitmap& r)
{
    if (!UsesSource(r.rop)) {
        DrawPatBlt(painter, dc, PatBlt{r.dest, r.rop});
        return;
    }
    if (!r.image)
        return;
    const QImage image = ToQImage(*r.image);
    const QRectF source = ToQRect(r.source).intersected(QRectF(image.rect()));
    if (source.isEmpty())
        return;
    const QRectF logical = ToQRect(r.dest);
    painter.save();
    switch (r.rop) {
    case 0x008800C6: painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;  // SRCAND
    case 0x00EE0086: painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;   // SRCPAINT
    case 0x00660046: painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;  // SRCINVERT
    case 0x00330008: painter.setCompositionMode(QPainter::RasterOp_NotSource); break;             // NOTSRCCOPY
    default: break;
    }
    const QTransform full = dc.Full();
    if (dc.Turn()) {
        // Drawn through the mapping, turned with it; a mapping that mirrors
        // (a y axis pointing up) leaves the bitmap upright.
        QTransform upright;
        if (full.determinant() < 0)
            upright = QTransform(1, 0, 0, -1, 0, logical.top() + logical.bottom());
        painter.setTransform(upright * full, true);
        painter.drawImage(logical, image, source);
    } else {
        painter.drawImage(full.mapRect(logical), image, source);
    }
    painter.restore();
}

}  // namespace painting::playing
