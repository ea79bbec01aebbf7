#pragma once

#include <array>
#include <string>
#include <string_view>

namespace base {

// The text unit: 8-bit code pages and UTF-8.
//
// A code page's characters are read once from glibc's iconv. A byte the code
// page leaves unassigned keeps its own value (U+0080..U+00FF), so every byte
// survives a round trip.
enum class CodePage { Cp866, Cp874, Cp1250, Cp1251, Cp1252, Cp1253, Cp1254, Cp1255, Cp1256, Cp1257, Cp1258 };

// The character each byte stands for; all are in the basic plane.
const std::array<char16_t, 256>& CodePageTable(CodePage page);

std::u16string DecodeCodePage(std::string_view bytes, CodePage page);
std::string CodePageToUtf8(std::string_view bytes, CodePage page);

void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes the UTF-8 sequence at pos into codePoint and moves pos past it.
// A malformed sequence (a stray or missing continuation, an overlong form, a
// surrogate, a value past U+10FFFF) returns false with pos past its first
// byte.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& codePoint);

// True when the whole text is well-formed UTF-8, by DecodeUtf8's rules.
bool IsValidUtf8(std::string_view text);

}  // namespace base
