#include "base/Cp1251.h"

#include "base/CodePages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

namespace base {

namespace {

const std::unordered_map<char32_t, char>& ReverseTable()
{
    static const std::unordered_map<char32_t, char> table = [] {
        std::unordered_map<char32_t, char> t;
        const std::array<char16_t, 256>& page = CodePageTable(CodePage::Cp1251);
        for (unsigned b = 0x80; b < 256; ++b)
            t.emplace(page[b], static_cast<char>(b));
        return t;
    }();
    return table;
}

}  // namespace

std::string Cp1251ToUtf8(const std::string& bytes)
{
    return CodePageToUtf8(bytes, CodePage::Cp1251);
}

char32_t Cp1251CodePoint(unsigned char byte)
{
    return CodePageTable(CodePage::Cp1251)[byte];
}

char Cp1251ByteOf(char32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<char>(codePoint);
    const auto& table = ReverseTable();
    const auto it = table.find(codePoint);
    return it == table.end() ? '?' : it->second;
}

std::string Utf8ToCp1251(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(utf8, pos, cp)) {
            out += '?';
        } else {
            out += Cp1251ByteOf(cp);
        }
    }
    return out;
}

bool Cp1251CanSpell(const std::string& utf8)
{
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    return Cp1251ToUtf8(Utf8ToCp1251(utf8)) == utf8;
}

bool IsWindows1251Text(const std::string& bytes)
{
    bool high = false;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t') || b == 0x7F || b == 0x98)
            return false;
        high = high || b >= 0x80;
    }
    return !high || !IsValidUtf8(bytes);
}

char Cp1251ToLower(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
        return static_cast<char>(b + 0x20);
    switch (b) {
    case 0x80: return static_cast<char>(0x90);  // Ђ ђ
    case 0x81: return static_cast<char>(0x83);  // Ѓ ѓ
    case 0x8A: return static_cast<char>(0x9A);  // Љ љ
    case 0x8C: return static_cast<char>(0x9C);  // Њ њ
    case 0x8D: return static_cast<char>(0x9D);  // Ќ ќ
    case 0x8E: return static_cast<char>(0x9E);  // Ћ ћ
    case 0x8F: return static_cast<char>(0x9F);  // Џ џ
    case 0xA1: return static_cast<char>(0xA2);  // Ў ў
    case 0xA3: return static_cast<char>(0xBC);  // Ј ј
    case 0xA5: return static_cast<char>(0xB4);  // Ґ ґ
    case 0xA8: return static_cast<char>(0xB8);  // Ё ё
    case 0xAA: return static_cast<char>(0xBA);  // Є є
    case 0xAF: return static_cast<char>(0xBF);  // Ї ї
    case 0xB2: return static_cast<char>(0xB3);  // І і
    case 0xBD: return static_cast<char>(0xBE);  // Ѕ ѕ
    default: return byte;
    }
}

bool Cp1251EqualIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Cp1251ToLower(a[i]) != Cp1251ToLower(b[i]))
            return false;
    }
    return true;
}

}  // namespace base
