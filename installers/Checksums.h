#pragma once

#include <cstddef>
#include <cstdint>

// The checksums the EPOC files carry.
namespace installers {

// The checksum of an EPOC file's first three UIDs, as its fourth: CRC-16
// (CCITT polynomial, zero start) of the even bytes in the low half, of the
// odd bytes in the high half.
uint32_t UidChecksum(uint32_t uid1, uint32_t uid2, uint32_t uid3);

// CRC-16 with the CCITT polynomial 0x1021, starting at `crc` (the XMODEM
// form when it starts at zero).
uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0);

}  // namespace installers
