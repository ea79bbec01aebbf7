#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// The one reader of the disc's binary files: the pictures, the metafiles, the
// handhelds' installers, information files, bitmaps and SIBO files. Every
// read is checked against the end, so damaged offsets and sizes can never
// read outside the data, and a refusal is an exception of its own kind.
namespace base {

// Bytes a reader refuses; what() is the short reason a user of the file is
// shown ("installer header runs past the end of the file").
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read, a skip, a seek or a part that would go past the end of the data.
class ReadPastEnd : public ReadError {
public:
    // `part` names what was read; nullptr for a reader that names nothing.
    explicit ReadPastEnd(const char* part = nullptr);
};

// A count the data claims beyond what any real file holds.
class CountBeyondLimit : public ReadError {
public:
    CountBeyondLimit(uint64_t count, uint64_t limit, const char* what);
};

// Refuses a claimed count before anything is sized by it: "claims 9000
// files (at most 8192)".
inline void CheckCount(uint64_t count, uint64_t limit, const char* what)
{
    if (count > limit)
        throw CountBeyondLimit(count, limit, what);
}

// Little-endian reads at offsets within the data. A reader may name the part
// of the file it covers, so that a read past its end says which part it was.
class ByteReader {
public:
    explicit ByteReader(const std::vector<uint8_t>& data, const char* part = nullptr)
        : ByteReader(data.data(), data.size(), part)
    {
    }
    ByteReader(const uint8_t* data, size_t size, const char* part = nullptr) : data_(data), size_(size), part_(part) {}

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }

    // The same bytes, their reads named `part`.
    ByteReader Named(const char* part) const { return ByteReader(data_, size_, part); }

    // True when `count` bytes starting at `at` lie inside the data.
    bool Has(uint64_t at, uint64_t count) const { return at <= size_ && count <= size_ - at; }

    // Throws ReadPastEnd unless they do.
    void Need(uint64_t at, uint64_t count) const
    {
        if (!Has(at, count))
            throw ReadPastEnd(part_);
    }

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

    // `count` bytes from `at` as they are.
    std::string String(uint64_t at, uint64_t count) const
    {
        Need(at, count);
        return std::string(reinterpret_cast<const char*>(data_ + at), static_cast<size_t>(count));
    }

    // The part from `at` to `at + count`, named as this one is, or `part`.
    ByteReader Slice(uint64_t at, uint64_t count) const { return Slice(at, count, part_); }
    ByteReader Slice(uint64_t at, uint64_t count, const char* part) const
    {
        if (!Has(at, count))
            throw ReadPastEnd(part);
        return ByteReader(data_ + at, static_cast<size_t>(count), part);
    }

private:
    const uint8_t* data_;
    size_t size_;
    const char* part_;
};

// Reads values one after another from a place in the data, as a record lists
// its fields. Every read goes through ByteReader, so a record too short for
// what it claims throws ReadPastEnd instead of reading what follows it.
class ByteCursor {
public:
    // At `at` of `bytes`; throws ReadPastEnd when that is past their end.
    explicit ByteCursor(const ByteReader& bytes, uint64_t at = 0) : bytes_(bytes) { Seek(at); }
    ByteCursor(const uint8_t* data, size_t size) : bytes_(data, size) {}

    size_t Size() const { return bytes_.Size(); }
    size_t Offset() const { return offset_; }
    size_t Remaining() const { return bytes_.Size() - offset_; }

    // The same place, its reads named `part`.
    ByteCursor Named(const char* part) const { return ByteCursor(bytes_.Named(part), offset_); }

    void Seek(uint64_t offset)
    {
        bytes_.Need(offset, 0);
        offset_ = static_cast<size_t>(offset);
    }
    void Skip(size_t count) { Bytes(count); }

    const uint8_t* Bytes(size_t count) { return Take(count).Data(); }

    // The next `count` bytes as a reader of their own (named as this cursor
    // is, or `part`), the cursor past them.
    ByteReader Take(uint64_t count) { return Next(bytes_.Slice(offset_, count)); }
    ByteReader Take(uint64_t count, const char* part) { return Next(bytes_.Slice(offset_, count, part)); }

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
    std::string String(uint64_t count) { return Next(bytes_.String(offset_, count), static_cast<size_t>(count)); }

private:
    template <typename T>
    T Next(T value, size_t size)
    {
        offset_ += size;
        return value;
    }
    ByteReader Next(const ByteReader& part) { return Next(part, part.Size()); }

    ByteReader bytes_;
    size_t offset_ = 0;
};

}  // namespace base
