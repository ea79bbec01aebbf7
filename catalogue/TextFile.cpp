#include "catalogue/TextFile.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "disc/DiscRoot.h"
#include "disc/RegularFile.h"
#include "base/ShellError.h"

namespace catalogue {

std::optional<Lines> SplitLines(std::string_view bytes, std::size_t maxLines, std::size_t maxLineBytes)
{
    Lines lines;
    std::size_t pos = 0;
    const std::size_t end = bytes.size();
    while (pos < end && bytes[pos] != '\0') {
        const std::size_t start = pos;
        while (pos < end && bytes[pos] != '\0' && bytes[pos] != '\r' && bytes[pos] != '\n')
            ++pos;
        // Given up as soon as the text has more lines, or a longer line, than allowed.
        if (lines.size() == maxLines || pos - start > maxLineBytes)
            return std::nullopt;
        lines.emplace_back(bytes, start, pos - start);
        if (pos < end && bytes[pos] == '\r')
            ++pos;
        if (pos < end && bytes[pos] == '\n')
            ++pos;
    }
    return lines;
}

Lines LoadLines(const disc::DiscRoot& disc, const std::string& discPath)
{
    std::vector<uint8_t> bytes;
    std::optional<Lines> lines;
    if (disc.File(discPath).Read(kMaxTextFileBytes, bytes) == disc::ReadOutcome::Read)
        lines = SplitLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!lines)
        throw base::CannotOpenFile(discPath);
    return std::move(*lines);
}

}  // namespace catalogue
