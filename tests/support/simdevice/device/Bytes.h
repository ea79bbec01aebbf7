#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/InstallerFiles.h"

namespace simdevice {

// The link's byte strings; every number on it is little-endian, written
// with the installer writer's own helpers.
using installer_files::Bytes;
using installer_files::Put16;
using installer_files::Put32;
using installer_files::Put8;

inline void PutChars(Bytes& b, const std::string& s)
{
    installer_files::Append(b, s);
}
inline void PutCString(Bytes& b, const std::string& s)
{
    PutChars(b, s);
    Put8(b, 0);
}
inline void PutZeros(Bytes& b, size_t n)
{
    b.insert(b.end(), n, 0);
}
inline void PadTo4(Bytes& b)
{
    while (b.size() % 4)
        Put8(b, 0);
}

// Reads a request front to back; reading past its end yields zeros and
// clears ok(), so that a short request is answered with an argument error
// rather than read out of bounds.
class Reader {
public:
    explicit Reader(const Bytes& bytes, size_t from = 0) : bytes_(bytes), pos_(from) {}

    uint8_t U8()
    {
        if (pos_ >= bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[pos_++];
    }
    uint16_t U16()
    {
        const uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (U8() << 8));
    }
    uint32_t U32()
    {
        const uint32_t lo = U16();
        return lo | (static_cast<uint32_t>(U16()) << 16);
    }
    std::string Chars(size_t n)
    {
        if (n > Left()) {
            ok_ = false;
            n = Left();
        }
        std::string s(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return s;
    }
    // Up to the next NUL, which is consumed; a string without one is bad.
    std::string CString()
    {
        std::string s;
        while (pos_ < bytes_.size() && bytes_[pos_] != 0)
            s += static_cast<char>(bytes_[pos_++]);
        if (pos_ >= bytes_.size())
            ok_ = false;
        else
            ++pos_;
        return s;
    }
    Bytes Rest()
    {
        Bytes rest(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes_.end());
        pos_ = bytes_.size();
        return rest;
    }
    size_t Left() const { return pos_ < bytes_.size() ? bytes_.size() - pos_ : 0; }
    bool ok() const { return ok_; }

private:
    const Bytes& bytes_;
    size_t pos_;
    bool ok_ = true;
};

}  // namespace simdevice
