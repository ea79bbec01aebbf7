#include "base/HexText.h"

#include <cstdio>

namespace base {

std::string HexText(uint32_t value, int digits)
{
    char text[24];  // snprintf cuts a text longer than this; a uint32_t needs 8 digits
    std::snprintf(text, sizeof text, "0x%0*x", digits, static_cast<unsigned>(value));
    return text;
}

std::string UidText(uint32_t uid)
{
    return HexText(uid, 8);
}

}  // namespace base
