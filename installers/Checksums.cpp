/*
 * Computes CRC-16 a byte at a time through a table built at compile time, and joins two such sums
 * over alternate UID bytes into one 32-bit value.
 */
#include "installers/Checksums.h"

#include <array>

namespace installers {

namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc)
{
    // The CRC's high byte mixed with the data byte picks the table entry; an earlier result passed
    // as `crc` carries the sum on over a further piece.
    for (size_t i = 0; i < size; ++i)
        crc = static_cast<uint16_t>(crc << 8) ^ kCrcTable[static_cast<uint8_t>(crc >> 8) ^ data[i]];
    return crc;
}

uint32_t UidChecksum(uint32_t uid1, uint32_t uid2, uint32_t uid3)
{
    uint8_t even[6];
    uint8_t odd[6];
    const uint32_t uids[3] = {uid1, uid2, uid3};
    for (int i = 0; i < 3; ++i) {
        // Lowest byte first: 0x10000037 puts 37, 00 in `even` and 00, 10 in `odd`.
        even[2 * i] = static_cast<uint8_t>(uids[i]);
        odd[2 * i] = static_cast<uint8_t>(uids[i] >> 8);
        even[2 * i + 1] = static_cast<uint8_t>(uids[i] >> 16);
        odd[2 * i + 1] = static_cast<uint8_t>(uids[i] >> 24);
    }
    return static_cast<uint32_t>(Crc16(odd, 6)) << 16 | Crc16(even, 6);
}

}  // namespace installers
