// The application's title and error-box rules, and the error report itself.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QMessageBox>

#include "base/ShellError.h"
#include "platform/Application.h"
#include "support/ModalWindows.h"
#include "support/QtPrinters.h"

namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c)
{
    return out << '"' << c.input << "\" -> \"" << c.expected << '"';
}

using test_support::AnswerMessageBoxes;
using test_support::SeenBox;

class ApplicationTextTest : public testing::Test {
protected:
    void SetUp() override { platform::SetApplicationTitle("Autorun"); }
};

TEST_F(ApplicationTextTest, FileNameUpToFirstDotWithTheRestLowered)
{
    const TextCase cases[] = {
        {"/x/AUTORUN.EXE", "Autorun"},
        {"/work/build/windows/Autorun", "Autorun"},
        {"autorun", "autorun"},
        {"AUTORUN", "Autorun"},
        // Only the file name counts: dots in folders cut nothing.
        {"./build.dir/v1.2/SETUP", "Setup"},
        {"MY.PROG.V2", "My"},
        {"/opt/disc/.hidden", ""},
        {"", ""},
        {"/x/AB CD-9", "Ab cd-9"},
        // Letters beyond ASCII are lowered as characters, not bytes.
        {"/x/\xD0\x9F\xD0\xA0\xD0\x9E\xD0\x93.bin", "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3"},
        {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\xA9"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(platform::ApplicationTitle(c.input), c.expected);
    }
}

TEST_F(ApplicationTextTest, FullStopAfterCharactersSortingAfterIt)
{
    const TextCase cases[] = {
        {"", ""},
        {"Cannot open file \\coll\\data.txt", "Cannot open file \\coll\\data.txt."},
        {"JPEG error #53", "JPEG error #53."},
        {"List index out of bounds (3)", "List index out of bounds (3)"},
        {"Unknown picture file extension (.gif)", "Unknown picture file extension (.gif)"},
        {"Done.", "Done."},
        {"a-", "a-"},   // 0x2D, just before '.'
        {"a/", "a/."},  // 0x2F, just after '.'
        {"a ", "a "},
        {"a!", "a!"},
        {"a?", "a?."},
        {"a:", "a:."},
        {"a~", "a~."},
        {"a0", "a0."},
        {"\\", "\\."},
        // Bytes from 0x80 up are ANSI characters sorting after '.'.
        {"\xCE\xF8\xE8\xE1\xEA\xE0", "\xCE\xF8\xE8\xE1\xEA\xE0."},
        {"a\x80", "a\x80."},
        {"a\xFF", "a\xFF."},
        // A message is UTF-8: a last character beyond ASCII gets its full stop
        // as its Windows-1251 byte (or '?' where it has none) would.
        {"Ошибка", "Ошибка."},
        {"Cannot open file \\Coll\\Ёж", "Cannot open file \\Coll\\Ёж."},
        {"a€", "a€."},
        {"aΩ", "aΩ."},
        {"a😀", "a😀."},
        {"Ошибка -", "Ошибка -"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(platform::ErrorBoxText(c.input), c.expected);
    }
}

TEST_F(ApplicationTextTest, ReportsAShellErrorAndCarriesOn)
{
    bool carriedOn = false;
    const std::vector<SeenBox> boxes = AnswerMessageBoxes([&] {
        platform::RunShowingErrors([] { throw base::CannotOpenFile("\\coll\\data.txt"); });
        carriedOn = true;
    });
    ASSERT_EQ(boxes.size(), 1u);
    const SeenBox* box = &boxes[0];
    EXPECT_EQ(box->title, "Autorun");
    EXPECT_EQ(box->text, "Cannot open file \\coll\\data.txt.");
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    EXPECT_EQ(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(box->modal);
    EXPECT_TRUE(carriedOn);
}

TEST_F(ApplicationTextTest, ShowsMessagesAsTheirUtf8)
{
    const std::vector<SeenBox> boxes =
        AnswerMessageBoxes([] { platform::RunShowingErrors([] { throw std::runtime_error("Ошибка (1)"); }); });
    ASSERT_EQ(boxes.size(), 1u);
    const SeenBox* box = &boxes[0];
    EXPECT_EQ(box->text, QString::fromUtf8("Ошибка (1)"));
}

// A disc's Windows-1251 name is made UTF-8 where it enters the message, and
// a path beyond Windows-1251 (a host's) stays whole.
TEST_F(ApplicationTextTest, ShowsTheDiscsCyrillicAndAHostsPathWhole)
{
    const struct {
        std::function<void()> raise;
        QString shown;
    } cases[] = {
        {[] { throw base::CannotOpenFile("\\Coll\\\xCE\xF8\xE8\xE1\xEA\xE0"); },
         QString::fromUtf8("Cannot open file \\Coll\\Ошибка.")},
        {[] { throw base::CannotOpenFile::NamedInUtf8("/media/Ωmega/Ёж"); },
         QString::fromUtf8("Cannot open file /media/Ωmega/Ёж.")},
    };
    for (const auto& c : cases) {
        const std::vector<SeenBox> boxes = AnswerMessageBoxes([&] { platform::RunShowingErrors(c.raise); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.shown);
    }
}

TEST_F(ApplicationTextTest, UsesTheTitleSetLast)
{
    platform::SetApplicationTitle("Setup");
    const std::vector<SeenBox> boxes =
        AnswerMessageBoxes([] { platform::RunShowingErrors([] { throw std::out_of_range("x"); }); });
    ASSERT_EQ(boxes.size(), 1u);
    const SeenBox* box = &boxes[0];
    EXPECT_EQ(box->title, "Setup");
    EXPECT_EQ(box->text, "x.");
}

TEST_F(ApplicationTextTest, ReportsExceptionsOfOtherTypes)
{
    const std::vector<SeenBox> boxes = AnswerMessageBoxes([] { platform::RunShowingErrors([] { throw 42; }); });
    ASSERT_EQ(boxes.size(), 1u);
    const SeenBox* box = &boxes[0];
    EXPECT_FALSE(box->text.isEmpty());
    EXPECT_EQ(box->icon, QMessageBox::Critical);
}

TEST_F(ApplicationTextTest, StopsTheHandlerWhereTheErrorWasRaised)
{
    int steps = 0;
    const std::vector<SeenBox> boxes = AnswerMessageBoxes([&] {
        platform::RunShowingErrors([&] {
            ++steps;
            throw base::ShellError("stop");
            ++steps;
        });
    });
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ApplicationTextTest, ShowsNothingWhenTheHandlerSucceeds)
{
    bool ran = false;
    const std::vector<SeenBox> boxes = AnswerMessageBoxes([&] { platform::RunShowingErrors([&] { ran = true; }); });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ApplicationTextTest, ShowErrorBoxesAMessageWithoutAnException)
{
    const std::vector<SeenBox> boxes =
        AnswerMessageBoxes([] { platform::ShowError("Cannot open file :/assets/skin.rgn"); });
    ASSERT_EQ(boxes.size(), 1u);
    const SeenBox* box = &boxes[0];
    EXPECT_EQ(box->title, "Autorun");
    EXPECT_EQ(box->text, "Cannot open file :/assets/skin.rgn.");
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    EXPECT_TRUE(box->modal);
}

TEST_F(ApplicationTextTest, EachErrorGetsItsOwnBox)
{
    for (const char* message : {"first", "second"}) {
        const std::vector<SeenBox> boxes =
            AnswerMessageBoxes([&] { platform::RunShowingErrors([&] { throw base::ShellError(message); }); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString(message) + ".");
    }
}

}  // namespace
