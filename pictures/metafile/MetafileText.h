#pragma once

#include <string>

#include "pictures/metafile/Metafile.h"

// Text of a metafile's text records as the characters it shows. 8-bit text is
// in the code page of the font's character set; a symbol font's bytes name
// its glyphs, which become the standard characters they picture.
namespace pictures::metafile {

enum Charset : uint8_t {
    kAnsiCharset = 0,
    kDefaultCharset = 1,
    kSymbolCharset = 2,
    kHebrewCharset = 177,
    kArabicCharset = 178,
    kGreekCharset = 161,
    kTurkishCharset = 162,
    kVietnameseCharset = 163,
    kBalticCharset = 186,
    kRussianCharset = 204,
    kThaiCharset = 222,
    kEastEuropeCharset = 238,
    kOemCharset = 255,
};

// `text` drawn in `font`, as UTF-16. Wide text is kept, except in a symbol
// font, where characters 0x20..0xFF and U+F020..U+F0FF stand for its glyphs.
std::u16string DecodeText(const Text& text, const Font& font);

// Whether `font` is a symbol font whose glyphs DecodeText turns into standard
// characters, which any font with those characters shows.
bool GlyphsAreStandardCharacters(const Font& font);

}  // namespace pictures::metafile
