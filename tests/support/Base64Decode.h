#pragma once

// A base64 decoder of the tests' own, to read back what the program encodes
// (an icon in the catalogue export's data: URL) without its encoder's help.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline std::optional<std::vector<uint8_t>> DecodeBase64(const std::string& text)
{
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=') {
            // Padding only at the end, at most two.
            if (text.size() - i > 2 || text.find_first_not_of('=', i) != std::string::npos)
                return std::nullopt;
            break;
        }
        const std::size_t value = kAlphabet.find(text[i]);
        if (value == std::string::npos)
            return std::nullopt;
        bits = bits << 6 | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return bytes;
}
