#pragma once

// The arguments a recording stand-in program wrote, each ended by a NUL
// byte (printf '%s\0' "$@"), so that any byte of an argument survives.

#include <string>
#include <vector>

namespace test_support {

inline std::vector<std::string> SplitAtNul(const std::string& bytes)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(bytes.substr(start, end - start));
    return parts;
}

}  // namespace test_support
