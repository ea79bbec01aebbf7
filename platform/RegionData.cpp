#include "platform/RegionData.h"

#include <stdexcept>

#include "base/ByteReader.h"

namespace platform {

namespace {

using base::ByteReader;

constexpr std::size_t kCountSize = 4;
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kRectSize = 16;
constexpr uint32_t kRectanglesType = 1;

[[noreturn]] void Invalid()
{
    throw std::runtime_error("Region data is not valid");
}

RegionRect ReadRect(const base::ByteReader& bytes, uint64_t at)
{
    return {bytes.I32(at), bytes.I32(at + 4), bytes.I32(at + 8), bytes.I32(at + 12)};
}

bool IsOrdered(const RegionRect& r)
{
    return r.left <= r.right && r.top <= r.bottom;
}

RegionShape Parse(const base::ByteReader& bytes)
{
    const uint32_t recordSize = bytes.U32(0);
    // The count must match exactly: anything after the record is not ours.
    if (recordSize != bytes.Size() - kCountSize)
        Invalid();
    const base::ByteReader record = bytes.Slice(kCountSize, recordSize);
    if (record.U32(0) != kHeaderSize || record.U32(4) != kRectanglesType)
        Invalid();
    // Checked before anything is reserved for the rectangles, so a huge count
    // costs nothing.
    const uint32_t count = record.U32(8);
    if (!record.Has(kHeaderSize, uint64_t{count} * kRectSize))
        Invalid();

    RegionShape shape;
    shape.bounds = ReadRect(record, 16);
    if (!IsOrdered(shape.bounds))
        Invalid();
    shape.rects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const RegionRect rect = ReadRect(record, kHeaderSize + uint64_t{i} * kRectSize);
        if (!IsOrdered(rect))
            Invalid();
        shape.rects.push_back(rect);
    }
    return shape;
}

}  // namespace

RegionShape ParseRegionData(std::string_view bytes)
{
    try {
        return Parse(ByteReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    } catch (const base::ReadPastEnd&) {
        Invalid();
    }
}

}  // namespace platform
