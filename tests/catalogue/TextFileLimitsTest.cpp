#include <gtest/gtest.h>

#include <string>

#include "support/BytesRead.h"
#include "support/TempDisc.h"
#include "catalogue/ShellError.h"
#include "catalogue/TextFile.h"

namespace {

const std::string kPath = "\\coll\\data.txt";

struct LimitCase {
    const char* what;
    std::string bytes;
    bool accepted;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.what;
}

std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

class TextFileLimitTest : public ::testing::TestWithParam<LimitCase> {};

// Right at a limit the file reads; one byte or line beyond, it is refused as
// a file that cannot be opened.
TEST_P(TextFileLimitTest, RefusesOnlyBeyondTheLimit)
{
    TempDisc temp;
    temp.Write(kPath, GetParam().bytes);
    if (GetParam().accepted) {
        EXPECT_NO_THROW(LoadLines(temp.Disc(), kPath)) << GetParam().what;
        return;
    }
    try {
        LoadLines(temp.Disc(), kPath);
        FAIL() << GetParam().what << ": read";
    } catch (const ShellError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + kPath) << GetParam().what;
    }
}

const std::string kLongestLine(kMaxTextLineBytes, 'n');

INSTANTIATE_TEST_SUITE_P(
    Table, TextFileLimitTest,
    ::testing::Values(
        LimitCase{"largest file of short lines", Repeat(std::string(63, 'x') + "\n", kMaxTextFileBytes / 64), true},
        LimitCase{"one byte over the size", Repeat(std::string(63, 'x') + "\n", kMaxTextFileBytes / 64) + "x", false},
        LimitCase{"most lines", Repeat("a\n", kMaxTextLines), true},
        LimitCase{"one line too many", Repeat("a\n", kMaxTextLines) + "a", false},
        LimitCase{"empty lines count", Repeat("\r\n", kMaxTextLines + 1), false},
        LimitCase{"longest line", kLongestLine + "\r\nnext", true},
        LimitCase{"one byte too long, last line", "first\r\n" + kLongestLine + "n", false},
        LimitCase{"what follows a NUL is not text", "a\n" + std::string(1, '\0') + Repeat("\n", kMaxTextLines + 5),
                  true}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return "Case" + std::to_string(info.index); });

// A file that claims gigabytes is refused from its size, before any reading:
// the refusal reads nothing of it and takes no memory.
TEST(TextFileLimitTest, GigabyteFileIsRefusedUnread)
{
    TempDisc temp;
    TempDisc::MakeSparseAt(temp.Host(kPath), 3ull * 1024 * 1024 * 1024);
    const uint64_t read = test_support::BytesReadBy([&] { EXPECT_THROW(LoadLines(temp.Disc(), kPath), ShellError); });
    EXPECT_LT(read, 64u * 1024);
}

}  // namespace
