#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/ByteReader.h"
#include "pictures/metafile/MetafileParsing.h"

namespace pictures::metafile {

namespace {

constexpr size_t kMinHeaderSize = 88;
constexpr uint32_t kStockFlag = 0x80000000;

enum RecordType : uint32_t {
    kPolyBezier = 2,
    kPolygon = 3,
    kPolyline = 4,
    kPolyBezierTo = 5,
    kPolylineTo = 6,
    kPolyPolyline = 7,
    kPolyPolygon = 8,
    kSetWindowExtEx = 9,
    kSetWindowOrgEx = 10,
    kSetViewportExtEx = 11,
    kSetViewportOrgEx = 12,
    kEof = 14,
    kSetPixelV = 15,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetPolyFillMode = 19,
    kSetRop2 = 20,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kMoveToEx = 27,
    kOffsetClipRgn = 26,
    kExcludeClipRect = 29,
    kIntersectClipRect = 30,
    kScaleViewportExtEx = 31,
    kScaleWindowExtEx = 32,
    kSaveDC = 33,
    kRestoreDC = 34,
    kSetWorldTransform = 35,
    kModifyWorldTransform = 36,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kEllipse = 42,
    kRectangle = 43,
    kRoundRect = 44,
    kArc = 45,
    kChord = 46,
    kPie = 47,
    kLineTo = 54,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kSelectClipPath = 67,
    kAbortPath = 68,
    kFillRgn = 71,
    kFrameRgn = 72,
    kInvertRgn = 73,
    kPaintRgn = 74,
    kExtSelectClipRgn = 75,
    kBitBlt = 76,
    kStretchBlt = 77,
    kSetDIBitsToDevice = 80,
    kStretchDIBits = 81,
    kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolyBezier16 = 85,
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kPolyPolyline16 = 90,
    kPolyPolygon16 = 91,
    kCreateMonoBrush = 93,
    kCreateDibPatternBrushPt = 94,
    kExtCreatePen = 95,
    kSmallTextOut = 108,
};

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

std::vector<Point> ReadPoints(base::ByteCursor& r, uint32_t count, bool small)
{
    if (count > r.Remaining() / (small ? 4 : 8))
        throw base::ReadPastEnd();
    std::vector<Point> points(count);
    for (Point& p : points) {
        p.x = small ? r.I16() : r.I32();
        p.y = small ? r.I16() : r.I32();
    }
    return points;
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

// Stock objects a record may select without creating them; the fonts among
// them are all drawn with the default font.
enum class Stock : uint32_t {
    WhiteBrush = 0,
    LightGreyBrush = 1,
    GreyBrush = 2,
    DarkGreyBrush = 3,
    BlackBrush = 4,
    NullBrush = 5,
    WhitePen = 6,
    BlackPen = 7,
    NullPen = 8,
    OemFixedFont = 10,
    AnsiFixedFont = 11,
    AnsiVarFont = 12,
    SystemFont = 13,
    DeviceDefaultFont = 14,
    SystemFixedFont = 16,
    DefaultGuiFont = 17,
};

Brush SolidBrush(Colour colour)
{
    Brush brush;
    brush.colour = colour;
    return brush;
}

std::optional<GdiObject> StockObject(uint32_t index)
{
    Pen pen;
    switch (static_cast<Stock>(index & ~kStockFlag)) {
    case Stock::WhiteBrush: return SolidBrush({255, 255, 255});
    case Stock::LightGreyBrush: return SolidBrush({192, 192, 192});
    case Stock::GreyBrush: return SolidBrush({128, 128, 128});
    case Stock::DarkGreyBrush: return SolidBrush({64, 64, 64});
    case Stock::BlackBrush: return SolidBrush({0, 0, 0});
    case Stock::NullBrush: {
        Brush brush;
        brush.style = kBrushNull;
        return brush;
    }
    case Stock::WhitePen: pen.colour = {255, 255, 255}; return pen;
    case Stock::BlackPen: return pen;
    case Stock::NullPen: pen.style = kPenNull; return pen;
    case Stock::OemFixedFont:
    case Stock::AnsiFixedFont:
    case Stock::AnsiVarFont:
    case Stock::SystemFont:
    case Stock::DeviceDefaultFont:
    case Stock::SystemFixedFont:
    case Stock::DefaultGuiFont: return Font{};
    }
    return std::nullopt;
}

class EmfParser {
public:
    EmfParser(std::vector<Record>& out, MetafileBudget& budget) : out_(out), budget_(budget) {}

    // `r` covers the whole record, its type and size included.
    void Parse(uint32_t type, base::ByteCursor& r);

private:
    void Select(uint32_t handle)
    {
        std::optional<GdiObject> object;
        if (handle & kStockFlag) {
            object = StockObject(handle);
        } else if (auto found = objects_.find(handle); found != objects_.end()) {
            object = found->second;
        }
        if (!object)
            return;
        if (std::optional<Record> record = Selection(*object))
            out_.push_back(std::move(*record));
    }
    std::optional<Brush> BrushOf(uint32_t handle) const
    {
        std::optional<GdiObject> object;
        if (handle & kStockFlag) {
            object = StockObject(handle);
        } else if (auto found = objects_.find(handle); found != objects_.end()) {
            object = found->second;
        }
        if (const Brush* brush = object ? std::get_if<Brush>(&*object) : nullptr)
            return *brush;
        return std::nullopt;
    }
    // A bitmap stored at offsets from the record's start; null when they are out of range.
    std::shared_ptr<const Image> Dib(base::ByteCursor& r, uint32_t offInfo, uint32_t infoSize, uint32_t offBits,
                                     uint32_t bitsSize);
    void ParseText(base::ByteCursor& r, bool wide);

    std::vector<Record>& out_;
    MetafileBudget& budget_;
    std::map<uint32_t, GdiObject> objects_;
};

std::shared_ptr<const Image> EmfParser::Dib(base::ByteCursor& r, uint32_t offInfo, uint32_t infoSize, uint32_t offBits,
                                            uint32_t bitsSize)
{
    const size_t size = r.Size();
    if (offInfo > size || infoSize > size - offInfo || offBits > size || bitsSize > size - offBits)
        return nullptr;
    const size_t saved = r.Offset();
    r.Seek(offInfo);
    const uint8_t* info = r.Bytes(infoSize);
    r.Seek(offBits);
    const uint8_t* bits = r.Bytes(bitsSize);
    r.Seek(saved);
    return DecodeDib(info, infoSize, bits, bitsSize, budget_);
}

void EmfParser::ParseText(base::ByteCursor& r, bool wide)
{
    r.Skip(16 + 12);  // bounds, graphics mode, scales
    TextOut out;
    out.point = ReadPoint(r);
    const uint32_t count = r.U32();
    const uint32_t offString = r.U32();
    out.options = r.U32();
    out.box = ReadBox(r);
    r.Seek(offString);
    if (wide) {
        out.text = metafile::Text{{}, ReadWide(r, count), true};
    } else {
        const uint8_t* bytes = r.Bytes(count);
        out.text = metafile::Text{std::string(bytes, bytes + count), {}, false};
    }
    out_.push_back(std::move(out));
}

void EmfParser::Parse(uint32_t type, base::ByteCursor& r)
{
    r.Skip(8);
    switch (type) {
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
        std::vector<Point> points = ReadPoints(r, r.U32(), small);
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
        const bool small = type >= kPolyPolyline16;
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
            shapes.push_back(ReadPoints(r, count, small));
        if (type == kPolyPolygon || type == kPolyPolygon16) {
            out_.push_back(PolyPolygon{std::move(shapes)});
        } else {
            out_.push_back(PolyPolyline{std::move(shapes)});
        }
        break;
    }
    case kSetWindowExtEx: out_.push_back(SetWindowExt{ReadPoint(r)}); break;
    case kSetWindowOrgEx: out_.push_back(SetWindowOrg{ReadPoint(r)}); break;
    case kSetViewportExtEx: out_.push_back(SetViewportExt{ReadPoint(r)}); break;
    case kSetViewportOrgEx: out_.push_back(SetViewportOrg{ReadPoint(r)}); break;
    case kSetPixelV: {
        const Point at = ReadPoint(r);
        out_.push_back(SetPixel{at, FromColorRef(r.U32())});
        break;
    }
    case kSetMapMode: out_.push_back(SetMapMode{r.I32()}); break;
    case kSetBkMode: out_.push_back(SetBkMode{r.I32()}); break;
    case kSetPolyFillMode: out_.push_back(SetPolyFillMode{r.I32()}); break;
    case kSetRop2: out_.push_back(SetRop2{r.I32()}); break;
    case kSetTextAlign: out_.push_back(SetTextAlign{r.U32()}); break;
    case kSetTextColor: out_.push_back(SetTextColor{FromColorRef(r.U32())}); break;
    case kSetBkColor: out_.push_back(SetBkColor{FromColorRef(r.U32())}); break;
    case kMoveToEx: out_.push_back(MoveTo{ReadPoint(r)}); break;
    case kLineTo: out_.push_back(LineTo{ReadPoint(r)}); break;
    case kIntersectClipRect: out_.push_back(IntersectClipRect{ReadBox(r)}); break;
    case kExcludeClipRect: out_.push_back(ExcludeClipRect{ReadBox(r)}); break;
    case kOffsetClipRgn: out_.push_back(OffsetClipRgn{ReadPoint(r)}); break;
    case kScaleViewportExtEx: out_.push_back(ScaleViewportExt{ReadScale(r)}); break;
    case kScaleWindowExtEx: out_.push_back(ScaleWindowExt{ReadScale(r)}); break;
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
    case kSaveDC: out_.push_back(SaveDC{}); break;
    case kRestoreDC: out_.push_back(RestoreDC{r.I32()}); break;
    case kSetWorldTransform: out_.push_back(SetWorldTransform{ReadXform(r)}); break;
    case kModifyWorldTransform: {
        const Xform xform = ReadXform(r);
        out_.push_back(ModifyWorldTransform{xform, r.U32()});
        break;
    }
    case kSelectObject: Select(r.U32()); break;
    case kDeleteObject: objects_.erase(r.U32()); break;
    case kCreatePen: {
        const uint32_t handle = r.U32();
        Pen pen;
        pen.style = r.U32();
        pen.width = r.I32();
        r.I32();  // unused height of the width
        pen.colour = FromColorRef(r.U32());
        objects_[handle] = pen;
        break;
    }
    case kExtCreatePen: {
        const uint32_t handle = r.U32();
        r.Skip(16);  // a pattern bitmap for the pen, which we do not use
        Pen pen;
        pen.style = r.U32();
        pen.width = r.I32();
        const uint32_t brushStyle = r.U32();
        pen.colour = FromColorRef(r.U32());
        if (brushStyle == kBrushNull)
            pen.style = (pen.style & ~kPenStyleMask) | kPenNull;
        objects_[handle] = pen;
        break;
    }
    case kCreateBrushIndirect: {
        const uint32_t handle = r.U32();
        Brush brush;
        brush.style = r.U32();
        brush.colour = FromColorRef(r.U32());
        brush.hatch = r.U32();
        objects_[handle] = brush;
        break;
    }
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt: {
        const uint32_t handle = r.U32();
        const uint32_t usage = r.U32();
        const uint32_t offInfo = r.U32();
        const uint32_t infoSize = r.U32();
        const uint32_t offBits = r.U32();
        const uint32_t bitsSize = r.U32();
        Brush brush;
        brush.style = kBrushPattern;
        if (usage == 0)
            brush.pattern = Dib(r, offInfo, infoSize, offBits, bitsSize);
        objects_[handle] = brush;
        break;
    }
    case kExtCreateFontIndirectW: {
        const uint32_t handle = r.U32();
        Font font;
        font.height = r.I32();
        font.width = r.I32();
        font.escapement = r.I32();
        r.I32();  // orientation
        font.weight = r.I32();
        font.italic = r.U8() != 0;
        font.underline = r.U8() != 0;
        font.strikeOut = r.U8() != 0;
        font.charset = r.U8();
        r.Skip(4);  // precisions, quality, pitch and family
        std::u16string face = ReadWide(r, 32);
        face.resize(face.find(u'\0') == std::u16string::npos ? face.size() : face.find(u'\0'));
        font.face = metafile::Text{{}, std::move(face), true};
        objects_[handle] = font;
        break;
    }
    case kEllipse: out_.push_back(Ellipse{ReadBox(r)}); break;
    case kRectangle: out_.push_back(Rectangle{ReadBox(r)}); break;
    case kRoundRect: {
        const Box box = ReadBox(r);
        out_.push_back(RoundRect{box, ReadPoint(r)});
        break;
    }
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
    case kBeginPath: out_.push_back(BeginPath{}); break;
    case kEndPath: out_.push_back(EndPath{}); break;
    case kCloseFigure: out_.push_back(CloseFigure{}); break;
    case kFillPath: out_.push_back(FillPath{}); break;
    case kStrokeAndFillPath: out_.push_back(StrokeAndFillPath{}); break;
    case kStrokePath: out_.push_back(StrokePath{}); break;
    case kAbortPath: out_.push_back(AbortPath{}); break;
    case kBitBlt:
    case kStretchBlt: {
        r.Skip(16);  // bounds
        const Point destAt = ReadPoint(r);
        const Point destSize = ReadPoint(r);
        const Box dest = BoxAt(destAt.x, destAt.y, destSize.x, destSize.y);
        const uint32_t rop = r.U32();
        const Point src = ReadPoint(r);
        r.Skip(24 + 4);  // source transform, background colour
        const uint32_t usage = r.U32();
        const uint32_t offInfo = r.U32();
        const uint32_t infoSize = r.U32();
        const uint32_t offBits = r.U32();
        const uint32_t bitsSize = r.U32();
        Point srcSize = destSize;
        if (type == kStretchBlt)
            srcSize = ReadPoint(r);
        if (infoSize == 0) {
            out_.push_back(PatBlt{dest, rop});
        } else if (usage == 0) {
            if (auto image = Dib(r, offInfo, infoSize, offBits, bitsSize)) {
                out_.push_back(Bitmap{dest, BoxAt(src.x, src.y, srcSize.x, srcSize.y), std::move(image), rop});
            }
        }
        break;
    }
    case kStretchDIBits:
    case kSetDIBitsToDevice: {
        r.Skip(16);  // bounds
        const Point dest = ReadPoint(r);
        const Point src = ReadPoint(r);
        const Point srcSize = ReadPoint(r);
        const uint32_t offInfo = r.U32();
        const uint32_t infoSize = r.U32();
        const uint32_t offBits = r.U32();
        const uint32_t bitsSize = r.U32();
        const uint32_t usage = r.U32();
        uint32_t rop = kSrcCopy;
        Point destSize = srcSize;
        if (type == kStretchDIBits) {
            rop = r.U32();
            destSize = ReadPoint(r);
        }
        if (usage != 0)
            break;
        if (auto image = Dib(r, offInfo, infoSize, offBits, bitsSize)) {
            const Box source = FlipSourceRows(BoxAt(src.x, src.y, srcSize.x, srcSize.y), image->height);
            out_.push_back(Bitmap{BoxAt(dest.x, dest.y, destSize.x, destSize.y), source, std::move(image), rop});
        }
        break;
    }
    case kExtTextOutA: ParseText(r, false); break;
    case kExtTextOutW: ParseText(r, true); break;
    case kSmallTextOut: {
        TextOut out;
        out.point = ReadPoint(r);
        const uint32_t count = r.U32();
        out.options = r.U32();
        r.Skip(12);  // graphics mode, scales
        if (!(out.options & kEtoNoRect))
            out.box = ReadBox(r);
        if (out.options & kEtoSmallChars) {
            const uint8_t* bytes = r.Bytes(count);
            out.text = metafile::Text{std::string(bytes, bytes + count), {}, false};
        } else {
            out.text = metafile::Text{{}, ReadWide(r, count), true};
        }
        out.options &= ~(kEtoNoRect | kEtoSmallChars);
        out_.push_back(std::move(out));
        break;
    }
    default: break;  // records that do not change the picture, or that we do not draw
    }
}

}  // namespace

Metafile ParseEmf(const std::vector<uint8_t>& file)
{
    if (!LooksLikeEmf(file) || file.size() < kMinHeaderSize)
        InvalidMetafile();
    base::ByteCursor header(file.data(), file.size());
    header.U32();  // type
    const uint32_t headerSize = header.U32();
    header.Skip(16);  // bounds in device pixels
    const Box frame = ReadBox(header);
    header.Skip(4 + 4);  // signature, version
    const uint32_t totalSize = header.U32();
    header.Skip(4 + 2 + 2 + 4 + 4 + 4);  // record and handle counts, description, palette
    const Point devicePixels = ReadPoint(header);
    const Point deviceMm = ReadPoint(header);
    if (headerSize < kMinHeaderSize || headerSize > totalSize || totalSize > file.size() || devicePixels.x <= 0 ||
        devicePixels.y <= 0 || deviceMm.x <= 0 || deviceMm.y <= 0) {
        InvalidMetafile();
    }

    Metafile metafile;
    metafile.enhanced = true;
    metafile.devicePixelsPerMmX = double(devicePixels.x) / deviceMm.x;
    metafile.devicePixelsPerMmY = double(devicePixels.y) / deviceMm.y;
    // The frame is in hundredths of a millimetre; records draw in the device's pixels.
    metafile.frame = {frame.left * metafile.devicePixelsPerMmX / 100, frame.top * metafile.devicePixelsPerMmY / 100,
                      frame.right * metafile.devicePixelsPerMmX / 100,
                      frame.bottom * metafile.devicePixelsPerMmY / 100};
    const int64_t width = MulDivRound(int64_t{frame.right} - frame.left, kScreenDpi, kHundredthMmPerInch);
    const int64_t height = MulDivRound(int64_t{frame.bottom} - frame.top, kScreenDpi, kHundredthMmPerInch);
    if (!WithinPictureLimits(Magnitude(width), Magnitude(height)))
        InvalidMetafile();
    metafile.width = static_cast<int>(width);
    metafile.height = static_cast<int>(height);

    MetafileBudget budget;
    EmfParser parser(metafile.records, budget);
    size_t offset = headerSize;
    while (totalSize - offset >= 8) {
        base::ByteCursor record(file.data() + offset, totalSize - offset);
        const uint32_t type = record.U32();
        const uint32_t size = record.U32();
        if (size < 8 || size > totalSize - offset)
            InvalidMetafile();
        if (type == kEof)
            break;
        base::ByteCursor body(file.data() + offset, size);
        const size_t before = metafile.records.size();
        try {
            parser.Parse(type, body);
        } catch (const base::ReadPastEnd&) {
            // Too short for its kind: skipped like an unknown record.
        }
        budget.SpendRecord(metafile.records, before);
        offset += size;
    }
    return metafile;
}

}  // namespace pictures::metafile
