#include "platform/RegionData.h"

#include <stdexcept>

namespace platform {

namespace {

constexpr std::size_t kCountSize = 4;
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kRectSize = 16;
constexpr uint32_t kRectanglesType = 1;

[[noreturn]] void Invalid()
{
    throw std::runtime_error("Region data is not valid");
}

uint32_t ReadU32(std::string_view bytes, std::size_t at)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

int32_t ReadI32(std::string_view bytes, std::size_t at)
{
    return static_cast<int32_t>(ReadU32(bytes, at));
}

RegionRect ReadRect(std::string_view bytes, std::size_t at)
{
    return {ReadI32(bytes, at), ReadI32(bytes, at + 4), ReadI32(bytes, at + 8), ReadI32(bytes, at + 12)};
}

bool IsOrdered(const RegionRect& r)
{
    return r.left <= r.right && r.top <= r.bottom;
}

}  // namespace

RegionShape ParseRegionData(std::string_view bytes)
{
    if (bytes.size() < kCountSize)
        Invalid();
    const uint32_t recordSize = ReadU32(bytes, 0);
    const std::string_view record = bytes.substr(kCountSize);
    if (recordSize != record.size() || record.size() < kHeaderSize)
        Invalid();
    if (ReadU32(record, 0) != kHeaderSize || ReadU32(record, 4) != kRectanglesType)
        Invalid();
    const uint32_t count = ReadU32(record, 8);
    // Compared by division so that a huge count cannot overflow.
    if (count > (record.size() - kHeaderSize) / kRectSize)
        Invalid();

    RegionShape shape;
    shape.bounds = ReadRect(record, 16);
    if (!IsOrdered(shape.bounds))
        Invalid();
    shape.rects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const RegionRect rect = ReadRect(record, kHeaderSize + i * kRectSize);
        if (!IsOrdered(rect))
            Invalid();
        shape.rects.push_back(rect);
    }
    return shape;
}

}  // namespace platform
