// Hex as the reports write it: a UID always eight digits, lowercase, so that
// the checker, the search and the catalogue export name one UID alike; a
// digest's bytes two digits each.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "base/HexText.h"

namespace {

struct HexCase {
    uint32_t value;
    int digits;
    std::string text;
};

TEST(HexTextTest, PadsToTheDigitsAskedForAndNeverCuts)
{
    const HexCase cases[] = {{0, 4, "0x0000"},        {0xAB, 4, "0x00ab"},           {0xBEEF, 4, "0xbeef"},
                             {0x12345, 4, "0x12345"}, {0x10005A03, 8, "0x10005a03"}, {0, 1, "0x0"}};
    for (const HexCase& c : cases)
        EXPECT_EQ(base::HexText(c.value, c.digits), c.text) << c.text;
}

TEST(HexTextTest, AUidIsEightLowercaseDigits)
{
    EXPECT_EQ(base::UidText(0x10005A03), "0x10005a03");
    EXPECT_EQ(base::UidText(0), "0x00000000");
    EXPECT_EQ(base::UidText(0xFFFFFFFF), "0xffffffff");
}

TEST(HexTextTest, BytesAndDigitsKeepTheirLeadingZeros)
{
    const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(base::HexBytes(bytes, sizeof bytes), "000fa0ff");
    EXPECT_EQ(base::HexBytes(bytes, 0), "");
    EXPECT_EQ(base::HexBytes(std::array<uint8_t, 2>{0xab, 0x01}), "ab01");
    EXPECT_EQ(base::HexDigits(0x00ab0001u, 8), "00ab0001");
    EXPECT_EQ(base::HexDigits(0x12345u, 4), "12345");
}

TEST(HexTextTest, CapitalDigitsKeepTheirLeadingZerosToo)
{
    EXPECT_EQ(base::HexDigitsUpper(0x10004a21u, 8), "10004A21");
    EXPECT_EQ(base::HexDigitsUpper(0x00abu, 4), "00AB");
    EXPECT_EQ(base::HexDigitsUpper(0x12345u, 4), "12345");
}

}  // namespace
