#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace base {

// The order of the program list: Windows-1251 names compared letter by letter
// without regard to case (Latin and Cyrillic), with "ё" right after "е" as in
// the alphabet. Names equal but for case fall back to their bytes, so the
// order never depends on the order the names were added in.
//
// The order as a key made once per name, appended to `keys`: two bytes of
// weight per character (its case-folded code point, doubled so that "ё" fits
// between "е" and "ж"), so comparing keys bytewise, then the names
// themselves, orders names as the list does.
void AppendListKey(const std::string& name, std::string& keys);

// The places of names in list order: element i is the index in names of the
// i-th name shown; equal names keep their order in names. Every key is made
// once, into one buffer.
std::vector<std::size_t> ListOrderOf(const std::vector<std::string>& names);

}  // namespace base
