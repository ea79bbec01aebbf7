#include "catalogue/Cp1251.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace {

// Code points of bytes 0x80..0xFF. 0x98 is unassigned in the code page; it is
// mapped to U+0098 so that every byte survives a round trip.
constexpr std::array<char32_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

const std::unordered_map<char32_t, char>& ReverseTable()
{
    static const std::unordered_map<char32_t, char> table = [] {
        std::unordered_map<char32_t, char> t;
        for (std::size_t i = 0; i < kHighHalf.size(); ++i)
            t.emplace(kHighHalf[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return table;
}

// Decodes one UTF-8 sequence at pos; returns false for a malformed one, in
// which case pos has moved past the offending byte.
bool DecodeUtf8(const std::string& s, std::size_t& pos, char32_t& cp)
{
    const auto lead = static_cast<unsigned char>(s[pos++]);
    int extra = 0;
    if (lead < 0x80) {
        cp = lead;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return false;
    }
    for (int k = 0; k < extra; ++k) {
        if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    return true;
}

}  // namespace

std::string Cp1251ToUtf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        AppendUtf8(out, Cp1251CodePoint(static_cast<unsigned char>(c)));
    }
    return out;
}

char32_t Cp1251CodePoint(unsigned char byte)
{
    return byte < 0x80 ? char32_t{byte} : kHighHalf[byte - 0x80];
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
