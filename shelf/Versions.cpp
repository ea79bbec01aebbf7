#include "shelf/Versions.h"

#include <cstddef>
#include <string_view>

namespace shelf {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The next run from `at`: all digits or none, moving `at` past it.
std::string_view NextRun(std::string_view text, std::size_t& at)
{
    const std::size_t start = at;
    const bool digits = IsDigit(text[at]);
    while (at < text.size() && IsDigit(text[at]) == digits)
        ++at;
    return text.substr(start, at - start);
}

// Two runs of digits as numbers, of any length.
int CompareNumbers(std::string_view a, std::string_view b)
{
    while (a.size() > 1 && a.front() == '0')
        a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0')
        b.remove_prefix(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

int CompareVersions(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const std::string_view x = NextRun(a, i);
        const std::string_view y = NextRun(b, j);
        const bool numbers = IsDigit(x.front()) && IsDigit(y.front());
        const int order = numbers ? CompareNumbers(x, y) : x.compare(y);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

}  // namespace shelf
