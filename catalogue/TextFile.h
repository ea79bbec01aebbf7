#pragma once

#include <string>
#include <vector>

class DiscRoot;

// A text file's lines, as 8-bit bytes.
using Lines = std::vector<std::string>;

// Reads a text file whole, read-only. Lines end at CR LF, a lone CR or a lone
// LF; a NUL byte ends the text; a final line break adds no empty line; nothing
// is trimmed. Throws CannotOpenFile(discPath) when the file cannot be opened.
Lines LoadLines(const DiscRoot& disc, const std::string& discPath);

// The same rules over bytes already in memory.
Lines SplitLines(const std::string& bytes);
