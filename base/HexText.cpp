#include "base/HexText.h"

#include <cstdio>

namespace base {

std::string HexDigits(uint32_t value, int digits)
{
    char text[24];  // snprintf cuts a text longer than this; a uint32_t needs 8 digits
    std::snprintf(text, sizeof text, "%0*x", digits, static_cast<unsigned>(value));
    return text;
}

std::string HexDigitsUpper(uint32_t value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string HexText(uint32_t value, int digits)
{
    return "0x" + HexDigits(value, digits);
}

std::string HexBytes(const uint8_t* data, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(2 * size, '0');
    for (std::size_t i = 0; i < size; ++i) {
        hex[2 * i] = kDigits[data[i] >> 4];
        hex[2 * i + 1] = kDigits[data[i] & 0xF];
    }
    return hex;
}

std::string UidText(uint32_t uid)
{
    return HexText(uid, 8);
}

}  // namespace base
