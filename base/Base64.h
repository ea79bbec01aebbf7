#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

// Bytes as base64 (RFC 4648, the standard alphabet, padded with '='): how
// the catalogue export carries an icon in a data: URL.
std::string Base64(const uint8_t* data, std::size_t size);

}  // namespace base
