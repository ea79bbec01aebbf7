#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "base/ByteReader.h"
#include "pictures/metafile/Metafile.h"
#include "pictures/PictureLimits.h"

// What the .wmf and .emf parsers share: each other (either extension may hold
// either kind), the budget a hostile file is held to and the record loop's
// step, the bitmaps inside records, the objects and points both store alike,
// and the small conversions from the files' values to records.
namespace pictures::metafile {

// Both throw the metafile error (InvalidMetafile) on a damaged file.
Metafile ParseWmf(const std::vector<uint8_t>& file);  // WmfDecoder.cpp
Metafile ParseEmf(const std::vector<uint8_t>& file);  // EmfDecoder.cpp

// An enhanced metafile starts with a header record of type 1 carrying " EMF" at byte 40.
inline bool LooksLikeEmf(const std::vector<uint8_t>& file)
{
    return file.size() >= 44 && file[0] == 1 && file[1] == 0 && file[2] == 0 && file[3] == 0 && file[40] == ' ' &&
           file[41] == 'E' && file[42] == 'M' && file[43] == 'F';
}

// What one metafile may hold. A real screenshot has some thousands of
// records; these limits are far beyond that, yet keep a hostile file
// (millions of tiny records, or many bitmaps that each claim the largest size
// in a few run-length bytes) within a few hundred megabytes, and its drawing
// quick. Beyond any of them the whole file is refused.
class MetafileBudget {
public:
    static constexpr size_t kMaxRecords = 1000000;
    static constexpr uint64_t kMaxPoints = 4000000;
    // All bitmaps of the file together: as many pixels as one picture.
    static constexpr uint64_t kMaxBitmapPixels = kMaxPicturePixels;

    // One record of the file was parsed; `records` from `from` on are the
    // drawing records it gave.
    void SpendRecord(const std::vector<Record>& records, size_t from);
    // A bitmap of that many pixels is about to be decoded.
    void SpendPixels(uint64_t pixels);

private:
    size_t records_ = 0;
    uint64_t points_ = 0;
    uint64_t pixels_ = 0;
};

// One record parsed by `parse`, which adds what it gives to `records`: a
// record too short for its kind is skipped like an unknown one, and what it
// gave is charged to the budget.
template <class Parse>
void ParseRecord(std::vector<Record>& records, MetafileBudget& budget, Parse&& parse)
{
    const size_t before = records.size();
    try {
        parse();
    } catch (const base::ReadPastEnd&) {
        // Too short for its kind: skipped like an unknown record.
    }
    budget.SpendRecord(records, before);
}

// Bitmaps inside records are the device-independent bitmaps of .bmp files
// (pictures/Dib.h), run-length encoded ones too. A damaged or empty one gives
// null, and only its record is skipped: the rest of the picture still shows.
// A bitmap beyond what the budget has left refuses the whole file.

// `info`: the bitmap header and colour table; `bits`: the pixel rows.
std::shared_ptr<const Image> DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                                       MetafileBudget& budget);
// Header, colour table and pixel rows in one block.
std::shared_ptr<const Image> DecodePackedDib(const uint8_t* data, size_t size, MetafileBudget& budget);

// COLORREF is 0x00BBGGRR.
inline Colour FromColorRef(uint32_t ref)
{
    return Colour{static_cast<uint8_t>(ref), static_cast<uint8_t>(ref >> 8), static_cast<uint8_t>(ref >> 16)};
}

// An entry of the file's object table. monostate: an object we do not draw
// with (palette), which still takes its place in the table.
using GdiObject = std::variant<std::monostate, Pen, Brush, Font, Region>;

// The record that selects `object`, if selecting it changes the drawing.
inline std::optional<Record> Selection(const GdiObject& object)
{
    if (const Pen* pen = std::get_if<Pen>(&object))
        return SelectPen{*pen};
    if (const Brush* brush = std::get_if<Brush>(&object))
        return SelectBrush{*brush};
    if (const Font* font = std::get_if<Font>(&object))
        return SelectFont{*font};
    return std::nullopt;
}

// a * b / c rounded to the nearest, halves away from zero (c != 0), so that
// a natural size comes out as the file's maker worked it out.
inline int64_t MulDivRound(int64_t a, int64_t b, int64_t c)
{
    const int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + (c < 0 ? -c : c) / 2) / (c < 0 ? -c : c);
    return negative ? -magnitude : magnitude;
}

// The numbers of a record's fields: 16 bits in a .wmf, 32 in a .emf.
enum class Numbers { Short, Long };

// A logical pen, brush or font as the records that create one store it: the
// same fields in the same order in either kind, in its numbers. A font's face
// name, which follows, each kind stores its own way.
Pen ReadLogPen(base::ByteCursor& r, Numbers numbers);
Brush ReadLogBrush(base::ByteCursor& r, Numbers numbers);
Font ReadLogFontFields(base::ByteCursor& r, Numbers numbers);

// `count` points, each x then y; a count beyond the record is a short record.
std::vector<Point> ReadPoints(base::ByteCursor& r, size_t count, Numbers numbers);

// `count` bytes of 8-bit text.
Text ReadNarrowText(base::ByteCursor& r, size_t count);

// a + b kept inside 32 bits, for coordinates a damaged file may push too far.
inline int32_t ClampedSum(int64_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// A rectangle given by its corner and size.
inline Box BoxAt(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return Box{x, y, ClampedSum(x, width), ClampedSum(y, height)};
}

inline Box BoxAt(Point corner, Point size)
{
    return BoxAt(corner.x, corner.y, size.x, size.y);
}

// DIB functions measure the source rectangle from the bitmap's bottom row;
// the records keep it measured from the top.
inline Box FlipSourceRows(Box source, int imageHeight)
{
    const int64_t height = int64_t{source.bottom} - source.top;
    source.top = ClampedSum(imageHeight, -(int64_t{source.top} + height));
    source.bottom = ClampedSum(source.top, height);
    return source;
}

}  // namespace pictures::metafile
