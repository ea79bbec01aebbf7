#include "pictures/metafile/MetafileParsing.h"

#include <new>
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

}  // namespace pictures::metafile
