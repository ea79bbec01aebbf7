#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Little-endian reading of one metafile record's bytes. Reading past the end
// throws ShortRecord, which the record loops catch to skip the record.
namespace pictures::mf {

struct ShortRecord {};

class RecordReader {
public:
    RecordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Size() const { return size_; }
    size_t Offset() const { return offset_; }
    size_t Remaining() const { return size_ - offset_; }
    void Seek(size_t offset) {
        if (offset > size_) throw ShortRecord{};
        offset_ = offset;
    }
    void Skip(size_t count) { Bytes(count); }

    const uint8_t* Bytes(size_t count) {
        if (count > Remaining()) throw ShortRecord{};
        const uint8_t* start = data_ + offset_;
        offset_ += count;
        return start;
    }
    uint8_t U8() { return *Bytes(1); }
    uint16_t U16() {
        const uint8_t* b = Bytes(2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        const uint8_t* b = Bytes(4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

}  // namespace pictures::mf
