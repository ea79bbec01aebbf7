#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/ByteReader.h"
#include "pictures/metafile/Metafile.h"
#include "pictures/metafile/MetafileParsing.h"

// The records of a .wmf: their functions, and the parser that turns one
// record's parameters into drawing records (WmfRecords.cpp, its object table
// in WmfObjects.cpp). The file around them, its headers and its size, is
// WmfDecoder.cpp's.
namespace pictures::metafile::wmf {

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

class RecordParser {
public:
    RecordParser(std::vector<Record>& out, MetafileBudget& budget) : out_(out), budget_(budget) {}

    // `r` covers the record's parameters; a blit record tells by its length,
    // `recordWords`, whether it carries a bitmap.
    void Parse(uint16_t function, base::ByteCursor& r, size_t recordWords);

private:
    // Each group parses the functions it knows and tells whether it knew this one.
    bool ParseState(uint16_t function, base::ByteCursor& r);
    bool ParseClipAndRegions(uint16_t function, base::ByteCursor& r);
    bool ParseObjects(uint16_t function, base::ByteCursor& r);
    bool ParseDrawing(uint16_t function, base::ByteCursor& r);
    bool ParseText(uint16_t function, base::ByteCursor& r);
    bool ParseBitmaps(uint16_t function, base::ByteCursor& r, size_t recordWords);

    // The object table: a created object takes the first free place.
    void Create(GdiObject object);
    void Select(size_t index);
    const GdiObject* Object(size_t index) const;
    const Region* RegionAt(size_t index) const;
    const Brush* BrushAt(size_t index) const;
    void Delete(size_t index);
    // A packed bitmap filling the rest of the record; null when it is damaged.
    std::shared_ptr<const Image> DibInRest(base::ByteCursor& r);
    // That bitmap, or the `source` part of it, onto `dest`.
    void Blit(base::ByteCursor& r, Box dest, Box source, uint32_t rop, bool bottomUpSource);

    std::vector<Record>& out_;
    MetafileBudget& budget_;
    std::vector<std::optional<GdiObject>> objects_;
};

}  // namespace pictures::metafile::wmf
