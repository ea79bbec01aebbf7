#include "base/Base64.h"

#include <nettle/base64.h>

namespace base {

// Nettle's, five times as fast as a loop of our own on an icon's few
// hundred bytes (bench/HashBench.cpp), with the same output.
std::string Base64(const uint8_t* data, std::size_t size)
{
    std::string out(BASE64_ENCODE_RAW_LENGTH(size), '\0');
    base64_encode_raw(out.data(), size, data);
    return out;
}

}  // namespace base
