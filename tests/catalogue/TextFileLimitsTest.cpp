#include <gtest/gtest.h>

#include <string>

#include "support/BytesRead.h"
#include "support/TempDisc.h"
#include "base/ShellError.h"
#include "catalogue/TextFile.h"

namespace {

const std::string kPath = "\\coll\\data.txt";

struct LimitCase {
    const char* what;
    std::string bytes;
    bool accepted;
};

std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

const std::string kLongestLine(catalogue::kMaxTextLineBytes, 'n');

// Right at a limit the file reads; one byte or line beyond, it is refused as
// a file that cannot be opened.
TEST(TextFileLimitsTest, RefusesOnlyBeyondTheLimit)
{
    const LimitCase cases[] = {
        {"largest file of short lines", Repeat(std::string(63, 'x') + "\n", catalogue::kMaxTextFileBytes / 64), true},
        {"one byte over the size", Repeat(std::string(63, 'x') + "\n", catalogue::kMaxTextFileBytes / 64) + "x", false},
        {"most lines", Repeat("a\n", catalogue::kMaxTextLines), true},
        {"one line too many", Repeat("a\n", catalogue::kMaxTextLines) + "a", false},
        {"empty lines count", Repeat("\r\n", catalogue::kMaxTextLines + 1), false},
        {"longest line", kLongestLine + "\r\nnext", true},
        {"one byte too long, last line", "first\r\n" + kLongestLine + "n", false},
        {"what follows a NUL is not text", "a\n" + std::string(1, '\0') + Repeat("\n", catalogue::kMaxTextLines + 5),
         true},
    };
    for (const LimitCase& c : cases) {
        TempDisc temp;
        temp.Write(kPath, c.bytes);
        if (c.accepted) {
            EXPECT_NO_THROW(catalogue::LoadLines(temp.Disc(), kPath)) << c.what;
            continue;
        }
        try {
            catalogue::LoadLines(temp.Disc(), kPath);
            ADD_FAILURE() << c.what << ": read";
        } catch (const base::ShellError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + kPath) << c.what;
        }
    }
}

// A file that claims gigabytes is refused from its size, before any reading:
// the refusal reads nothing of it and takes no memory.
TEST(TextFileLimitsTest, GigabyteFileIsRefusedUnread)
{
    TempDisc temp;
    TempDisc::MakeSparseAt(temp.Host(kPath), 3ull * 1024 * 1024 * 1024);
    const uint64_t read =
        test_support::BytesReadBy([&] { EXPECT_THROW(catalogue::LoadLines(temp.Disc(), kPath), base::ShellError); });
    EXPECT_LT(read, 64u * 1024);
}

}  // namespace
