#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

// SHA-256 of bytes in memory, as lowercase hex: how the catalogue export
// names a file's content.
std::string Sha256Hex(const uint8_t* data, std::size_t size);

}  // namespace base
