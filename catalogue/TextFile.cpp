#include "catalogue/TextFile.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "disc/DiscRoot.h"
#include "disc/RegularFile.h"
#include "catalogue/ShellError.h"

namespace catalogue {

namespace {

// Splits by the reading rules; false as soon as the text has more lines, or
// a longer line, than allowed.
bool SplitWithin(std::string_view bytes, std::size_t maxLines, std::size_t maxLineBytes, Lines& lines)
{
    std::size_t pos = 0;
    const std::size_t end = bytes.size();
    while (pos < end && bytes[pos] != '\0') {
        const std::size_t start = pos;
        while (pos < end && bytes[pos] != '\0' && bytes[pos] != '\r' && bytes[pos] != '\n')
            ++pos;
        if (lines.size() == maxLines || pos - start > maxLineBytes)
            return false;
        lines.emplace_back(bytes, start, pos - start);
        if (pos < end && bytes[pos] == '\r')
            ++pos;
        if (pos < end && bytes[pos] == '\n')
            ++pos;
    }
    return true;
}

}  // namespace

Lines LoadLines(const disc::DiscRoot& disc, const std::string& discPath)
{
    std::vector<uint8_t> bytes;
    Lines lines;
    if (disc.File(discPath).Read(kMaxTextFileBytes, bytes) != disc::ReadOutcome::Read ||
        !SplitWithin(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), kMaxTextLines,
                     kMaxTextLineBytes, lines))
        throw CannotOpenFile(discPath);
    return lines;
}

Lines SplitLines(const std::string& bytes)
{
    Lines lines;
    SplitWithin(bytes, bytes.size() + 1, bytes.size(), lines);
    return lines;
}

}  // namespace catalogue
