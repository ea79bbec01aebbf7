#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/ByteReader.h"
#include "pictures/Dib.h"
#include "pictures/metafile/MetafileParsing.h"

namespace pictures::metafile {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;

enum Function : uint16_t {
    kEof = 0x0000,
    kSetBkColor = 0x0201,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetPolyFillMode = 0x0106,
    kSetRop2 = 0x0104,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kExcludeClipRect = 0x0415,
    kOffsetClipRgn = 0x0220,
    kFillRegion = 0x0228,
    kFrameRegion = 0x0429,
    kInvertRegion = 0x012A,
    kPaintRegion = 0x012B,
    kSelectClipRegion = 0x012C,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kIntersectClipRect = 0x0416,
    kArc = 0x0817,
    kEllipse = 0x0418,
    kPie = 0x081A,
    kRectangle = 0x041B,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kSaveDC = 0x001E,
    kSetPixel = 0x041F,
    kTextOut = 0x0521,
    kBitBlt = 0x0922,
    kStretchBlt = 0x0B23,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kRestoreDC = 0x0127,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kChord = 0x0830,
    kExtTextOut = 0x0A32,
    kSetDibToDev = 0x0D33,
    kPolyPolygon = 0x0538,
    kDibBitBlt = 0x0940,
    kDibStretchBlt = 0x0B41,
    kDibCreatePatternBrush = 0x0142,
    kStretchDib = 0x0F43,
    kDeleteObject = 0x01F0,
    kCreatePalette = 0x00F7,
    kCreatePatternBrush = 0x01F9,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kCreateRegion = 0x06FF,
};

// Most WMF parameters come last-first: y before x, bottom-right before top-left.
Point ReadYX(base::ByteCursor& r)
{
    const int32_t y = r.I16();
    const int32_t x = r.I16();
    return {x, y};
}

Box ReadBottomRightTopLeft(base::ByteCursor& r)
{
    Box box;
    box.bottom = r.I16();
    box.right = r.I16();
    box.top = r.I16();
    box.left = r.I16();
    return box;
}

std::vector<Point> ReadPoints(base::ByteCursor& r, size_t count)
{
    if (count > r.Remaining() / 4)
        throw base::ReadPastEnd();
    std::vector<Point> points(count);
    for (Point& p : points) {
        p.x = r.I16();
        p.y = r.I16();
    }
    return points;
}

// Numerators and denominators stored y denominator first.
Scale ReadScale(base::ByteCursor& r)
{
    Scale scale;
    scale.yDenom = r.I16();
    scale.yNum = r.I16();
    scale.xDenom = r.I16();
    scale.xNum = r.I16();
    return scale;
}

// A region object: a header, its bounds, then bands of rows each holding
// pairs of left and right edges.
Region ReadRegion(base::ByteCursor& r)
{
    r.Skip(2 + 2 + 4 + 2);  // next in chain, object type, object count, size
    const uint16_t scans = r.U16();
    r.Skip(2 + 8);  // largest scan, bounds
    Region region;
    for (uint16_t i = 0; i < scans; ++i) {
        const uint16_t edges = r.U16();
        const int32_t top = r.I16();
        const int32_t bottom = r.I16();
        if (edges / 2 > r.Remaining() / 4)
            throw base::ReadPastEnd();
        for (uint16_t k = 0; k < edges / 2; ++k) {
            const int32_t left = r.I16();
            const int32_t right = r.I16();
            region.boxes.push_back(Box{left, top, right, bottom});
        }
        r.U16();  // the count again
    }
    return region;
}

// 8-bit text; the stored string is padded to a whole number of words.
Text ReadText(base::ByteCursor& r, size_t count)
{
    const uint8_t* bytes = r.Bytes(count);
    r.Skip(count % 2);
    return Text{std::string(bytes, bytes + count), {}, false};
}

// The device-dependent bitmap of the oldest blit records: a small header, then
// rows padded to whole words, last row first as in a DIB, and no colour table. Only depths whose
// colours need no device palette are drawn: two-colour as black and white,
// 24- and 32-bit. A row length that disagrees with the width makes the record
// skipped. Rewritten as a DIB for the common reader.
std::shared_ptr<const Image> ReadDeviceBitmap(base::ByteCursor& r, MetafileBudget& budget)
{
    r.Skip(2);  // type
    const int32_t width = r.I16();
    const int32_t height = r.I16();
    const size_t rowBytes = r.U16();
    const uint8_t planes = r.U8();
    const uint8_t depth = r.U8();
    if (width <= 0 || height <= 0 || planes != 1 || (depth != 1 && depth != 24 && depth != 32))
        return nullptr;
    const size_t bitsPerRow = size_t(width) * depth;
    if (rowBytes != (bitsPerRow + 15) / 16 * 2 || rowBytes > r.Remaining() / size_t(height))
        return nullptr;
    const uint8_t* rows = r.Bytes(rowBytes * size_t(height));

    const size_t dibRowBytes = DibStride(width, depth);
    std::vector<uint8_t> info(40 + (depth == 1 ? 8 : 0), 0);
    const auto put32 = [&info](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            info[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    info[12] = 1;
    info[14] = depth;
    if (depth == 1)
        put32(44, 0x00FFFFFF);  // entry 0 black, entry 1 white
    std::vector<uint8_t> bits(dibRowBytes * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(rows + size_t(y) * rowBytes, rowBytes, bits.begin() + size_t(y) * dibRowBytes);
    return DecodeDib(info.data(), info.size(), bits.data(), bits.size(), budget);
}

class WmfParser {
public:
    WmfParser(std::vector<Record>& out, MetafileBudget& budget) : out_(out), budget_(budget) {}

    void Parse(uint16_t function, base::ByteCursor& r, size_t recordWords);

private:
    void Create(GdiObject object)
    {
        for (std::optional<GdiObject>& slot : objects_) {
            if (!slot) {
                slot = std::move(object);
                return;
            }
        }
        objects_.emplace_back(std::move(object));
    }
    void Select(size_t index)
    {
        if (index < objects_.size() && objects_[index]) {
            if (std::optional<Record> record = Selection(*objects_[index]))
                out_.push_back(std::move(*record));
        }
    }
    const GdiObject* Object(size_t index) const
    {
        return index < objects_.size() && objects_[index] ? &*objects_[index] : nullptr;
    }
    const Region* RegionAt(size_t index) const
    {
        const GdiObject* object = Object(index);
        return object ? std::get_if<Region>(object) : nullptr;
    }
    const Brush* BrushAt(size_t index) const
    {
        const GdiObject* object = Object(index);
        return object ? std::get_if<Brush>(object) : nullptr;
    }
    void Delete(size_t index)
    {
        if (index < objects_.size())
            objects_[index].reset();
    }
    void Blit(Box dest, Box source, const uint8_t* dib, size_t dibSize, uint32_t rop, bool bottomUpSource);

    std::vector<Record>& out_;
    MetafileBudget& budget_;
    std::vector<std::optional<GdiObject>> objects_;
};

void WmfParser::Blit(Box dest, Box source, const uint8_t* dib, size_t dibSize, uint32_t rop, bool bottomUpSource)
{
    std::shared_ptr<const Image> image = DecodePackedDib(dib, dibSize, budget_);
    if (!image)
        return;
    if (bottomUpSource)
        source = FlipSourceRows(source, image->height);
    out_.push_back(Bitmap{dest, source, std::move(image), rop});
}

void WmfParser::Parse(uint16_t function, base::ByteCursor& r, size_t recordWords)
{
    // A blit record without a bitmap is exactly this many words long.
    const bool noBitmap = recordWords == static_cast<size_t>((function >> 8) + 3);
    switch (function) {
    case kSetBkColor: out_.push_back(SetBkColor{FromColorRef(r.U32())}); break;
    case kSetTextColor: out_.push_back(SetTextColor{FromColorRef(r.U32())}); break;
    case kSetBkMode: out_.push_back(SetBkMode{r.U16()}); break;
    case kSetMapMode: out_.push_back(SetMapMode{r.U16()}); break;
    case kSetPolyFillMode: out_.push_back(SetPolyFillMode{r.U16()}); break;
    case kSetRop2: out_.push_back(SetRop2{r.U16()}); break;
    case kSetTextAlign: out_.push_back(SetTextAlign{r.U16()}); break;
    case kSetWindowOrg: out_.push_back(SetWindowOrg{ReadYX(r)}); break;
    case kSetWindowExt: out_.push_back(SetWindowExt{ReadYX(r)}); break;
    case kSetViewportOrg: out_.push_back(SetViewportOrg{ReadYX(r)}); break;
    case kSetViewportExt: out_.push_back(SetViewportExt{ReadYX(r)}); break;
    case kOffsetWindowOrg: out_.push_back(OffsetWindowOrg{ReadYX(r)}); break;
    case kOffsetViewportOrg: out_.push_back(OffsetViewportOrg{ReadYX(r)}); break;
    case kScaleWindowExt: out_.push_back(ScaleWindowExt{ReadScale(r)}); break;
    case kScaleViewportExt: out_.push_back(ScaleViewportExt{ReadScale(r)}); break;
    case kExcludeClipRect: out_.push_back(ExcludeClipRect{ReadBottomRightTopLeft(r)}); break;
    case kOffsetClipRgn: out_.push_back(OffsetClipRgn{ReadYX(r)}); break;
    case kSelectClipRegion: {
        // Any other object lifts the clip.
        const Region* region = RegionAt(r.U16());
        out_.push_back(SelectClipRegion{region ? std::optional<Region>(*region) : std::nullopt, kClipCopy, false});
        break;
    }
    case kFillRegion:
    case kFrameRegion: {
        const Region* region = RegionAt(r.U16());
        const Brush* brush = BrushAt(r.U16());
        if (!region || !brush)
            break;
        if (function == kFillRegion) {
            out_.push_back(FillRegion{*region, *brush});
        } else {
            const int32_t h = r.I16();
            const int32_t w = r.I16();
            out_.push_back(FrameRegion{*region, *brush, Point{w, h}});
        }
        break;
    }
    case kPaintRegion:
    case kInvertRegion: {
        if (const Region* region = RegionAt(r.U16())) {
            if (function == kPaintRegion) {
                out_.push_back(PaintRegion{*region});
            } else {
                out_.push_back(InvertRegion{*region});
            }
        }
        break;
    }
    case kLineTo: out_.push_back(LineTo{ReadYX(r)}); break;
    case kMoveTo: out_.push_back(MoveTo{ReadYX(r)}); break;
    case kIntersectClipRect: out_.push_back(IntersectClipRect{ReadBottomRightTopLeft(r)}); break;
    case kEllipse: out_.push_back(Ellipse{ReadBottomRightTopLeft(r)}); break;
    case kRectangle: out_.push_back(Rectangle{ReadBottomRightTopLeft(r)}); break;
    case kRoundRect: {
        const int32_t h = r.I16();
        const int32_t w = r.I16();
        out_.push_back(RoundRect{ReadBottomRightTopLeft(r), Point{w, h}});
        break;
    }
    case kArc:
    case kPie:
    case kChord: {
        ArcShape arc;
        arc.kind = function == kArc ? ArcKind::Arc : function == kPie ? ArcKind::Pie : ArcKind::Chord;
        arc.end = ReadYX(r);
        arc.start = ReadYX(r);
        arc.box = ReadBottomRightTopLeft(r);
        out_.push_back(arc);
        break;
    }
    case kPatBlt: {
        const uint32_t rop = r.U32();
        const int32_t h = r.I16();
        const int32_t w = r.I16();
        const Point at = ReadYX(r);
        out_.push_back(PatBlt{BoxAt(at.x, at.y, w, h), rop});
        break;
    }
    case kSaveDC: out_.push_back(SaveDC{}); break;
    case kRestoreDC: out_.push_back(RestoreDC{r.I16()}); break;
    case kSetPixel: {
        const Colour colour = FromColorRef(r.U32());
        out_.push_back(SetPixel{ReadYX(r), colour});
        break;
    }
    case kTextOut: {
        const uint16_t count = r.U16();
        Text text = ReadText(r, count);
        out_.push_back(TextOut{ReadYX(r), std::move(text), 0, {}});
        break;
    }
    case kExtTextOut: {
        TextOut out;
        out.point = ReadYX(r);
        const uint16_t count = r.U16();
        out.options = r.U16();
        if (out.options & (kEtoOpaque | kEtoClipped)) {
            out.box.left = r.I16();
            out.box.top = r.I16();
            out.box.right = r.I16();
            out.box.bottom = r.I16();
        }
        out.text = ReadText(r, count);
        out_.push_back(std::move(out));
        break;
    }
    case kPolygon:
    case kPolyline: {
        std::vector<Point> points = ReadPoints(r, r.U16());
        if (function == kPolygon) {
            out_.push_back(Polygon{std::move(points)});
        } else {
            out_.push_back(Polyline{std::move(points)});
        }
        break;
    }
    case kPolyPolygon: {
        const uint16_t polygons = r.U16();
        std::vector<uint16_t> counts(polygons);
        for (uint16_t& count : counts)
            count = r.U16();
        PolyPolygon record;
        for (uint16_t count : counts)
            record.polygons.push_back(ReadPoints(r, count));
        out_.push_back(std::move(record));
        break;
    }
    case kSelectObject: Select(r.U16()); break;
    case kDeleteObject: Delete(r.U16()); break;
    case kCreatePenIndirect: {
        Pen pen;
        pen.style = r.U16();
        pen.width = r.I16();
        r.I16();  // the height of the width point is unused
        pen.colour = FromColorRef(r.U32());
        Create(pen);
        break;
    }
    case kCreateBrushIndirect: {
        Brush brush;
        brush.style = r.U16();
        brush.colour = FromColorRef(r.U32());
        brush.hatch = r.U16();
        Create(brush);
        break;
    }
    case kCreateFontIndirect: {
        Font font;
        font.height = r.I16();
        font.width = r.I16();
        font.escapement = r.I16();
        r.I16();  // orientation
        font.weight = r.I16();
        font.italic = r.U8() != 0;
        font.underline = r.U8() != 0;
        font.strikeOut = r.U8() != 0;
        font.charset = r.U8();
        r.Skip(4);  // precisions, quality, pitch and family
        const size_t faceSize = std::min<size_t>(32, r.Remaining());
        const uint8_t* face = r.Bytes(faceSize);
        size_t length = 0;
        while (length < faceSize && face[length] != 0)
            ++length;
        font.face = Text{std::string(face, face + length), {}, false};
        Create(font);
        break;
    }
    case kDibCreatePatternBrush: {
        Brush brush;
        brush.style = kBrushPattern;
        r.U16();  // style
        const uint16_t usage = r.U16();
        const size_t rest = r.Remaining();
        const uint8_t* dib = r.Bytes(rest);
        if (usage == 0)
            brush.pattern = DecodePackedDib(dib, rest, budget_);
        Create(brush);
        break;
    }
    case kCreatePatternBrush: {
        Brush brush;
        brush.style = kBrushPattern;  // a device-dependent bitmap we do not read
        Create(brush);
        break;
    }
    case kCreatePalette: Create(std::monostate{}); break;
    case kCreateRegion: {
        // A damaged region still takes its place in the table.
        GdiObject object;
        try {
            object = ReadRegion(r);
        } catch (const base::ReadPastEnd&) {
        }
        Create(std::move(object));
        break;
    }
    case kBitBlt:
    case kStretchBlt:
    case kDibBitBlt:
    case kDibStretchBlt: {
        const bool stretch = function == kStretchBlt || function == kDibStretchBlt;
        const uint32_t rop = r.U32();
        int32_t srcH = 0;
        int32_t srcW = 0;
        if (stretch) {
            srcH = r.I16();
            srcW = r.I16();
        }
        const Point src = ReadYX(r);
        if (noBitmap)
            r.I16();  // reserved
        const int32_t h = r.I16();
        const int32_t w = r.I16();
        const Point dest = ReadYX(r);
        if (!stretch) {
            srcW = w;
            srcH = h;
        }
        if (noBitmap) {
            out_.push_back(PatBlt{BoxAt(dest.x, dest.y, w, h), rop});
        } else if (function == kDibBitBlt || function == kDibStretchBlt) {
            const size_t rest = r.Remaining();
            Blit(BoxAt(dest.x, dest.y, w, h), BoxAt(src.x, src.y, srcW, srcH), r.Bytes(rest), rest, rop, false);
        } else if (std::shared_ptr<const Image> image = ReadDeviceBitmap(r, budget_)) {
            out_.push_back(Bitmap{BoxAt(dest.x, dest.y, w, h), BoxAt(src.x, src.y, srcW, srcH), std::move(image), rop});
        }
        break;
    }
    case kStretchDib: {
        const uint32_t rop = r.U32();
        const uint16_t usage = r.U16();
        const int32_t srcH = r.I16();
        const int32_t srcW = r.I16();
        const Point src = ReadYX(r);
        const int32_t h = r.I16();
        const int32_t w = r.I16();
        const Point dest = ReadYX(r);
        const size_t rest = r.Remaining();
        if (usage == 0) {
            Blit(BoxAt(dest.x, dest.y, w, h), BoxAt(src.x, src.y, srcW, srcH), r.Bytes(rest), rest, rop, true);
        }
        break;
    }
    case kSetDibToDev: {
        const uint16_t usage = r.U16();
        r.Skip(4);  // scan count, start scan
        const Point src = ReadYX(r);
        const int32_t h = r.I16();
        const int32_t w = r.I16();
        const Point dest = ReadYX(r);
        const size_t rest = r.Remaining();
        if (usage == 0) {
            Blit(BoxAt(dest.x, dest.y, w, h), BoxAt(src.x, src.y, w, h), r.Bytes(rest), rest, kSrcCopy, true);
        }
        break;
    }
    default: break;  // records that do not change the picture, or that we do not draw
    }
}

// The box around the shapes, text positions and bitmaps the records draw, in
// logical units.
std::optional<Box> DrawnBounds(const std::vector<Record>& records)
{
    std::optional<Box> bounds;
    const auto addPoint = [&bounds](Point p) {
        if (!bounds) {
            bounds = Box{p.x, p.y, p.x, p.y};
            return;
        }
        bounds->left = std::min(bounds->left, p.x);
        bounds->top = std::min(bounds->top, p.y);
        bounds->right = std::max(bounds->right, p.x);
        bounds->bottom = std::max(bounds->bottom, p.y);
    };
    const auto addBox = [&addPoint](const Box& box) {
        addPoint(Point{box.left, box.top});
        addPoint(Point{box.right, box.bottom});
    };
    for (const Record& record : records) {
        std::visit(
            [&](const auto& r) {
                using T = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<T, Bitmap>) {
                    addBox(r.dest);
                } else if constexpr (std::is_same_v<T, TextOut> || std::is_same_v<T, SetPixel> ||
                                     std::is_same_v<T, LineTo>) {
                    addPoint(r.point);
                } else if constexpr (std::is_same_v<T, PolyPolygon>) {
                    for (const std::vector<Point>& polygon : r.polygons)
                        std::for_each(polygon.begin(), polygon.end(), addPoint);
                } else if constexpr (std::is_same_v<T, Polygon> || std::is_same_v<T, Polyline>) {
                    std::for_each(r.points.begin(), r.points.end(), addPoint);
                } else if constexpr (std::is_same_v<T, Rectangle> || std::is_same_v<T, Ellipse> ||
                                     std::is_same_v<T, RoundRect> || std::is_same_v<T, ArcShape> ||
                                     std::is_same_v<T, PatBlt>) {
                    addBox(r.box);
                } else if constexpr (std::is_same_v<T, FillRegion> || std::is_same_v<T, FrameRegion> ||
                                     std::is_same_v<T, PaintRegion> || std::is_same_v<T, InvertRegion>) {
                    std::for_each(r.region.boxes.begin(), r.region.boxes.end(), addBox);
                }
            },
            record);
    }
    return bounds;
}

struct Placeable {
    Box box;
    int inch = 0;
};

std::optional<Placeable> ReadPlaceable(const std::vector<uint8_t>& file)
{
    if (file.size() < 4)
        return std::nullopt;
    base::ByteCursor r(file.data(), file.size());
    if (r.U32() != kPlaceableKey)
        return std::nullopt;
    if (file.size() < kPlaceableSize)
        InvalidMetafile();
    // The checksum is the XOR of the ten words before it.
    uint16_t sum = 0;
    base::ByteCursor words(file.data(), kPlaceableSize);
    for (int i = 0; i < 10; ++i)
        sum ^= words.U16();
    Placeable placeable;
    r.U16();  // handle
    placeable.box.left = r.I16();
    placeable.box.top = r.I16();
    placeable.box.right = r.I16();
    placeable.box.bottom = r.I16();
    placeable.inch = r.U16();
    r.U32();  // reserved
    // Some writers leave the checksum zero.
    const uint16_t checksum = r.U16();
    if ((checksum != sum && checksum != 0) || placeable.inch == 0)
        InvalidMetafile();
    return placeable;
}

}  // namespace

Metafile ParseWmf(const std::vector<uint8_t>& file)
{
    Metafile metafile;
    const std::optional<Placeable> placeable = ReadPlaceable(file);
    const size_t start = placeable ? kPlaceableSize : 0;
    if (file.size() - start < kHeaderSize)
        InvalidMetafile();
    base::ByteCursor header(file.data() + start, file.size() - start);
    const uint16_t type = header.U16();
    const uint16_t headerWords = header.U16();
    if ((type != 1 && type != 2) || headerWords != kHeaderSize / 2)
        InvalidMetafile();

    MetafileBudget budget;
    WmfParser parser(metafile.records, budget);
    size_t offset = start + kHeaderSize;
    while (file.size() - offset >= 6) {
        base::ByteCursor record(file.data() + offset, file.size() - offset);
        const uint32_t words = record.U32();
        const uint16_t function = record.U16();
        if (words < 3 || words > (file.size() - offset) / 2)
            InvalidMetafile();
        if (function == kEof)
            break;
        base::ByteCursor params(file.data() + offset + 6, size_t{words} * 2 - 6);
        const size_t before = metafile.records.size();
        try {
            parser.Parse(function, params, words);
        } catch (const base::ReadPastEnd&) {
            // Too short for its kind: skipped like an unknown record.
        }
        budget.SpendRecord(metafile.records, before);
        offset += size_t{words} * 2;
    }

    if (placeable) {
        const Box& box = placeable->box;
        metafile.frame = {double(box.left), double(box.top), double(box.right), double(box.bottom)};
        // Through hundredths of a millimetre, rounding at each step.
        const auto toScreen = [&](int32_t units) {
            const int64_t hundredthMm = MulDivRound(units, kHundredthMmPerInch, placeable->inch);
            return static_cast<int>(MulDivRound(hundredthMm, kScreenDpi, kHundredthMmPerInch));
        };
        metafile.width = toScreen(box.right - box.left);
        metafile.height = toScreen(box.bottom - box.top);
        if (!WithinPictureLimits(Magnitude(metafile.width), Magnitude(metafile.height)))
            InvalidMetafile();
        return metafile;
    }

    // Without a placeable header the window the file sets is the picture, one
    // logical unit to a pixel.
    std::optional<Point> origin;
    std::optional<Point> extent;
    for (const Record& record : metafile.records) {
        if (const auto* org = std::get_if<SetWindowOrg>(&record); org && !origin)
            origin = org->origin;
        if (const auto* ext = std::get_if<SetWindowExt>(&record); ext && !extent)
            extent = ext->extent;
    }
    if (!extent) {
        // No window at all: the picture is what the records draw.
        const std::optional<Box> drawn = DrawnBounds(metafile.records);
        if (!drawn)
            InvalidMetafile();
        origin = Point{drawn->left, drawn->top};
        extent = Point{drawn->right - drawn->left, drawn->bottom - drawn->top};
    }
    const Point at = origin.value_or(Point{});
    metafile.frame = {double(at.x), double(at.y), double(at.x + extent->x), double(at.y + extent->y)};
    if (!WithinPictureLimits(Magnitude(extent->x), Magnitude(extent->y)))
        InvalidMetafile();
    metafile.width = static_cast<int>(Magnitude(extent->x));
    metafile.height = static_cast<int>(Magnitude(extent->y));
    return metafile;
}

}  // namespace pictures::metafile
