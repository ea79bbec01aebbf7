#include "checking/JsonWriter.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at pos, or 0 when there is none.
std::size_t Utf8SequenceAt(const std::string& s, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(s[pos]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[pos + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // No overlong forms, no surrogates, nothing beyond U+10FFFF.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return length;
}

}  // namespace

bool IsValidUtf8(const std::string& text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, pos);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::string JsonQuoted(const std::string& text)
{
    std::string out = "\"";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        const std::size_t length = Utf8SequenceAt(text, pos);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++pos;
            continue;
        }
        if (length > 1) {
            out.append(text, pos, length);
            pos += length;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
        ++pos;
    }
    out += '"';
    return out;
}

void JsonWriter::Newline()
{
    out_ << '\n' << std::string(hasMember_.size() * 2, ' ');
}

void JsonWriter::BeforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasMember_.empty()) {
        if (hasMember_.back())
            out_ << ',';
        hasMember_.back() = true;
        Newline();
    }
}

void JsonWriter::BeginObject()
{
    BeforeValue();
    out_ << '{';
    hasMember_.push_back(false);
}

void JsonWriter::EndObject()
{
    const bool any = hasMember_.back();
    hasMember_.pop_back();
    if (any)
        Newline();
    out_ << '}';
    if (hasMember_.empty())
        out_ << '\n';
}

void JsonWriter::BeginArray()
{
    BeforeValue();
    out_ << '[';
    hasMember_.push_back(false);
}

void JsonWriter::EndArray()
{
    const bool any = hasMember_.back();
    hasMember_.pop_back();
    if (any)
        Newline();
    out_ << ']';
    if (hasMember_.empty())
        out_ << '\n';
}

void JsonWriter::Key(const std::string& key)
{
    BeforeValue();
    out_ << JsonQuoted(key) << ": ";
    afterKey_ = true;
}

void JsonWriter::String(const std::string& text)
{
    BeforeValue();
    out_ << JsonQuoted(text);
}

void JsonWriter::Number(long long value)
{
    BeforeValue();
    out_ << value;
}

void JsonWriter::Null()
{
    BeforeValue();
    out_ << "null";
}
