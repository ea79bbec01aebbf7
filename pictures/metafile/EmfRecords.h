#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "pictures/metafile/Metafile.h"
#include "pictures/metafile/MetafileParsing.h"

// The records of a .emf: their types, and the parser that turns one record
// into drawing records (EmfRecords.cpp, its object table in EmfObjects.cpp).
// The file around them, its header and its size, is EmfDecoder.cpp's.
namespace pictures::metafile::emf {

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

Point ReadPoint(base::ByteCursor& r);
Box ReadBox(base::ByteCursor& r);
// `count` UTF-16 units.
std::u16string ReadWide(base::ByteCursor& r, size_t count);

// Where a record keeps a bitmap: its header's and its pixels' offsets from
// the record's start, and their sizes.
struct DibPlace {
    uint32_t offInfo = 0;
    uint32_t infoSize = 0;
    uint32_t offBits = 0;
    uint32_t bitsSize = 0;
};
DibPlace ReadDibPlace(base::ByteCursor& r);

class RecordParser {
public:
    RecordParser(std::vector<Record>& out, MetafileBudget& budget) : out_(out), budget_(budget) {}

    // `r` covers the whole record, its type and size included.
    void Parse(uint32_t type, base::ByteCursor& r);

private:
    // Each group parses the types it knows and tells whether it knew this one.
    bool ParseState(uint32_t type, base::ByteCursor& r);
    bool ParseClipAndRegions(uint32_t type, base::ByteCursor& r);
    bool ParseObjects(uint32_t type, base::ByteCursor& r);
    bool ParseDrawing(uint32_t type, base::ByteCursor& r);
    bool ParsePaths(uint32_t type);
    bool ParseText(uint32_t type, base::ByteCursor& r);
    bool ParseBitmaps(uint32_t type, base::ByteCursor& r);

    // Objects are the file's by handle, or stock ones.
    std::optional<GdiObject> ObjectOf(uint32_t handle) const;
    void Select(uint32_t handle);
    std::optional<Brush> BrushOf(uint32_t handle) const;
    // The bitmap at `place`; null when it is out of the record's range.
    std::shared_ptr<const Image> Dib(base::ByteCursor& r, const DibPlace& place);
    void ParseExtTextOut(base::ByteCursor& r, bool wide);

    std::vector<Record>& out_;
    MetafileBudget& budget_;
    std::map<uint32_t, GdiObject> objects_;
};

}  // namespace pictures::metafile::emf
