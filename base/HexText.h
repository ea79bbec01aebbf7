#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

// A number as at least `digits` lowercase hex digits: "1a2b" (a CRC32 as
// the disc-dump files write it, eight of them).
std::string HexDigits(uint32_t value, int digits);
// The same in capitals, "1A2B": a language code no name is known for, an
// install record named by its installer's UID.
std::string HexDigitsUpper(uint32_t value, int digits);

// A number as "0x" and at least `digits` lowercase hex digits: "0x1a2b".
std::string HexText(uint32_t value, int digits);

// Bytes as lowercase hex, two digits a byte: how a digest is written.
std::string HexBytes(const uint8_t* data, std::size_t size);
template <std::size_t N>
std::string HexBytes(const std::array<uint8_t, N>& bytes)
{
    return HexBytes(bytes.data(), N);
}

// A UID as the program writes it everywhere (the checker, the search, the
// catalogue export, --extract, the installers' own problems): "0x10005a03".
std::string UidText(uint32_t uid);

}  // namespace base
