// Base64 as the catalogue export writes icons: RFC 4648's test vectors, every
// byte value, and each length of the last group.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "support/Base64Decode.h"

namespace {

std::string Of(const std::string& text)
{
    return base::Base64(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(Base64Test, GivesTheStandardVectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(Of(text), encoded) << "\"" << text << "\"";
}

TEST(Base64Test, UsesTheWholeAlphabetForHighBytes)
{
    // 0xFB 0xFF 0xBF: six-bit groups 62, 63, 62, 63 -> "+/+/".
    const std::vector<uint8_t> high = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(base::Base64(high.data(), high.size()), "+/+/");
    const std::vector<uint8_t> zeros = {0, 0, 0, 0};
    EXPECT_EQ(base::Base64(zeros.data(), zeros.size()), "AAAAAA==");
}

// Every byte value once, read back by the tests' own decoder.
TEST(Base64Test, EveryByteRoundTrips)
{
    std::vector<uint8_t> bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<uint8_t>(b));
    for (std::size_t size : {bytes.size(), bytes.size() - 1, bytes.size() - 2}) {
        SCOPED_TRACE(size);
        const std::string encoded = base::Base64(bytes.data(), size);
        EXPECT_EQ(encoded.size(), (size + 2) / 3 * 4);
        const std::optional<std::vector<uint8_t>> decoded = DecodeBase64(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(*decoded, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
    }
}

}  // namespace
