// Names in each language's 8-bit code page, and the languages' codes.

#include <gtest/gtest.h>

#include "installers/Languages.h"

using namespace installers;

namespace {

// Decodes installer names from raw bytes to UTF-8 and maps language numbers to short codes,
// locales and code pages. The language number picks the 8-bit page for plain text, while text
// flagged as Unicode goes through the same ToUtf8 but is read as UTF-16LE. Input without a
// character becomes U+FFFD and the decode carries on.
struct NameCase {
    uint16_t language;
    const char* bytes;
    const char* utf8;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << LanguageShortCode(c.language);
}

TEST(LanguagesTest, NamesDecodeInTheLanguagesCodePage)
{
    // The same byte means different letters on different pages: 0xC1 is Б for Bulgarian but Α for
    // Greek, so a wrong page shows up. Some literals are split because a hex escape swallows
    // following hex digits: "\xDFe" would be one oversized escape.
    const NameCase cases[] = {
        {0x10, "\xCA\xE0\xEB\xFC\xEA\xF3\xEB\xFF\xF2\xEE\xF0", "Калькулятор"},
        // Russian
        {0x5D, "\xAA\xB2\xAF", "ЄІЇ"},
        // Ukrainian
        {0x2A, "\xC1\xFA\xEB\xE3\xE0\xF0\xF1\xEA\xE8", "Български"},
        // Bulgarian
        {0x28, "\xA1", "Ў"},
        // Belarusian
        {0x03,
         "Gr\xFC\xDF"
         "e \x80",
         "Grüße €"},
        // German
        {0x02, "\xC9t\xE9", "Été"},
        // French
        {0x01, "Calc \x99", "Calc ™"},
        // English
        {0x1B,
         "\xA3\xF3"
         "d\x9F",
         "Łódź"},
        // Polish
        {0x36, "\xC1\xE1", "Αα"},
        // Greek
        {0x0E, "\xDE\xFE", "Şş"},
        // Turkish
        {0x7FFF, "caf\xE9", "café"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        EXPECT_EQ(ToUtf8(Text{c.bytes, false}, c.language), c.utf8);
    }
}

// unknown: Western

TEST(LanguagesTest, ABytesWithoutACharacterIsReplaced)
{
    // 0x81 has no character in Windows-1252.
    EXPECT_EQ(ToUtf8(Text{"a\x81z", false}, 0x01), "a\xEF\xBF\xBDz");
}

TEST(LanguagesTest, UnicodeNamesDecodedAsSuch)
{
    // "Жук" and a character beyond the first plane, in UTF-16LE.
    const std::string utf16("\x16\x04\x43\x04\x3A\x04\x3D\xD8\x00\xDE", 10);
    // The units 0xD83D 0xDE00 are a surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four
    // bytes in UTF-8. The string needs its explicit length because it holds a zero byte.
    EXPECT_EQ(ToUtf8(Text{utf16, true}, 0x01), "Жук\xF0\x9F\x98\x80");
    // A high surrogate at the end has no partner and becomes one replacement character.
    EXPECT_EQ(ToUtf8(Text{std::string("\x41\x00\x00\xD8", 4), true}, 0x01), "A\xEF\xBF\xBD");
}

TEST(LanguagesTest, ShortCodesAndLocales)
{
    EXPECT_EQ(LanguageShortCode(1), "EN");
    // Short codes are not ISO codes: language 3 is GE here but de_DE as a locale.
    EXPECT_EQ(LanguageShortCode(3), "GE");
    EXPECT_EQ(LanguageShortCode(0x10), "RU");
    // A number outside the table gives an empty string, not an error.
    EXPECT_EQ(LanguageShortCode(0x999), "");
    EXPECT_EQ(LanguageLocale(1), "en_GB");
    EXPECT_EQ(LanguageLocale(2), "fr_FR");
    EXPECT_EQ(LanguageLocale(3), "de_DE");
    EXPECT_EQ(LanguageLocale(0x10), "ru_RU");
    EXPECT_EQ(LanguageLocale(0), "");
    EXPECT_EQ(LanguageCodePage(0x10), 1251);
    EXPECT_EQ(LanguageCodePage(0x03), 1252);
}

}  // namespace

namespace {

struct LocaleCase {
    const char* locale;
    std::vector<uint16_t> first;  // the languages it stands for, best first (the list's start)
};

void PrintTo(const LocaleCase& c, std::ostream* out)
{
    *out << '"' << c.locale << '"';
}

TEST(LanguagesTest, LocalesStandForTheirLanguagesBestFirst)
{
    const LocaleCase cases[] = {
        {"ru", {0x10}},
        {"ru_RU.UTF-8", {0x10}},
        {"en_GB", {0x01, 0x0A, 0x14, 0x17}},
        // The locale's own English first, then the others in the list's order.
        {"en_US", {0x0A, 0x01, 0x14}},
        {"EN-us", {0x0A, 0x01}},
        // International English is the one of "en" itself.
        {"en", {0x2F, 0x01, 0x0A}},
        {"de_CH", {0x0C, 0x03, 0x16}},
        {"pt_BR", {0x4C, 0x0D}},
        {"sr@latin", {0x4F}},
        {"fil", {0x27}},
        {"", {}},
        {"C", {}},
        {"xx_YY", {}},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const std::vector<uint16_t> languages = LanguagesOfLocale(c.locale);
        ASSERT_GE(languages.size(), c.first.size());
        EXPECT_EQ(std::vector<uint16_t>(languages.begin(), languages.begin() + c.first.size()), c.first);
        if (c.first.empty()) {
            EXPECT_TRUE(languages.empty());
        }
    }
    EXPECT_EQ(LanguagesOfLocale("ru").size(), 1u);  // no other language is spoken as ru_*
}

}  // namespace
