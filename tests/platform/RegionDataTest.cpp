// The stored shape of the skinned window: a list of rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/RegionData.h"
#include "support/PictureTestFiles.h"

using picture_tests::Put32;
using platform::ParseRegionData;
using platform::RegionRect;

namespace {

// Builds region records field by field, as they are stored, and checks that the parser returns
// their rectangles or refuses them. A record is a byte count, a 32-byte header that ends with the
// bounds, then 16 bytes for each rectangle. Encode() turns a Record into those bytes; its defaults
// are valid, and a test changes only the field it is about. The skin's own file must parse to the
// same shape as the default record.
void PutRect(std::vector<uint8_t>& out, const RegionRect& r)
{
    Put32(out, static_cast<uint32_t>(r.left));
    Put32(out, static_cast<uint32_t>(r.top));
    Put32(out, static_cast<uint32_t>(r.right));
    Put32(out, static_cast<uint32_t>(r.bottom));
}

struct Record {
    uint32_t headerSize = 32;
    uint32_t type = 1;
    // Right and bottom are exclusive: the first rectangle covers rows 0 to 598, the second row 599
    // without its leftmost pixel.
    std::vector<RegionRect> rects{{0, 0, 800, 599}, {1, 599, 800, 600}};
    RegionRect bounds{0, 0, 800, 600};
    int32_t countAdjust = 0;   // added to the stored rectangle count
    int32_t lengthAdjust = 0;  // added to the stored byte count
};

std::string Encode(const Record& record)
{
    std::vector<uint8_t> body;
    Put32(body, record.headerSize);
    Put32(body, record.type);
    // Added as unsigned numbers, so a negative adjustment wraps round to the smaller value.
    Put32(body, static_cast<uint32_t>(record.rects.size()) + static_cast<uint32_t>(record.countAdjust));
    Put32(body, static_cast<uint32_t>(record.rects.size() * 16));
    PutRect(body, record.bounds);
    for (const RegionRect& r : record.rects)
        PutRect(body, r);
    std::vector<uint8_t> out;
    // The count leaves out its own four bytes: with two rectangles it is 32 + 2 * 16 = 64, and the
    // whole record has 68.
    Put32(out, static_cast<uint32_t>(body.size()) + static_cast<uint32_t>(record.lengthAdjust));
    out.insert(out.end(), body.begin(), body.end());
    return {out.begin(), out.end()};
}

void ExpectTheWindowShape(const platform::RegionShape& shape)
{
    ASSERT_EQ(shape.rects.size(), std::size_t{2});
    // The inner parentheses keep the commas in the braces from splitting the macro's argument.
    EXPECT_TRUE((shape.rects[0] == RegionRect{0, 0, 800, 599}));
    EXPECT_TRUE((shape.rects[1] == RegionRect{1, 599, 800, 600}));
    EXPECT_TRUE((shape.bounds == RegionRect{0, 0, 800, 600}));
}

TEST(RegionDataTest, ParsesTheWindowShape)
{
    ExpectTheWindowShape(ParseRegionData(Encode(Record{})));
}

TEST(RegionDataTest, ReadsNegativeAndLargeCoordinates)
{
    Record record;
    // 70000 does not fit in 16 bits, and the negative values must come back signed after being
    // stored as unsigned.
    record.rects = {{-5, -7, 70000, 3}};
    record.bounds = {-5, -7, 70000, 3};
    const auto shape = ParseRegionData(Encode(record));
    ASSERT_EQ(shape.rects.size(), std::size_t{1});
    EXPECT_TRUE((shape.rects[0] == RegionRect{-5, -7, 70000, 3}));
}

TEST(RegionDataTest, AcceptsAnEmptyRegion)
{
    Record record;
    record.rects.clear();
    record.bounds = {0, 0, 0, 0};
    EXPECT_TRUE(ParseRegionData(Encode(record)).rects.empty());
}

TEST(RegionDataTest, TheShippedSkinRegionIsTheTwoRectangles)
{
    std::ifstream file(SAMPLE_DISC_DIR "/../assets/skin.rgn", std::ios::binary);
    ASSERT_TRUE(file.good());
    // Without the parentheses round the first argument this line would declare a function.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ExpectTheWindowShape(ParseRegionData(bytes));
}

struct Damage {
    const char* name;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const Damage& d)
{
    return out << d.name;
}

std::vector<Damage> Damages()
{
    const std::string good = Encode(Record{});
    std::vector<Damage> damages = {
        {"empty", ""},
        {"shorter than the byte count", good.substr(0, 3)},
        {"truncated header", good.substr(0, 20)},
        {"truncated rectangle", good.substr(0, good.size() - 1)},
        {"trailing byte", good + '\0'},
    };
    // Each case starts from a fresh valid Record, so it is wrong in one respect only.
    auto add = [&](const char* name, auto change) {
        Record r;
        change(r);
        damages.push_back({name, Encode(r)});
    };
    add("byte count too large", [](Record& r) { r.lengthAdjust = 4; });
    // Says 48 bytes, room for one rectangle, while the header still counts two and 64 bytes
    // follow.
    add("byte count too small", [](Record& r) { r.lengthAdjust = -16; });
    add("header size not 32", [](Record& r) { r.headerSize = 40; });
    add("type not rectangles", [](Record& r) { r.type = 2; });
    add("more rectangles than bytes", [](Record& r) { r.countAdjust = 1; });
    // The stored count becomes 2 + 0x7FFFFFFF = 0x80000001. Times 16 in 32 bits that wraps to 16,
    // which would look small enough to fit.
    add("huge count", [](Record& r) { r.countAdjust = static_cast<int32_t>(0x7FFFFFFF); });
    add("inverted rectangle", [](Record& r) { r.rects[1] = {800, 599, 1, 600}; });
    add("inverted bounds", [](Record& r) { r.bounds = {0, 600, 800, 0}; });
    return damages;
}

TEST(RegionDataTest, DamagedDataIsRefused)
{
    for (const Damage& c : Damages()) {
        SCOPED_TRACE(c);
        try {
            ParseRegionData(c.bytes);
            // Only records the failure, so the loop goes on with the other cases.
            ADD_FAILURE() << "damaged region data was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Region data is not valid");
        }
    }
}

}  // namespace
