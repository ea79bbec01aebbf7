#include "pictures/metafile/EmfRecords.h"

#include <string>
#include <utility>
#include <variant>

namespace pictures::metafile::emf {

namespace {

Text ReadWideText(base::ByteCursor& r, size_t count)
{
    return Text{{}, ReadWide(r, count), true};
}

Xform ReadXform(base::ByteCursor& r)
{
    Xform x;
    x.m11 = r.F32();
    x.m12 = r.F32();
    x.m21 = r.F32();
    x.m22 = r.F32();
    x.dx = r.F32();
    x.dy = r.F32();
    return x;
}

Scale ReadScale(base::ByteCursor& r)
{
    Scale scale;
    scale.xNum = r.I32();
    scale.xDenom = r.I32();
    scale.yNum = r.I32();
    scale.yDenom = r.I32();
    return scale;
}

// Region data: a 32-byte header holding the count of rectangles, then the rectangles.
Region ReadRegionData(base::ByteCursor& r, uint32_t size)
{
    const size_t start = r.Offset();
    if (size < 32 || size > r.Remaining())
        throw base::ReadPastEnd();
    r.Skip(8);  // header size, type
    const uint32_t count = r.U32();
    r.Skip(4 + 16);  // size of the rectangles, bounds
    if (count > (size - (r.Offset() - start)) / 16)
        throw base::ReadPastEnd();
    Region region;
    region.boxes.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        region.boxes.push_back(ReadBox(r));
    return region;
}

}  // namespace

Point ReadPoint(base::ByteCursor& r)
{
    const int32_t x = r.I32();
    const int32_t y = r.I32();
    return {x, y};
}

Box ReadBox(base::ByteCursor& r)
{
    Box box;
    box.left = r.I32();
    box.top = r.I32();
    box.right = r.I32();
    box.bottom = r.I32();
    return box;
}

std::u16string ReadWide(base::ByteCursor& r, size_t count)
{
    if (count > r.Remaining() / 2)
        throw base::ReadPastEnd();
    std::u16string text(count, u'\0');
    for (char16_t& c : text)
        c = r.U16();
    return text;
}

DibPlace ReadDibPlace(base::ByteCursor& r)
{
    DibPlace place;
    place.offInfo = r.U32();
    place.infoSize = r.U32();
    place.offBits = r.U32();
    place.bitsSize = r.U32();
    return place;
}

std::shared_ptr<const Image> RecordParser::Dib(base::ByteCursor& r, const DibPlace& place)
{
    const size_t size = r.Size();
    if (place.offInfo > size || place.infoSize > size - place.offInfo || place.offBits > size ||
        place.bitsSize > size - place.offBits) {
        return nullptr;
    }
    const size_t saved = r.Offset();
    r.Seek(place.offInfo);
    const uint8_t* info = r.Bytes(place.infoSize);
    r.Seek(place.offBits);
    const uint8_t* bits = r.Bytes(place.bitsSize);
    r.Seek(saved);
    return DecodeDib(info, place.infoSize, bits, place.bitsSize, budget_);
}

void RecordParser::ParseExtTextOut(base::ByteCursor& r, bool wide)
{
    r.Skip(16 + 12);  // bounds, graphics mode, scales
    TextOut out;
    out.point = ReadPoint(r);
    const uint32_t count = r.U32();
    const uint32_t offString = r.U32();
    out.options = r.U32();
    out.box = ReadBox(r);
    r.Seek(offString);
    out.text = wide ? ReadWideText(r, count) : ReadNarrowText(r, count);
    out_.push_back(std::move(out));
}

void RecordParser::Parse(uint32_t type, base::ByteCursor& r)
{
    r.Skip(8);
    // The rest do not change the picture, or are not drawn.
    if (ParseState(type, r) || ParseClipAndRegions(type, r) || ParseObjects(type, r) || ParseDrawing(type, r) ||
        ParsePaths(type) || ParseText(type, r)) {
        return;
    }
    ParseBitmaps(type, r);
}

// The mapping and the attributes drawing reads, and their saving.
bool RecordParser::ParseState(uint32_t type, base::ByteCursor& r)
{
    switch (type) {
    case kSetWindowExtEx: out_.push_back(SetWindowExt{ReadPoint(r)}); break;
    case kSetWindowOrgEx: out_.push_back(SetWindowOrg{ReadPoint(r)}); break;
    case kSetViewportExtEx: out_.push_back(SetViewportExt{ReadPoint(r)}); break;
    case kSetViewportOrgEx: out_.push_back(SetViewportOrg{ReadPoint(r)}); break;
    case kScaleViewportExtEx: out_.push_back(ScaleViewportExt{ReadScale(r)}); break;
    case kScaleWindowExtEx: out_.push_back(ScaleWindowExt{ReadScale(r)}); break;
    case kSetWorldTransform: out_.push_back(SetWorldTransform{ReadXform(r)}); break;
    case kModifyWorldTransform: {
        const Xform xform = ReadXform(r);
        out_.push_back(ModifyWorldTransform{xform, r.U32()});
        break;
    }
    case kSetMapMode: out_.push_back(SetMapMode{r.I32()}); break;
    case kSetBkMode: out_.push_back(SetBkMode{r.I32()}); break;
    case kSetPolyFillMode: out_.push_back(SetPolyFillMode{r.I32()}); break;
    case kSetRop2: out_.push_back(SetRop2{r.I32()}); break;
    case kSetTextAlign: out_.push_back(SetTextAlign{r.U32()}); break;
    case kSetTextColor: out_.push_back(SetTextColor{FromColorRef(r.U32())}); break;
    case kSetBkColor: out_.push_back(SetBkColor{FromColorRef(r.U32())}); break;
    case kSaveDC: out_.push_back(SaveDC{}); break;
    case kRestoreDC: out_.push_back(RestoreDC{r.I32()}); break;
    default: return false;
    }
    return true;
}

// The clip, and regions drawn.
bool RecordParser::ParseClipAndRegions(uint32_t type, base::ByteCursor& r)
{
    switch (type) {
    case kIntersectClipRect: out_.push_back(IntersectClipRect{ReadBox(r)}); break;
    case kExcludeClipRect: out_.push_back(ExcludeClipRect{ReadBox(r)}); break;
    case kOffsetClipRgn: out_.push_back(OffsetClipRgn{ReadPoint(r)}); break;
    case kSelectClipPath: out_.push_back(SelectClipPath{r.I32()}); break;
    case kExtSelectClipRgn: {
        const uint32_t size = r.U32();
        const int32_t mode = r.I32();
        if (mode < kClipAnd || mode > kClipCopy)
            break;
        if (size == 0) {
            // No region: only a copy means anything, and it lifts the clip.
            if (mode == kClipCopy)
                out_.push_back(SelectClipRegion{std::nullopt, kClipCopy, true});
            break;
        }
        out_.push_back(SelectClipRegion{ReadRegionData(r, size), mode, true});
        break;
    }
    case kFillRgn:
    case kFrameRgn: {
        r.Skip(16);  // bounds
        const uint32_t size = r.U32();
        const std::optional<Brush> brush = BrushOf(r.U32());
        Point stroke;
        if (type == kFrameRgn)
            stroke = ReadPoint(r);
        Region region = ReadRegionData(r, size);
        if (!brush)
            break;
        if (type == kFillRgn) {
            out_.push_back(FillRegion{std::move(region), *brush});
        } else {
            out_.push_back(FrameRegion{std::move(region), *brush, stroke});
        }
        break;
    }
    case kInvertRgn:
    case kPaintRgn: {
        r.Skip(16);  // bounds
        const uint32_t size = r.U32();
        Region region = ReadRegionData(r, size);
        if (type == kPaintRgn) {
            out_.push_back(PaintRegion{std::move(region)});
        } else {
            out_.push_back(InvertRegion{std::move(region)});
        }
        break;
    }
    default: return false;
    }
    return true;
}

// Lines, shapes and pixels.
bool RecordParser::ParseDrawing(uint32_t type, base::ByteCursor& r)
{
    switch (type) {
    case kMoveToEx: out_.push_back(MoveTo{ReadPoint(r)}); break;
    case kLineTo: out_.push_back(LineTo{ReadPoint(r)}); break;
    case kPolyBezier:
    case kPolygon:
    case kPolyline:
    case kPolyBezierTo:
    case kPolylineTo:
    case kPolyBezier16:
    case kPolygon16:
    case kPolyline16:
    case kPolyBezierTo16:
    case kPolylineTo16: {
        const bool small = type >= kPolyBezier16;
        r.Skip(16);  // bounds
        std::vector<Point> points = ReadPoints(r, r.U32(), small ? Numbers::Short : Numbers::Long);
        switch (small ? type - kPolyBezier16 + kPolyBezier : type) {
        case kPolyBezier: out_.push_back(PolyBezier{std::move(points)}); break;
        case kPolygon: out_.push_back(Polygon{std::move(points)}); break;
        case kPolyline: out_.push_back(Polyline{std::move(points)}); break;
        case kPolyBezierTo: out_.push_back(PolyBezierTo{std::move(points)}); break;
        default: out_.push_back(PolylineTo{std::move(points)}); break;
        }
        break;
    }
    case kPolyPolyline:
    case kPolyPolygon:
    case kPolyPolyline16:
    case kPolyPolygon16: {
        const Numbers numbers = type >= kPolyPolyline16 ? Numbers::Short : Numbers::Long;
        r.Skip(16);  // bounds
        const uint32_t polys = r.U32();
        r.U32();  // total point count
        if (polys > r.Remaining() / 4)
            throw base::ReadPastEnd();
        std::vector<uint32_t> counts(polys);
        for (uint32_t& count : counts)
            count = r.U32();
        std::vector<std::vector<Point>> shapes;
        for (uint32_t count : counts)
            shapes.push_back(ReadPoints(r, count, numbers));
        if (type == kPolyPolygon || type == kPolyPolygon16) {
            out_.push_back(PolyPolygon{std::move(shapes)});
        } else {
            out_.push_back(PolyPolyline{std::move(shapes)});
        }
        break;
    }
    case kRectangle: out_.push_back(Rectangle{ReadBox(r)}); break;
    case kRoundRect: {
        const Box box = ReadBox(r);
        out_.push_back(RoundRect{box, ReadPoint(r)});
        break;
    }
    case kEllipse: out_.push_back(Ellipse{ReadBox(r)}); break;
    case kArc:
    case kChord:
    case kPie: {
        ArcShape arc;
        arc.kind = type == kArc ? ArcKind::Arc : type == kChord ? ArcKind::Chord : ArcKind::Pie;
        arc.box = ReadBox(r);
        arc.start = ReadPoint(r);
        arc.end = ReadPoint(r);
        out_.push_back(arc);
        break;
    }
    case kSetPixelV: {
        const Point at = ReadPoint(r);
        out_.push_back(SetPixel{at, FromColorRef(r.U32())});
        break;
    }
    default: return false;
    }
    return true;
}

bool RecordParser::ParsePaths(uint32_t type)
{
    switch (type) {
    case kBeginPath: out_.push_back(BeginPath{}); break;
    case kEndPath: out_.push_back(EndPath{}); break;
    case kCloseFigure: out_.push_back(CloseFigure{}); break;
    case kFillPath: out_.push_back(FillPath{}); break;
    case kStrokeAndFillPath: out_.push_back(StrokeAndFillPath{}); break;
    case kStrokePath: out_.push_back(StrokePath{}); break;
    case kAbortPath: out_.push_back(AbortPath{}); break;
    default: return false;
    }
    return true;
}

bool RecordParser::ParseText(uint32_t type, base::ByteCursor& r)
{
    switch (type) {
    case kExtTextOutA: ParseExtTextOut(r, false); break;
    case kExtTextOutW: ParseExtTextOut(r, true); break;
    case kSmallTextOut: {
        TextOut out;
        out.point = ReadPoint(r);
        const uint32_t count = r.U32();
        out.options = r.U32();
        r.Skip(12);  // graphics mode, scales
        if (!(out.options & kEtoNoRect))
            out.box = ReadBox(r);
        out.text = out.options & kEtoSmallChars ? ReadNarrowText(r, count) : ReadWideText(r, count);
        out.options &= ~(kEtoNoRect | kEtoSmallChars);
        out_.push_back(std::move(out));
        break;
    }

    default: return false;
    }
    return true;
}

bool RecordParser::ParseBitmaps(uint32_t type, base::ByteCursor& r)
{
    switch (type) {
    case kBitBlt:
    case kStretchBlt: {
        r.Skip(16);  // bounds
        const Point destAt = ReadPoint(r);
        const Point destSize = ReadPoint(r);
        const Box dest = BoxAt(destAt, destSize);
        const uint32_t rop = r.U32();
        const Point src = ReadPoint(r);
        r.Skip(24 + 4);  // source transform, background colour
        const uint32_t usage = r.U32();
        const DibPlace place = ReadDibPlace(r);
        Point srcSize = destSize;
        if (type == kStretchBlt)
            srcSize = ReadPoint(r);
        if (place.infoSize == 0) {
            out_.push_back(PatBlt{dest, rop});
        } else if (usage == 0) {
            if (auto image = Dib(r, place))
                out_.push_back(Bitmap{dest, BoxAt(src, srcSize), std::move(image), rop});
        }
        break;
    }
    case kStretchDIBits:
    case kSetDIBitsToDevice: {
        r.Skip(16);  // bounds
        const Point dest = ReadPoint(r);
        const Point src = ReadPoint(r);
        const Point srcSize = ReadPoint(r);
        const DibPlace place = ReadDibPlace(r);
        const uint32_t usage = r.U32();
        uint32_t rop = kSrcCopy;
        Point destSize = srcSize;
        if (type == kStretchDIBits) {
            rop = r.U32();
            destSize = ReadPoint(r);
        }
        if (usage != 0)
            break;
        if (auto image = Dib(r, place)) {
            const Box source = FlipSourceRows(BoxAt(src, srcSize), image->height);
            out_.push_back(Bitmap{BoxAt(dest, destSize), source, std::move(image), rop});
        }
        break;
    }
    default: return false;
    }
    return true;
}

}  // namespace pictures::metafile::emf
