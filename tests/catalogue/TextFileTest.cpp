#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>

#include "support/TempDisc.h"
#include "base/Cp1251.h"
#include "base/ShellError.h"
#include "catalogue/TextFile.h"

namespace {

struct SplitCase {
    const char* what;
    std::string bytes;
    catalogue::Lines expected;
};

using namespace std::string_literals;

TEST(TextFileTest, SplitLinesFollowsTheReadingRules)
{
    const SplitCase cases[] = {
        {"empty text", "", {}},
        {"one line without break", "abc", {"abc"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"mixed breaks", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"final break adds no line", "a\r\n", {"a"}},
        {"two final breaks give an empty line", "a\r\n\r\n", {"a", ""}},
        {"two breaks in a row", "a\n\nb", {"a", "", "b"}},
        {"LF then CR are two breaks", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF is two breaks", "a\r\r\nb", {"a", "", "b"}},
        {"lone break is one empty line", "\r\n", {""}},
        {"NUL ends the text", "a\r\nb\0c\r\nd"s, {"a", "b"}},
        {"NUL at the start", "\0abc"s, {}},
        {"NUL after a break", "a\r\n\0b"s, {"a"}},
        {"no trimming", "  a \t\r\n\tb  ", {"  a \t", "\tb  "}},
        {"no byte-order-mark handling",
         "\xEF\xBB\xBF"
         "a\n",
         {"\xEF\xBB\xBF"
          "a"}},
        {"8-bit bytes kept", "\xCF\xF0\xE8\n\xA0\xFF", {"\xCF\xF0\xE8", "\xA0\xFF"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(catalogue::SplitLines(c.bytes), c.expected) << c.what;
    }
}

TEST(TextFileTest, ReadsTheFileWithTheSameRules)
{
    TempDisc temp;
    TempDisc::WriteAt(temp.Root() / "coll/data.txt", "Name\r\nimg.png\r\n\r\nlast\0ignored"s);
    EXPECT_EQ(catalogue::LoadLines(temp.Disc(), "\\coll\\data.txt"), (catalogue::Lines{"Name", "img.png", "", "last"}));
}

TEST(TextFileTest, LeavesTheFileUntouched)
{
    TempDisc temp;
    const auto host = TempDisc::WriteAt(temp.Root() / "a.txt", "x\r\n");
    const auto before = std::filesystem::last_write_time(host);
    catalogue::LoadLines(temp.Disc(), "\\a.txt");
    EXPECT_EQ(std::filesystem::last_write_time(host), before);
    EXPECT_EQ(std::filesystem::file_size(host), 3u);
}

// The kernel reports, on close, whether the descriptor had been open for
// writing; that tells a read-only open from one that merely wrote nothing.
TEST(TextFileTest, OpensTheFileReadOnly)
{
    TempDisc temp;
    const auto host = TempDisc::WriteAt(temp.Root() / "coll/data.txt", "x\r\n");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, host.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY), 0);

    catalogue::LoadLines(temp.Disc(), "\\coll\\data.txt");

    alignas(inotify_event) char buffer[4096];
    const ssize_t got = ::read(watch, buffer, sizeof buffer);
    ::close(watch);
    ASSERT_GT(got, 0) << "no close reported";
    std::uint32_t seen = 0;
    for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        seen |= event->mask;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    EXPECT_TRUE(seen & IN_CLOSE_NOWRITE);
    EXPECT_FALSE(seen & IN_CLOSE_WRITE);
    EXPECT_FALSE(seen & IN_MODIFY);
}

struct UnopenableCase {
    const char* what;
    std::string discPath;
};

TEST(TextFileTest, LoadLinesReportsThePathAsBuilt)
{
    const UnopenableCase cases[] = {
        {"missing file", "\\Coll\\Old\\old.txt"}, {"missing folder", "\\coll\\nowhere\\x.txt"},
        {"a directory", "\\coll\\old\\DIR.TXT"},  {"a named pipe", "\\Coll\\Old\\pipe.txt"},
        {"relative and missing", "Games .txt"},   {"cp1251 name", "\\\xCF\xF0\xE8.txt"},
    };
    for (const UnopenableCase& c : cases) {
        TempDisc temp;
        TempDisc::MakeDirAt(temp.Root() / "Coll/Old/old.txt.d");
        TempDisc::MakeDirAt(temp.Root() / "Coll/Old/dir.txt");
        TempDisc::MakeFifoAt(temp.Root() / "Coll/Old/pipe.txt");
        try {
            catalogue::LoadLines(temp.Disc(), c.discPath);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const base::CannotOpenFile& e) {
            // The message is UTF-8: the disc's Windows-1251 path converted.
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + base::Cp1251ToUtf8(c.discPath)) << c.what;
        }
    }
}

TEST(TextFileTest, MessagesAreExact)
{
    EXPECT_STREQ(base::CannotOpenFile("\\Coll\\Old\\old.txt").what(), "Cannot open file \\Coll\\Old\\old.txt");
    EXPECT_STREQ(base::ListIndexOutOfBounds(5).what(), "List index out of bounds (5)");
    EXPECT_STREQ(base::ListIndexOutOfBounds(1).what(), "List index out of bounds (1)");
}

}  // namespace
