#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// Bounds-checked little-endian reads over a file held in memory, shared by
// the readers of the handhelds' installers, application information files
// and pictures. Every read names what it reads, so a refusal says why.
namespace installers {

// A file refused; what() is the short reason the checker and the card show.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }

    // True when `count` bytes from `at` lie inside the data.
    bool Has(uint64_t at, uint64_t count) const { return at <= size_ && count <= size_ - at; }

    void Need(uint64_t at, uint64_t count, const char* what) const
    {
        if (!Has(at, count))
            throw ReadError(std::string(what) + " runs past the end of the file");
    }

    uint8_t U8(uint64_t at, const char* what) const
    {
        Need(at, 1, what);
        return data_[at];
    }
    uint16_t U16(uint64_t at, const char* what) const
    {
        Need(at, 2, what);
        return static_cast<uint16_t>(data_[at] | data_[at + 1] << 8);
    }
    uint32_t U32(uint64_t at, const char* what) const
    {
        Need(at, 4, what);
        return static_cast<uint32_t>(data_[at]) | static_cast<uint32_t>(data_[at + 1]) << 8 |
               static_cast<uint32_t>(data_[at + 2]) << 16 | static_cast<uint32_t>(data_[at + 3]) << 24;
    }
    std::string String(uint64_t at, uint64_t count, const char* what) const
    {
        Need(at, count, what);
        return std::string(reinterpret_cast<const char*>(data_ + at), static_cast<size_t>(count));
    }
    Reader Slice(uint64_t at, uint64_t count, const char* what) const
    {
        Need(at, count, what);
        return Reader(data_ + at, static_cast<size_t>(count));
    }

private:
    const uint8_t* data_;
    size_t size_;
};

// A count the file claims, refused before anything is sized by it.
inline void CheckCount(uint64_t count, uint64_t limit, const char* what)
{
    if (count > limit)
        throw ReadError(std::string("claims ") + std::to_string(count) + " " + what + " (at most " +
                        std::to_string(limit) + ")");
}

// The checksum of an EPOC file's first three UIDs, as its fourth: CRC-16
// (CCITT polynomial, zero start) of the even bytes in the low half, of the
// odd bytes in the high half.
uint32_t UidChecksum(uint32_t uid1, uint32_t uid2, uint32_t uid3);

// CRC-16 with the CCITT polynomial 0x1021, starting at `crc` (the XMODEM
// form when it starts at zero).
uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0);

}  // namespace installers
