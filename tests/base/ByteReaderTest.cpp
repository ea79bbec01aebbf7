// The one byte reader of every binary format: little-endian reads, parts
// named for their refusals, a cursor that never leaves its data.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/ByteReader.h"

namespace {

using base::ByteCursor;
using base::ByteReader;

const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0x41, 0x42};

// What a read throws: its type and its reason; "" when it reads.
struct Refusal {
    std::string type;
    std::string reason;
    bool operator==(const Refusal&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Refusal& refusal)
{
    return out << refusal.type << ": " << refusal.reason;
}

Refusal RefusalOf(const std::function<void()>& read)
{
    try {
        read();
        return {};
    } catch (const base::ReadPastEnd& e) {
        return {"ReadPastEnd", e.what()};
    } catch (const base::CountBeyondLimit& e) {
        return {"CountBeyondLimit", e.what()};
    } catch (const base::ReadError& e) {
        return {"ReadError", e.what()};
    }
}

TEST(ByteReaderTest, ReadsLittleEndianAtOffsets)
{
    const ByteReader bytes(kBytes);
    EXPECT_EQ(bytes.U8(4), 0xFE);
    EXPECT_EQ(bytes.U16(0), 0x0201);
    EXPECT_EQ(bytes.U32(0), 0x04030201u);
    EXPECT_EQ(bytes.I32(4), static_cast<int32_t>(0x4241FFFE));
    EXPECT_EQ(bytes.String(6, 2), "AB");
    EXPECT_EQ(bytes.Slice(2, 4).U16(2), 0xFFFE);

    ByteCursor cursor(bytes, 2);
    EXPECT_EQ(cursor.U16(), 0x0403);
    EXPECT_EQ(cursor.I16(), -2);
    EXPECT_EQ(cursor.U8(), 0x41);
    EXPECT_EQ(cursor.Offset(), 7u);
    EXPECT_EQ(cursor.Remaining(), 1u);
}

TEST(ByteReaderTest, EachRefusalHasItsKindAndNamesThePart)
{
    const ByteReader plain(kBytes);
    const ByteReader header = plain.Named("installer header");
    const std::string past = "installer header runs past the end of the file";
    const struct {
        const char* what;
        std::function<void()> read;
        Refusal refusal;
    } cases[] = {
        {"the last byte", [&] { header.U8(7); }, {}},
        {"a byte past the end", [&] { header.U8(8); }, {"ReadPastEnd", past}},
        {"a word over the end", [&] { header.U16(7); }, {"ReadPastEnd", past}},
        {"an offset that wraps", [&] { header.U32(UINT64_MAX - 1); }, {"ReadPastEnd", past}},
        {"text over the end", [&] { header.String(6, 3); }, {"ReadPastEnd", past}},
        {"a reader naming nothing", [&] { plain.U32(6); }, {"ReadPastEnd", "read past end of data"}},
        {"a part named anew",
         [&] { header.Slice(4, 5, "file record"); },
         {"ReadPastEnd", "file record runs past the end of the file"}},
        {"a part keeping its name", [&] { header.Slice(4, 4).U8(4); }, {"ReadPastEnd", past}},
        {"a cursor at the end", [&] { ByteCursor(header, 8); }, {}},
        {"a cursor past the end", [&] { ByteCursor(header, 9); }, {"ReadPastEnd", past}},
        {"a seek past the end", [&] { ByteCursor(header).Seek(9); }, {"ReadPastEnd", past}},
        {"a skip past the end", [&] { ByteCursor(header, 4).Skip(5); }, {"ReadPastEnd", past}},
        {"a cursor's part named anew",
         [&] { ByteCursor(header, 4).Take(5, "caption"); },
         {"ReadPastEnd", "caption runs past the end of the file"}},
        {"a cursor named anew",
         [&] { ByteCursor(header, 6).Named("icon list").U32(); },
         {"ReadPastEnd", "icon list runs past the end of the file"}},
        {"a count at its limit", [] { base::CheckCount(8192, 8192, "files"); }, {}},
        {"a count beyond it",
         [] { base::CheckCount(8193, 8192, "files"); },
         {"CountBeyondLimit", "claims 8193 files (at most 8192)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefusalOf(c.read), c.refusal) << c.what;
}

TEST(ByteReaderTest, ACursorMovesOnlyOnWhatItRead)
{
    ByteCursor cursor(ByteReader(kBytes, "bitmap list"));
    const ByteReader first = cursor.Take(4);
    EXPECT_EQ(first.Size(), 4u);
    EXPECT_EQ(first.U32(0), 0x04030201u);
    EXPECT_EQ(cursor.Offset(), 4u);
    // A refused read leaves it where it was.
    EXPECT_EQ(RefusalOf([&] { cursor.Take(5); }).type, "ReadPastEnd");
    EXPECT_EQ(cursor.Offset(), 4u);
    // A renamed copy starts at the same place and moves on its own.
    ByteCursor renamed = cursor.Named("caption");
    EXPECT_EQ(renamed.U16(), 0xFFFE);
    EXPECT_EQ(renamed.Offset(), 6u);
    EXPECT_EQ(cursor.Offset(), 4u);
    EXPECT_EQ(cursor.String(4),
              "\xFE\xFF"
              "AB");
    EXPECT_EQ(cursor.Remaining(), 0u);
}

}  // namespace
