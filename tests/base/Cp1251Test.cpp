#include <gtest/gtest.h>

#include "base/Cp1251.h"

namespace {

TEST(Cp1251Test, ConvertsToUtf8)
{
    EXPECT_EQ(base::Cp1251ToUtf8("abc \\/"), "abc \\/");
    EXPECT_EQ(base::Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    EXPECT_EQ(base::Cp1251ToUtf8("\xC0\xDF\xE0\xFF"), "АЯая");
    EXPECT_EQ(base::Cp1251ToUtf8("\xA8\xB8\xB9\x88\xA0\x96\x80\x90"), "Ёё№€\u00A0–Ђђ");
}

TEST(Cp1251Test, ConvertsFromUtf8)
{
    EXPECT_EQ(base::Utf8ToCp1251("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(base::Utf8ToCp1251("Ёё№€"), "\xA8\xB8\xB9\x88");
    EXPECT_EQ(base::Utf8ToCp1251("a\u2603b"), "a?b");  // not in the code page
    EXPECT_EQ(base::Utf8ToCp1251("a\xFF"
                                 "b"),
              "a?b");                              // not UTF-8
    EXPECT_EQ(base::Utf8ToCp1251("a\xD0"), "a?");  // cut short
}

TEST(Cp1251Test, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(base::Utf8ToCp1251(base::Cp1251ToUtf8(all)), all);
}

TEST(Cp1251Test, LowerCaseOfLatinAndCyrillicLetters)
{
    const std::pair<std::string, std::string> pairs[] = {
        {"ABCZ", "abcz"},
        {"\xC0\xCF\xDF", "\xE0\xEF\xFF"},  // А П Я
        {"\xA8\x80\x81\x8A\x8C\x8D\x8E\x8F", "\xB8\x90\x83\x9A\x9C\x9D\x9E\x9F"},
        {"\xA1\xA3\xA5\xAA\xAF\xB2\xBD", "\xA2\xBC\xB4\xBA\xBF\xB3\xBE"},
        {"1 .\\?\xA0\xB9\x88", "1 .\\?\xA0\xB9\x88"},  // not letters
    };
    for (const auto& [upper, lower] : pairs) {
        std::string folded;
        for (char c : upper)
            folded += base::Cp1251ToLower(c);
        EXPECT_EQ(folded, lower);
        EXPECT_TRUE(base::Cp1251EqualIgnoringCase(upper, lower));
        EXPECT_EQ(base::Cp1251ToUtf8(folded), base::Cp1251ToUtf8(lower));
    }
    for (int b = 0; b < 256; ++b) {
        const char lower = base::Cp1251ToLower(static_cast<char>(b));
        EXPECT_EQ(base::Cp1251ToLower(lower), lower) << "byte " << b;  // lower case is stable
    }
    EXPECT_FALSE(base::Cp1251EqualIgnoringCase("\xD8", "\xF9"));  // Ш is not щ
    EXPECT_FALSE(base::Cp1251EqualIgnoringCase("abc", "abc "));
}

struct TextCase {
    const char* what;
    std::string bytes;
    bool cp1251;
};

const TextCase kTexts[] = {TextCase{"empty", "", true},
                           TextCase{"ASCII with a tab", "Chess\t3", true},
                           TextCase{"Cyrillic", "\xCA\xE0\xF0\xF2\xE0 \xB8\xEB\xEA\xE0", true},
                           TextCase{"no-break space and dash", "a\xA0\x96 b", true},
                           TextCase{"UTF-8 Cyrillic", "Карта", false},
                           TextCase{"UTF-8 byte order mark", "\xEF\xBB\xBFGo", false},
                           TextCase{"control byte", "Go\x1B", false},
                           TextCase{"delete byte", "Go\x7F", false},
                           TextCase{"unassigned byte", "Go\x98", false}};

TEST(Cp1251Test, ClassifiesWindows1251Text)
{
    for (const TextCase& c : kTexts)
        EXPECT_EQ(base::IsWindows1251Text(c.bytes), c.cp1251) << c.what;
}

}  // namespace

TEST(Cp1251Test, EveryByteComesBackFromItsCodePoint)
{
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(static_cast<unsigned char>(base::Cp1251ByteOf(base::Cp1251CodePoint(byte))), byte) << b;
    }
    EXPECT_EQ(base::Cp1251ByteOf(U'\u4E2D'), '?');
}
