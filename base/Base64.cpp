#include "base/Base64.h"

namespace base {

std::string Base64(const uint8_t* data, std::size_t size)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t group =
            static_cast<uint32_t>(data[i]) << 16 | static_cast<uint32_t>(data[i + 1]) << 8 | data[i + 2];
        out += kAlphabet[group >> 18];
        out += kAlphabet[group >> 12 & 0x3F];
        out += kAlphabet[group >> 6 & 0x3F];
        out += kAlphabet[group & 0x3F];
    }
    if (const std::size_t left = size - i; left > 0) {
        const uint32_t group =
            static_cast<uint32_t>(data[i]) << 16 | (left == 2 ? static_cast<uint32_t>(data[i + 1]) << 8 : 0);
        out += kAlphabet[group >> 18];
        out += kAlphabet[group >> 12 & 0x3F];
        out += left == 2 ? kAlphabet[group >> 6 & 0x3F] : '=';
        out += '=';
    }
    return out;
}

}  // namespace base
