#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

namespace base {

// Thrown by ByteReader when a read would go past the end of the data.
struct ReadPastEnd : std::exception {
    const char* what() const noexcept override { return "read past end of data"; }
};

// Little-endian reads at absolute offsets, every one checked against the end,
// so damaged offsets and sizes in a file can never read outside it.
class ByteReader {
public:
    explicit ByteReader(const std::vector<uint8_t>& data) : data_(data.data()), size_(data.size()) {}
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }

    // True when `count` bytes starting at `at` lie inside the data.
    bool Has(uint64_t at, uint64_t count) const { return at <= size_ && count <= size_ - at; }

    uint8_t U8(uint64_t at) const
    {
        Need(at, 1);
        return data_[at];
    }
    uint16_t U16(uint64_t at) const
    {
        Need(at, 2);
        return static_cast<uint16_t>(data_[at] | data_[at + 1] << 8);
    }
    uint32_t U32(uint64_t at) const
    {
        Need(at, 4);
        return static_cast<uint32_t>(data_[at]) | static_cast<uint32_t>(data_[at + 1]) << 8 |
               static_cast<uint32_t>(data_[at + 2]) << 16 | static_cast<uint32_t>(data_[at + 3]) << 24;
    }
    int32_t I32(uint64_t at) const { return static_cast<int32_t>(U32(at)); }

    // The part from `at` to `at + count`; throws when it is not all there.
    ByteReader Slice(uint64_t at, uint64_t count) const
    {
        Need(at, count);
        return ByteReader(data_ + at, static_cast<size_t>(count));
    }

private:
    void Need(uint64_t at, uint64_t count) const
    {
        if (!Has(at, count))
            throw ReadPastEnd();
    }

    const uint8_t* data_;
    size_t size_;
};

// Reads values one after another, as a metafile record lists its parameters.
// Every read goes through ByteReader, so a record too short for what it
// claims throws ReadPastEnd instead of reading the next record.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : bytes_(data, size) {}

    size_t Size() const { return bytes_.Size(); }
    size_t Offset() const { return offset_; }
    size_t Remaining() const { return bytes_.Size() - offset_; }
    void Seek(size_t offset)
    {
        if (offset > bytes_.Size())
            throw ReadPastEnd();
        offset_ = offset;
    }
    void Skip(size_t count) { Bytes(count); }

    const uint8_t* Bytes(size_t count)
    {
        const uint8_t* start = bytes_.Slice(offset_, count).Data();
        offset_ += count;
        return start;
    }
    uint8_t U8() { return Next(bytes_.U8(offset_), 1); }
    uint16_t U16() { return Next(bytes_.U16(offset_), 2); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() { return Next(bytes_.U32(offset_), 4); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    template <typename T>
    T Next(T value, size_t size)
    {
        offset_ += size;
        return value;
    }

    ByteReader bytes_;
    size_t offset_ = 0;
};

}  // namespace base
