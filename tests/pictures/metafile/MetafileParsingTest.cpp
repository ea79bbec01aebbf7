// The fields both metafile kinds store alike, read in either kind's numbers:
// 16-bit in a .wmf, 32-bit in a .emf.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/ByteReader.h"
#include "support/PictureTestFiles.h"
#include "pictures/metafile/MetafileParsing.h"

using namespace pictures::metafile;
using picture_tests::Put16;
using picture_tests::Put32;

namespace {

// Numbers in the kind's width; colours and flags are the same in both.
void PutNumber(std::vector<uint8_t>& out, Numbers numbers, int32_t value)
{
    if (numbers == Numbers::Short) {
        Put16(out, static_cast<uint32_t>(value) & 0xFFFF);
    } else {
        Put32(out, static_cast<uint32_t>(value));
    }
}

const Numbers kBoth[] = {Numbers::Short, Numbers::Long};

const char* NameOf(Numbers numbers)
{
    return numbers == Numbers::Short ? "16-bit" : "32-bit";
}

TEST(MetafileParsingTest, PenBrushAndFontFieldsInEitherWidth)
{
    for (Numbers numbers : kBoth) {
        std::vector<uint8_t> bytes;
        // Pen: style, width, the unused height, colour.
        PutNumber(bytes, numbers, 0x1102);
        PutNumber(bytes, numbers, -7);
        PutNumber(bytes, numbers, 99);
        Put32(bytes, 0x00302010);
        // Brush: style, colour, hatch.
        PutNumber(bytes, numbers, 2);
        Put32(bytes, 0x00605040);
        PutNumber(bytes, numbers, 5);
        // Font: height, width, escapement, orientation, weight, then the
        // flags and charset, and four bytes passed over.
        for (int32_t value : {-24, 9, 900, 450, 700})
            PutNumber(bytes, numbers, value);
        for (uint8_t flag : {1, 0, 1, 204, 7, 7, 7, 7})
            bytes.push_back(flag);
        bytes.push_back(0x5A);  // what follows the fields

        base::ByteCursor r(bytes.data(), bytes.size());
        const Pen pen = ReadLogPen(r, numbers);
        const Brush brush = ReadLogBrush(r, numbers);
        const Font font = ReadLogFontFields(r, numbers);
        SCOPED_TRACE(NameOf(numbers));
        EXPECT_EQ(pen.style, 0x1102u);
        EXPECT_EQ(pen.width, -7);
        EXPECT_EQ(pen.colour.red, 0x10);
        EXPECT_EQ(pen.colour.green, 0x20);
        EXPECT_EQ(pen.colour.blue, 0x30);
        EXPECT_EQ(brush.style, uint32_t{kBrushHatched});
        EXPECT_EQ(brush.colour.red, 0x40);
        EXPECT_EQ(brush.colour.blue, 0x60);
        EXPECT_EQ(brush.hatch, 5u);
        EXPECT_EQ(font.height, -24);
        EXPECT_EQ(font.width, 9);
        EXPECT_EQ(font.escapement, 900);
        EXPECT_EQ(font.weight, 700);
        EXPECT_TRUE(font.italic);
        EXPECT_FALSE(font.underline);
        EXPECT_TRUE(font.strikeOut);
        EXPECT_EQ(font.charset, 204);
        EXPECT_EQ(r.U8(), 0x5A);
    }
}

TEST(MetafileParsingTest, PointsInEitherWidthAndACountBeyondTheRecord)
{
    for (Numbers numbers : kBoth) {
        SCOPED_TRACE(NameOf(numbers));
        std::vector<uint8_t> bytes;
        for (int32_t value : {3, -4, -32768, 32767})
            PutNumber(bytes, numbers, value);
        base::ByteCursor whole(bytes.data(), bytes.size());
        const std::vector<Point> points = ReadPoints(whole, 2, numbers);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0].x, 3);
        EXPECT_EQ(points[0].y, -4);
        EXPECT_EQ(points[1].x, -32768);
        EXPECT_EQ(points[1].y, 32767);

        // A count the record cannot hold is refused before anything is kept.
        base::ByteCursor shortOne(bytes.data(), bytes.size());
        EXPECT_THROW(ReadPoints(shortOne, 3, numbers), base::ReadPastEnd);
        EXPECT_EQ(shortOne.Offset(), 0u);
    }
}

}  // namespace
