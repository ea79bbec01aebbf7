#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disc {
class DiscRoot;
}

namespace catalogue {

// A text file's lines, as 8-bit bytes.
using Lines = std::vector<std::string>;

// Limits far beyond any real catalogue file (a whole disc's screenshot index
// is some hundred kilobytes of short lines). A file beyond them is refused as
// one that cannot be opened, so that a damaged or hostile disc can neither
// make the shell hold gigabytes nor fill a list with millions of rows.
inline constexpr std::size_t kMaxTextFileBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxTextLines = 100000;
inline constexpr std::size_t kMaxTextLineBytes = 32 * 1024;

// Reads a text file whole, read-only. Lines end at CR LF, a lone CR or a lone
// LF; a NUL byte ends the text; a final line break adds no empty line; nothing
// is trimmed. Throws base::CannotOpenFile(discPath) when the file cannot be opened,
// or is beyond the limits above.
Lines LoadLines(const disc::DiscRoot& disc, const std::string& discPath);

// The same rules over bytes already in memory, within `maxLines` lines of
// at most `maxLineBytes` bytes each: nothing when the text holds more.
// LoadLines splits within the limits above.
std::optional<Lines> SplitLines(std::string_view bytes, std::size_t maxLines = kMaxTextLines,
                                std::size_t maxLineBytes = kMaxTextLineBytes);

}  // namespace catalogue
