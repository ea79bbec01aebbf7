#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The handhelds' language codes, as installers and application information
// files list them, and the 8-bit text written in each.
namespace installers {

// A string as the file holds it: 8-bit bytes in the code page of its
// language, or UTF-16 (little-endian bytes) in a Unicode file.
struct Text {
    std::string bytes;
    bool utf16 = false;

    bool operator==(const Text&) const = default;
};

// The two-letter code the handhelds' package lists use ("EN", "GE", "RU"),
// or "" for a code they do not know.
std::string LanguageShortCode(uint16_t language);

// The locale of a language ("en_GB", "de_DE", "ru_RU"), or "" when unknown.
std::string LanguageLocale(uint16_t language);

// The languages a locale stands for, best first: "en_GB" (or "en-GB",
// "en_GB.UTF-8", any letter case) the one of that locale and then the other
// Englishes in the list's order, "ru" every language of "ru". Nothing for a
// locale the handhelds know no language of.
std::vector<uint16_t> LanguagesOfLocale(const std::string& locale);

// The Windows code page a disc writes a language's 8-bit names in: 1251 for
// the Cyrillic ones, 1250, 1253, 1254, 1257 for Central European, Greek,
// Turkish and Baltic ones, 1252 for every other.
int LanguageCodePage(uint16_t language);

// The text as UTF-8, for showing: 8-bit bytes decoded in the code page of
// `language`, UTF-16 decoded as such. A byte or unit that cannot be decoded
// becomes U+FFFD.
std::string ToUtf8(const Text& text, uint16_t language);

}  // namespace installers
