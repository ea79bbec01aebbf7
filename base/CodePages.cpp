#include "base/CodePages.h"

#include <iconv.h>

namespace base {

namespace {

const char* IconvName(CodePage page)
{
    switch (page) {
    case CodePage::Cp866: return "CP866";
    case CodePage::Cp874: return "CP874";
    case CodePage::Cp1250: return "CP1250";
    case CodePage::Cp1251: return "CP1251";
    case CodePage::Cp1252: return "CP1252";
    case CodePage::Cp1253: return "CP1253";
    case CodePage::Cp1254: return "CP1254";
    case CodePage::Cp1255: return "CP1255";
    case CodePage::Cp1256: return "CP1256";
    case CodePage::Cp1257: return "CP1257";
    case CodePage::Cp1258: return "CP1258";
    }
    return "CP1251";
}

// Each byte is converted on its own, so a code page that composes a letter
// with a following accent (1255, 1258) still gives one character a byte.
std::array<char16_t, 256> ReadTable(CodePage page)
{
    std::array<char16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = static_cast<char16_t>(b);
    const iconv_t cd = iconv_open("UTF-16LE", IconvName(page));
    if (cd == reinterpret_cast<iconv_t>(-1))
        return table;
    for (unsigned b = 0x80; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8];
        char* inPos = &in;
        char* outPos = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool converted = iconv(cd, &inPos, &inLeft, &outPos, &outLeft) != static_cast<std::size_t>(-1);
        iconv(cd, nullptr, nullptr, &outPos, &outLeft);  // a character held back for composing
        if (converted && sizeof out - outLeft == 2)
            table[b] =
                static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
    }
    iconv_close(cd);
    return table;
}

template <CodePage page>
const std::array<char16_t, 256>& TableOf()
{
    static const std::array<char16_t, 256> table = ReadTable(page);
    return table;
}

}  // namespace

const std::array<char16_t, 256>& CodePageTable(CodePage page)
{
    switch (page) {
    case CodePage::Cp866: return TableOf<CodePage::Cp866>();
    case CodePage::Cp874: return TableOf<CodePage::Cp874>();
    case CodePage::Cp1250: return TableOf<CodePage::Cp1250>();
    case CodePage::Cp1251: return TableOf<CodePage::Cp1251>();
    case CodePage::Cp1252: return TableOf<CodePage::Cp1252>();
    case CodePage::Cp1253: return TableOf<CodePage::Cp1253>();
    case CodePage::Cp1254: return TableOf<CodePage::Cp1254>();
    case CodePage::Cp1255: return TableOf<CodePage::Cp1255>();
    case CodePage::Cp1256: return TableOf<CodePage::Cp1256>();
    case CodePage::Cp1257: return TableOf<CodePage::Cp1257>();
    case CodePage::Cp1258: return TableOf<CodePage::Cp1258>();
    }
    return TableOf<CodePage::Cp1251>();
}

std::u16string DecodeCodePage(std::string_view bytes, CodePage page)
{
    const std::array<char16_t, 256>& table = CodePageTable(page);
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = table[static_cast<unsigned char>(bytes[i])];
    return out;
}

std::string CodePageToUtf8(std::string_view bytes, CodePage page)
{
    const std::array<char16_t, 256>& table = CodePageTable(page);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes)
        AppendUtf8(out, table[static_cast<unsigned char>(c)]);
    return out;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool DecodeUtf8(std::string_view s, std::size_t& pos, char32_t& cp)
{
    const auto lead = static_cast<unsigned char>(s[pos++]);
    int extra = 0;
    if (lead < 0x80) {
        cp = lead;
        return true;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return false;
    }
    const std::size_t start = pos;
    for (int k = 0; k < extra; ++k) {
        if (start + k >= s.size() || (static_cast<unsigned char>(s[start + k]) & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (static_cast<unsigned char>(s[start + k]) & 0x3F);
    }
    const char32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    pos = start + extra;
    return true;
}

bool IsValidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    char32_t cp = 0;
    while (pos < text.size()) {
        if (!DecodeUtf8(text, pos, cp))
            return false;
    }
    return true;
}

}  // namespace base
