#pragma once

#include <string>

namespace platform {

// The order of the program list: Windows-1251 names compared letter by letter
// without regard to case (Latin and Cyrillic), with "ё" right after "е" as in
// the alphabet. Names equal but for case fall back to their bytes, so the
// order never depends on the order the names were added in.
bool ListNameLess(const std::string& a, const std::string& b);

}  // namespace platform
