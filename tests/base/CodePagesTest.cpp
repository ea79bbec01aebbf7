// Code pages read from iconv, and the one UTF-8 reader.
#include <gtest/gtest.h>

#include <string>

#include "base/CodePages.h"

namespace {

struct Glyph {
    base::CodePage page;
    unsigned char byte;
    char16_t character;
};

TEST(CodePagesTest, BytesStandForTheirCodePagesCharacters)
{
    const Glyph glyphs[] = {
        {base::CodePage::Cp1251, 0xC0, u'А'},      {base::CodePage::Cp1251, 0xB8, u'ё'},
        {base::CodePage::Cp1251, 0x88, u'€'},      {base::CodePage::Cp1251, 0xB9, u'№'},
        {base::CodePage::Cp1252, 0x80, u'€'},      {base::CodePage::Cp1252, 0xE9, u'é'},
        {base::CodePage::Cp1252, 0x9F, u'Ÿ'},      {base::CodePage::Cp1250, 0x8A, u'Š'},
        {base::CodePage::Cp1250, 0xB3, u'ł'},      {base::CodePage::Cp1253, 0xC1, u'Α'},
        {base::CodePage::Cp1254, 0xD0, u'Ğ'},      {base::CodePage::Cp1255, 0xE0, u'א'},
        {base::CodePage::Cp1256, 0xC7, u'\u0627'}, {base::CodePage::Cp1257, 0xC0, u'Ą'},
        {base::CodePage::Cp874, 0xA1, u'\u0E01'},  {base::CodePage::Cp1258, 0xC3, u'Ă'},
        {base::CodePage::Cp866, 0x80, u'А'},       {base::CodePage::Cp866, 0xF1, u'ё'},
        {base::CodePage::Cp1252, 'A', u'A'},       {base::CodePage::Cp866, 0x00, u'\0'},
    };
    for (const Glyph& g : glyphs)
        EXPECT_EQ(CodePageTable(g.page)[g.byte], g.character)
            << "code page " << static_cast<int>(g.page) << ", byte " << int{g.byte};
}

TEST(CodePagesTest, UnassignedBytesKeepTheirOwnValue)
{
    EXPECT_EQ(CodePageTable(base::CodePage::Cp1251)[0x98], u'\u0098');
    for (unsigned char byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(CodePageTable(base::CodePage::Cp1252)[byte], char16_t{byte}) << int{byte};
}

// Letters and accents that 1258 would compose stay one character a byte.
TEST(CodePagesTest, TextDecodesByteForByte)
{
    EXPECT_EQ(DecodeCodePage("a\xCC", base::CodePage::Cp1258), u"a\u0300");
    EXPECT_EQ(DecodeCodePage("\xCF\xF0\xE8", base::CodePage::Cp1251), u"При");
    EXPECT_EQ(CodePageToUtf8("\xCF\xF0\xE8", base::CodePage::Cp1251), "При");
    EXPECT_EQ(CodePageToUtf8("caf\xE9", base::CodePage::Cp1252), "café");
}

struct Utf8Case {
    const char* name;
    std::string text;
    bool valid;
};

TEST(CodePagesTest, Utf8IsReadStrictly)
{
    const Utf8Case cases[] = {
        {"empty", "", true},
        {"ASCII", "abc", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"the last code point", "\xF4\x8F\xBF\xBF", true},
        {"a stray continuation", "a\x80", false},
        {"cut short", "\xE2\x82", false},
        {"a continuation missing before ASCII", "\xC3(", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"not a lead byte", "\xFF", false},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(base::IsValidUtf8(c.text), c.valid) << c.name;
}

TEST(CodePagesTest, AMalformedSequenceSkipsOnlyItsFirstByte)
{
    const std::string text = "\xE2\x82(";
    std::size_t pos = 0;
    char32_t cp = 0;
    EXPECT_FALSE(base::DecodeUtf8(text, pos, cp));
    EXPECT_EQ(pos, 1u);
    EXPECT_FALSE(base::DecodeUtf8(text, pos, cp));
    EXPECT_EQ(pos, 2u);
    EXPECT_TRUE(base::DecodeUtf8(text, pos, cp));
    EXPECT_EQ(cp, U'(');
}

TEST(CodePagesTest, Utf8IsWrittenForEveryLength)
{
    std::string out;
    for (char32_t cp : {U'a', U'é', U'€', U'\U0001F600'})
        base::AppendUtf8(out, cp);
    EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
