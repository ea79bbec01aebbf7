#pragma once

#include <cstdint>
#include <string>

namespace base {

// A number as "0x" and at least `digits` lowercase hex digits: "0x1a2b".
std::string HexText(uint32_t value, int digits);

// A UID as the program writes it everywhere (the checker, the search, the
// catalogue export, --extract, the installers' own problems): "0x10005a03".
std::string UidText(uint32_t uid);

}  // namespace base
