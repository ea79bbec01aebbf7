// Text of metafile text records: 8-bit text in the code page of its font's
// character set, and symbol fonts' glyphs as the characters they picture.

#include <gtest/gtest.h>

#include <string>

#include "pictures/metafile/MetafileText.h"

using namespace pictures;

namespace {

metafile::Font FontOf(uint8_t charset, std::string face = "Arial")
{
    metafile::Font font;
    font.charset = charset;
    font.face = metafile::Text{std::move(face), {}, false};
    return font;
}

std::u16string Bytes(const std::string& bytes, const metafile::Font& font)
{
    return metafile::DecodeText(metafile::Text{bytes, {}, false}, font);
}

struct CharsetCase {
    uint8_t charset;
    std::string bytes;
    std::u16string expected;
};

TEST(MetafileTextTest, BytesBecomeTheCodePagesCharacters)
{
    const CharsetCase cases[] = {
        {0, "A\xC0\xE9\x80\x9F", u"A\u00C0\u00E9\u20AC\u0178"},  // ANSI: Windows-1252
        {1, "A\xC0\xE1\xB8", u"A\u0410\u0431\u0451"},            // default: Windows-1251 as ever
        {204, "\xC0\xFF\x84", u"\u0410\u044F\u201E"},            // Russian: Windows-1251
        {238, "\x8A\xB9\xEA", u"\u0160\u0105\u0119"},            // East European: Windows-1250
        {161, "\xC1\xE1\xF9", u"\u0391\u03B1\u03C9"},            // Greek: Windows-1253
        {162, "\xD0\xFD\xDE", u"\u011E\u0131\u015E"},            // Turkish: Windows-1254
        {186, "\xC0\xE6\xFE", u"\u0104\u0119\u017E"},            // Baltic: Windows-1257
        {177, "\xE0\xFA", u"\u05D0\u05EA"},                      // Hebrew: Windows-1255
        {255, "\x80\xA0\xB0\xE0", u"\u0410\u0430\u2591\u0440"},  // OEM: code page 866
        {77, "\xC0", u"\u0410"},                                 // unknown: Windows-1251
    };
    for (const CharsetCase& c : cases)
        EXPECT_EQ(Bytes(c.bytes, FontOf(c.charset)), c.expected) << int(c.charset);
}

struct SymbolCase {
    std::string face;
    std::string bytes;
    std::u16string expected;
};

TEST(MetafileTextTest, GlyphsBecomeTheCharactersTheyPicture)
{
    const SymbolCase cases[] = {
        {"Symbol", "abpW", u"\u03B1\u03B2\u03C0\u03A9"},
        {"SYMBOL", "\"$\xA5\xB3\xD6\xE5", u"\u2200\u2203\u221E\u2265\u221A\u2211"},
        {"Symbol", "1+ ", u"1+ "},                          // digits, plus and space stay
        {"Symbol", "\x80\xF0", u"\uF080\uF0F0"},            // no glyph: private use
        {"Wingdings", "l\xFC\xA7", u"\u25CF\u2714\u25AA"},  // bullet, tick, square
        {"Wingdings", "J\x81", u"\u263A\u2460"},            // smiling face, circled one
        {"Wingdings", "\x50", u"\uF050"},                   // no standard character
        {"Marlett", "ab", u"\uF061\uF062"},                 // a symbol font we do not know
    };
    for (const SymbolCase& c : cases)
        EXPECT_EQ(Bytes(c.bytes, FontOf(2, c.face)), c.expected) << c.face;
}

TEST(MetafileTextTest, WideTextInASymbolFontNamesGlyphsToo)
{
    const metafile::Font symbol = FontOf(2, "Symbol");
    EXPECT_EQ(metafile::DecodeText(metafile::Text{{}, u"a\uF062\u0410", true}, symbol), u"\u03B1\u03B2\u0410");
    // Wide text in any other font is already its characters.
    EXPECT_EQ(metafile::DecodeText(metafile::Text{{}, u"a\uF062\u0410", true}, FontOf(0)), u"a\uF062\u0410");
    // A face name stored as UTF-16 picks the table too.
    metafile::Font wideFace = FontOf(2);
    wideFace.face = metafile::Text{{}, u"Symbol", true};
    EXPECT_EQ(Bytes("p", wideFace), u"\u03C0");
}

TEST(MetafileTextTest, OnlyMappedSymbolFontsGiveStandardCharacters)
{
    EXPECT_TRUE(metafile::GlyphsAreStandardCharacters(FontOf(2, "Symbol")));
    EXPECT_TRUE(metafile::GlyphsAreStandardCharacters(FontOf(2, "wingdings")));
    EXPECT_FALSE(metafile::GlyphsAreStandardCharacters(FontOf(2, "Marlett")));
    EXPECT_FALSE(metafile::GlyphsAreStandardCharacters(FontOf(0, "Symbol")));
}

}  // namespace
