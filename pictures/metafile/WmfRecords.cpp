#include "pictures/metafile/WmfRecords.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "pictures/Dib.h"

namespace pictures::metafile::wmf {

namespace {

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

// 8-bit text; the stored string is padded to a whole number of words.
Text ReadText(base::ByteCursor& r, size_t count)
{
    Text text = ReadNarrowText(r, count);
    r.Skip(count % 2);
    return text;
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

}  // namespace

std::shared_ptr<const Image> RecordParser::DibInRest(base::ByteCursor& r)
{
    const size_t rest = r.Remaining();
    return DecodePackedDib(r.Bytes(rest), rest, budget_);
}

void RecordParser::Blit(base::ByteCursor& r, Box dest, Box source, uint32_t rop, bool bottomUpSource)
{
    std::shared_ptr<const Image> image = DibInRest(r);
    if (!image)
        return;
    if (bottomUpSource)
        source = FlipSourceRows(source, image->height);
    out_.push_back(Bitmap{dest, source, std::move(image), rop});
}

void RecordParser::Parse(uint16_t function, base::ByteCursor& r, size_t recordWords)
{
    // The rest do not change the picture, or are not drawn.
    if (ParseState(function, r) || ParseClipAndRegions(function, r) || ParseObjects(function, r) ||
        ParseDrawing(function, r) || ParseText(function, r)) {
        return;
    }
    ParseBitmaps(function, r, recordWords);
}

// The mapping and the attributes drawing reads, and their saving.
bool RecordParser::ParseState(uint16_t function, base::ByteCursor& r)
{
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
    case kSaveDC: out_.push_back(SaveDC{}); break;
    case kRestoreDC: out_.push_back(RestoreDC{r.I16()}); break;
    default: return false;
    }
    return true;
}

// The clip, and regions drawn.
bool RecordParser::ParseClipAndRegions(uint16_t function, base::ByteCursor& r)
{
    switch (function) {
    case kExcludeClipRect: out_.push_back(ExcludeClipRect{ReadBottomRightTopLeft(r)}); break;
    case kIntersectClipRect: out_.push_back(IntersectClipRect{ReadBottomRightTopLeft(r)}); break;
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
            out_.push_back(FrameRegion{*region, *brush, ReadYX(r)});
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
    default: return false;
    }
    return true;
}

// Lines, shapes and pixels.
bool RecordParser::ParseDrawing(uint16_t function, base::ByteCursor& r)
{
    switch (function) {
    case kMoveTo: out_.push_back(MoveTo{ReadYX(r)}); break;
    case kLineTo: out_.push_back(LineTo{ReadYX(r)}); break;
    case kPolygon:
    case kPolyline: {
        std::vector<Point> points = ReadPoints(r, r.U16(), Numbers::Short);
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
            record.polygons.push_back(ReadPoints(r, count, Numbers::Short));
        out_.push_back(std::move(record));
        break;
    }
    case kRectangle: out_.push_back(Rectangle{ReadBottomRightTopLeft(r)}); break;
    case kRoundRect: {
        const Point corner = ReadYX(r);
        out_.push_back(RoundRect{ReadBottomRightTopLeft(r), corner});
        break;
    }
    case kEllipse: out_.push_back(Ellipse{ReadBottomRightTopLeft(r)}); break;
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
    case kSetPixel: {
        const Colour colour = FromColorRef(r.U32());
        out_.push_back(SetPixel{ReadYX(r), colour});
        break;
    }
    default: return false;
    }
    return true;
}

bool RecordParser::ParseText(uint16_t function, base::ByteCursor& r)
{
    switch (function) {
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
    default: return false;
    }
    return true;
}

// Raster operations, with a bitmap or without.
bool RecordParser::ParseBitmaps(uint16_t function, base::ByteCursor& r, size_t recordWords)
{
    // A blit record without a bitmap is exactly this many words long.
    const bool noBitmap = recordWords == static_cast<size_t>((function >> 8) + 3);
    switch (function) {
    case kPatBlt: {
        const uint32_t rop = r.U32();
        const Point size = ReadYX(r);
        out_.push_back(PatBlt{BoxAt(ReadYX(r), size), rop});
        break;
    }
    case kBitBlt:
    case kStretchBlt:
    case kDibBitBlt:
    case kDibStretchBlt: {
        const bool stretch = function == kStretchBlt || function == kDibStretchBlt;
        const uint32_t rop = r.U32();
        Point srcSize;
        if (stretch)
            srcSize = ReadYX(r);
        const Point src = ReadYX(r);
        if (noBitmap)
            r.I16();  // reserved
        const Point size = ReadYX(r);
        const Box dest = BoxAt(ReadYX(r), size);
        if (!stretch)
            srcSize = size;
        if (noBitmap) {
            out_.push_back(PatBlt{dest, rop});
        } else if (function == kDibBitBlt || function == kDibStretchBlt) {
            Blit(r, dest, BoxAt(src, srcSize), rop, false);
        } else if (std::shared_ptr<const Image> image = ReadDeviceBitmap(r, budget_)) {
            out_.push_back(Bitmap{dest, BoxAt(src, srcSize), std::move(image), rop});
        }
        break;
    }
    case kStretchDib: {
        const uint32_t rop = r.U32();
        const uint16_t usage = r.U16();
        const Point srcSize = ReadYX(r);
        const Point src = ReadYX(r);
        const Point size = ReadYX(r);
        const Point dest = ReadYX(r);
        if (usage == 0)
            Blit(r, BoxAt(dest, size), BoxAt(src, srcSize), rop, true);
        break;
    }
    case kSetDibToDev: {
        const uint16_t usage = r.U16();
        r.Skip(4);  // scan count, start scan
        const Point src = ReadYX(r);
        const Point size = ReadYX(r);
        const Point dest = ReadYX(r);
        if (usage == 0)
            Blit(r, BoxAt(dest, size), BoxAt(src, size), kSrcCopy, true);
        break;
    }
    default: return false;
    }
    return true;
}

}  // namespace pictures::metafile::wmf
