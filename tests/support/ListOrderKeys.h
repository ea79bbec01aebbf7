#pragma once

#include <string>

#include "base/ListOrder.h"

namespace test_support {

// One name's key in the list's order (base::AppendListKey).
inline std::string ListSortKey(const std::string& name)
{
    std::string key;
    base::AppendListKey(name, key);
    return key;
}

// The list's order for two names, as base::ListOrderOf sorts them: by their
// keys, then by their bytes.
inline bool ListNameLess(const std::string& a, const std::string& b)
{
    const int order = ListSortKey(a).compare(ListSortKey(b));
    if (order != 0)
        return order < 0;
    return a < b;
}

}  // namespace test_support
