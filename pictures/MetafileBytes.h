/*
 * Steps through one record's bytes, each read moving a shared offset forward by the size it took.
 * ByteReader checks the bounds before the offset moves, so a read that throws leaves the position
 * unchanged.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pictures/ByteReader.h"

// Reading one metafile record's parameters in order, through ByteReader.
// Reading past the end throws ReadPastEnd, which the record loops catch to
// skip the record.
namespace pictures::mf {

class RecordReader {
public:
    RecordReader(const uint8_t* data, size_t size) : bytes_(data, size) {}

    size_t Size() const { return bytes_.Size(); }
    size_t Offset() const { return offset_; }
    size_t Remaining() const { return bytes_.Size() - offset_; }
    void Seek(size_t offset) {
        // Seeking to the very end is allowed and leaves nothing remaining. Refusing anything
        // beyond keeps Remaining from wrapping below zero.
        if (offset > bytes_.Size()) throw ReadPastEnd();
        offset_ = offset;
    }
    void Skip(size_t count) { Bytes(count); }

    const uint8_t* Bytes(size_t count) {
        const uint8_t* start = bytes_.Slice(offset_, count).Data();
        offset_ += count;
        return start;
    }
    uint8_t U8() { return Next(bytes_.U8(offset_), 1); }
    uint16_t U16() { return Next(bytes_.U16(offset_), 2); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() { return Next(bytes_.U32(offset_), 4); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        // The bits are copied, not converted: 0x3F800000 becomes 1.0, where a cast would give
        // 1065353216.
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    template <typename T>
    T Next(T value, size_t size) {
        offset_ += size;
        return value;
    }

    ByteReader bytes_;
    size_t offset_ = 0;
};

}  // namespace pictures::mf
