#include "pictures/metafile/MetafileParsing.h"

#include <new>
#include <string>
#include <utility>

#include "base/ByteReader.h"
#include "pictures/Decoders.h"
#include "pictures/Dib.h"

namespace pictures {

// Either extension may hold either kind, so the file's own header decides.
std::unique_ptr<Picture> DecodeMetafile(const std::vector<uint8_t>& file)
{
    if (metafile::LooksLikeEmf(file))
        return std::make_unique<metafile::MetafilePicture>(metafile::ParseEmf(file));
    return std::make_unique<metafile::MetafilePicture>(metafile::ParseWmf(file));
}

}  // namespace pictures

namespace pictures::metafile {

namespace {

template <class Shapes>
uint64_t PointsIn(const Shapes& shapes)
{
    uint64_t count = 0;
    for (const auto& shape : shapes)
        count += shape.size();
    return count;
}

uint64_t PointsOf(const Record& record)
{
    return std::visit(
        [](const auto& r) -> uint64_t {
            if constexpr (requires { r.points.size(); })
                return r.points.size();
            else if constexpr (requires { r.lines; })
                return PointsIn(r.lines);
            else if constexpr (requires { r.polygons; })
                return PointsIn(r.polygons);
            else if constexpr (requires { r.region.boxes; })
                return 2 * r.region.boxes.size();
            else if constexpr (requires { r.region->boxes; })
                return r.region ? 2 * r.region->boxes.size() : 0;
            else
                return 0;
        },
        record);
}

// The pixels are in `bits` from its start, or, when `bits` is null, right
// after the colour table in `info`.
int32_t Signed(base::ByteCursor& r, Numbers numbers)
{
    return numbers == Numbers::Short ? r.I16() : r.I32();
}

uint32_t Unsigned(base::ByteCursor& r, Numbers numbers)
{
    return numbers == Numbers::Short ? r.U16() : r.U32();
}

std::shared_ptr<const Image> Decode(const base::ByteReader& info, const base::ByteReader* bits, MetafileBudget& budget)
{
    try {
        const DibFormat format = ReadDibFormat(info, 0, false, 0);
        budget.SpendPixels(static_cast<uint64_t>(format.width) * static_cast<uint64_t>(format.height));
        Image image = bits ? DecodeDibPixels(format, *bits, 0) : DecodeDibPixels(format, info, format.end);
        if (image.width == 0 || image.height == 0)
            return nullptr;
        return std::make_shared<const Image>(std::move(image));
    } catch (const InvalidDib&) {
    } catch (const base::ReadPastEnd&) {
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

}  // namespace

void MetafileBudget::SpendRecord(const std::vector<Record>& records, size_t from)
{
    if (++records_ > kMaxRecords)
        InvalidMetafile();
    for (size_t i = from; i < records.size(); ++i)
        points_ += PointsOf(records[i]);
    if (points_ > kMaxPoints)
        InvalidMetafile();
}

void MetafileBudget::SpendPixels(uint64_t pixels)
{
    pixels_ += pixels;
    if (pixels_ > kMaxBitmapPixels)
        InvalidMetafile();
}

std::shared_ptr<const Image> DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                                       MetafileBudget& budget)
{
    if (info == nullptr || bits == nullptr)
        return nullptr;
    const base::ByteReader pixels(bits, bitsSize);
    return Decode(base::ByteReader(info, infoSize), &pixels, budget);
}

std::shared_ptr<const Image> DecodePackedDib(const uint8_t* data, size_t size, MetafileBudget& budget)
{
    if (data == nullptr)
        return nullptr;
    return Decode(base::ByteReader(data, size), nullptr, budget);
}

Pen ReadLogPen(base::ByteCursor& r, Numbers numbers)
{
    Pen pen;
    pen.style = Unsigned(r, numbers);
    pen.width = Signed(r, numbers);
    Signed(r, numbers);  // the height of the width point is unused
    pen.colour = FromColorRef(r.U32());
    return pen;
}

Brush ReadLogBrush(base::ByteCursor& r, Numbers numbers)
{
    Brush brush;
    brush.style = Unsigned(r, numbers);
    brush.colour = FromColorRef(r.U32());
    brush.hatch = Unsigned(r, numbers);
    return brush;
}

Font ReadLogFontFields(base::ByteCursor& r, Numbers numbers)
{
    Font font;
    font.height = Signed(r, numbers);
    font.width = Signed(r, numbers);
    font.escapement = Signed(r, numbers);
    Signed(r, numbers);  // orientation
    font.weight = Signed(r, numbers);
    font.italic = r.U8() != 0;
    font.underline = r.U8() != 0;
    font.strikeOut = r.U8() != 0;
    font.charset = r.U8();
    r.Skip(4);  // precisions, quality, pitch and family
    return font;
}

std::vector<Point> ReadPoints(base::ByteCursor& r, size_t count, Numbers numbers)
{
    if (count > r.Remaining() / (numbers == Numbers::Short ? 4 : 8))
        throw base::ReadPastEnd();
    std::vector<Point> points(count);
    for (Point& p : points) {
        p.x = Signed(r, numbers);
        p.y = Signed(r, numbers);
    }
    return points;
}

Text ReadNarrowText(base::ByteCursor& r, size_t count)
{
    const uint8_t* bytes = r.Bytes(count);
    return Text{std::string(bytes, bytes + count), {}, false};
}

}  // namespace pictures::metafile
