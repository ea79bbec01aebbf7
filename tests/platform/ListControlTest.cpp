// The sorted list of programs: order, text, selection and its reports.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QAccessible>
#include <QKeySequence>
#include <QTest>

#include "base/ListOrder.h"
#include "platform/ListControl.h"
#include "platform/ShellFont.h"
#include "support/QtPrinters.h"

using platform::ListControl;
using Names = std::vector<std::string>;

namespace {

// Sends mouse, keyboard and accessibility input to a list in an exposed window and compares what
// its two callbacks report. Each callback appends a word and the selected text to events_, so one
// string list records the kind and order of the reports. Show() builds window, list and record
// anew: SetUp() runs it before each test, and the table-driven tests call it again for every case.
// Tests that begin with nothing selected activate the window and give the list the tab focus
// before they send keys.
class ListControlTest : public testing::Test {
protected:
    void SetUp() override { Show(); }

    // A fresh window with an empty list in it, nothing reported yet.
    void Show()
    {
        events_.clear();
        // The assignment destroys the previous window and, with it, the list that was its child.
        window_ = std::make_unique<QWidget>();
        window_->resize(400, 500);
        window_->setFont(platform::ShellFont());
        // Owned by window_ through Qt's parent link; list_ only points at it and goes stale with
        // the old window, so both are replaced in the same call.
        list_ = new ListControl(window_.get());
        list_->setGeometry(10, 10, 318, 443);
        // The callback reads the selection while it runs, so "click B" also shows that the
        // selection had changed before the report.
        list_->SetOnClick([this] { events_ << "click " + Selected(); });
        list_->SetOnDblClick([this] { events_ << "dblclick " + Selected(); });
        window_->show();
        // A failed ASSERT returns only from Show(), so a test that calls it in a loop wraps the
        // call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // In the viewport's coordinates, which is why the mouse events go to list_->viewport() and not
    // to the list.
    QPoint RowCentre(int row) const { return list_->visualItemRect(list_->item(row)).center(); }
    QString Selected() const
    {
        // The bytes are read as UTF-8 here, which fits only plain ASCII names; the Cyrillic test
        // compares SelectedItemBytes() directly.
        const auto bytes = list_->SelectedItemBytes();
        return bytes ? QString::fromStdString(*bytes) : QStringLiteral("<none>");
    }

    std::unique_ptr<QWidget> window_;
    ListControl* list_ = nullptr;
    QStringList events_;
};

struct OrderCase {
    const char* name;
    Names added;
    Names shown;
};

// SCOPED_TRACE streams a case through this, so a failure names the row of the table.
std::ostream& operator<<(std::ostream& out, const OrderCase& c)
{
    return out << c.name;
}

TEST_F(ListControlTest, KeepsItemsSortedWhateverTheOrderAdded)
{
    const OrderCase cases[] = {
        {"case ignored", {"B", "a", "C"}, {"a", "B", "C"}},
        {"duplicates kept", {"b", "a", "b", "a"}, {"a", "a", "b", "b"}},
        {"equal but for case: bytes decide", {"a", "A"}, {"A", "a"}},
        {"same, added the other way", {"A", "a"}, {"A", "a"}},
        {"prefix first", {"abc", "ab", "Abd"}, {"ab", "abc", "Abd"}},
        {"digits before letters", {"b", "2", "A", "10"}, {"10", "2", "A", "b"}},
        // Windows-1251: \xC1 Б, \xE0 а, \xC2 В, \xE5 е, \xB8 ё, \xE6 ж, \xA8 Ё.
        {"cyrillic ignoring case", {"\xC1", "\xE0", "\xC2"}, {"\xE0", "\xC1", "\xC2"}},
        {"yo after ye", {"\xE6", "\xB8", "\xE5", "\xA8"}, {"\xE5", "\xA8", "\xB8", "\xE6"}},
        {"latin before cyrillic", {"\xE0", "z"}, {"z", "\xE0"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c);
        ASSERT_NO_FATAL_FAILURE(Show());
        list_->SetItems(c.added);
        EXPECT_EQ(list_->ItemBytes(), c.shown);
        // Given the order made already, the list shows the same rows.
        list_->SetItems(c.added, base::ListOrderOf(c.added));
        EXPECT_EQ(list_->ItemBytes(), c.shown);
    }
}

TEST_F(ListControlTest, ShowsTheTextAsUnicodeAndKeepsTheBytes)
{
    list_->SetItems({"\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0"});  // "Программа"
    EXPECT_EQ(list_->item(0)->text(), QStringLiteral("Программа"));
    list_->setCurrentRow(0);
    EXPECT_EQ(list_->SelectedItemBytes(), std::optional<std::string>("\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0"));
}

TEST_F(ListControlTest, ClickOnAnItemSelectsAndReports)
{
    list_->SetItems({"B", "a", "C"});
    // Filling the list selects nothing, and that shows as nullopt, not as an empty name.
    EXPECT_EQ(list_->SelectedItemBytes(), std::nullopt);
    // Row 1 is "B", because the list shows a, B, C.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
    EXPECT_EQ(events_, QStringList{"click B"});
    // Clicking the selected item again is another selection.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
    EXPECT_EQ(events_, (QStringList{"click B", "click B"}));
    // Ctrl+click keeps the single selection.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(1));
    EXPECT_EQ(Selected(), QStringLiteral("B"));
}

TEST_F(ListControlTest, ClickBelowTheItemsReportsNothing)
{
    list_->SetItems({"a"});
    // The only row ends far above y = 300, while the viewport reaches down to 443, so the click
    // lands on empty list.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(20, 300));
    EXPECT_TRUE(events_.isEmpty());
    QTest::mouseClick(list_->viewport(), Qt::RightButton, {}, RowCentre(0));
    EXPECT_TRUE(events_.isEmpty());
}

TEST_F(ListControlTest, KeyboardSelectionReports)
{
    list_->SetItems({"a", "b", "c"});
    list_->setFocus();
    // Gives the keys a row to start from; its own "click a" is then cleared away.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(0));
    events_.clear();
    QTest::keyClick(list_, Qt::Key_Down);
    QTest::keyClick(list_, Qt::Key_End);
    EXPECT_EQ(events_, (QStringList{"click b", "click c"}));
    // A key that moves nothing reports nothing.
    QTest::keyClick(list_, Qt::Key_Down);
    EXPECT_EQ(events_.size(), 2);
}

// What a screen reader does: the row's action through the accessibility
// interface (the accessibility bus calls the same), which selects it.
TEST_F(ListControlTest, ASelectionThroughAccessibilityReports)
{
    list_->SetItems({"a", "b", "c"});
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list_);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->tableInterface(), nullptr);
    // Row 1, column 0: Qt offers a list view to accessibility clients as a table of one column.
    QAccessibleInterface* row = view->tableInterface()->cellAt(1, 0);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->actionInterface(), nullptr);
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(events_, QStringList{"click b"});
    EXPECT_EQ(list_->currentRow(), 1);
    // The program's own choice still reports nothing.
    list_->setCurrentRow(2);
    EXPECT_EQ(events_, QStringList{"click b"});
    EXPECT_EQ(Selected(), QStringLiteral("c"));
}

TEST_F(ListControlTest, ProgramChangesReportNothing)
{
    list_->SetItems({"a", "b"});
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
    events_.clear();
    list_->SetItems({"c", "d", "e"});
    EXPECT_EQ(list_->SelectedItemBytes(), std::nullopt);
    list_->SetItems({});
    EXPECT_TRUE(events_.isEmpty());
}

TEST_F(ListControlTest, DoubleClickComesAfterItsClick)
{
    list_->SetItems({"a", "b"});
    // The steps of a real double click, sent one by one: the second press arrives as the double
    // click event, so one click and one dblclick are expected, in that order.
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
    EXPECT_EQ(events_, (QStringList{"click b", "dblclick b"}));
}

TEST_F(ListControlTest, RowsAreThirteenPixelsAndHeightIsKept)
{
    std::vector<std::string> many;
    // The numbers run from 100 to 159, all three digits long, so text order is also number order.
    // Sixty rows of 13 pixels need 780, more than the list's height.
    for (int i = 0; i < 60; ++i)
        many.push_back("item " + std::to_string(100 + i));
    list_->SetItems(many);
    EXPECT_EQ(list_->visualItemRect(list_->item(0)).height(), 13)
        << "list font height " << list_->fontMetrics().height() << " px";
    // Row 1 starts right where row 0 ends: no spacing between rows and no margin above them.
    EXPECT_EQ(list_->visualItemRect(list_->item(1)).top(), 13);
    // 443 is not a whole number of rows; the control keeps it anyway.
    EXPECT_EQ(list_->height(), 443);
    // 34 rows take 442 pixels and one is left over. With no frame and no horizontal scroll bar the
    // viewport has the full height.
    EXPECT_EQ(list_->viewport()->height(), 443);
    EXPECT_EQ(list_->frameWidth(), 0);
}

struct FirstKeyCase {
    Qt::Key key;
    const char* selects;
};

std::ostream& operator<<(std::ostream& out, const FirstKeyCase& c)
{
    return out << QKeySequence(c.key).toString().toStdString() << " selects " << c.selects;
}

// Getting the focus from the keyboard makes no row chosen: the first key
// selects from before the first item.
TEST_F(ListControlTest, WithNothingSelectedTheFirstKeyStartsAtTheTop)
{
    // Down and Up both land on the first item, since there is no row to move from; End goes
    // straight to the last.
    const FirstKeyCase cases[] = {{Qt::Key_Down, "a"}, {Qt::Key_Up, "a"}, {Qt::Key_Home, "a"}, {Qt::Key_End, "c"}};
    for (const FirstKeyCase& c : cases) {
        SCOPED_TRACE(c);
        ASSERT_NO_FATAL_FAILURE(Show());
        list_->SetItems({"a", "b", "c"});
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        // On focus from the keyboard a Qt item view may make a row current by itself; that must
        // not count as a selection, or the first Down would land on "b".
        list_->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(list_->hasFocus());
        EXPECT_EQ(list_->SelectedItemBytes(), std::nullopt);
        QTest::keyClick(list_, c.key);
        EXPECT_EQ(events_, QStringList{QStringLiteral("click ") + c.selects});
        EXPECT_EQ(Selected(), QString::fromLatin1(c.selects));
    }
}

TEST_F(ListControlTest, SecondDownMovesOnAndANewListStartsAgain)
{
    list_->SetItems({"a", "b", "c"});
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    list_->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list_, Qt::Key_Down);
    QTest::keyClick(list_, Qt::Key_Down);
    EXPECT_EQ(events_, (QStringList{"click a", "click b"}));
    // Another category's programs while the list keeps the focus.
    list_->SetItems({"x", "y"});
    events_.clear();
    QTest::keyClick(list_, Qt::Key_Down);
    EXPECT_EQ(events_, QStringList{"click x"});
}

TEST_F(ListControlTest, EnterOnTheSelectedItemIsADoubleClick)
{
    list_->SetItems({"a", "b"});
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    list_->setFocus(Qt::TabFocusReason);
    // Nothing selected: nothing to open.
    QTest::keyClick(list_, Qt::Key_Return);
    EXPECT_TRUE(events_.isEmpty());
    QTest::keyClick(list_, Qt::Key_Down);
    QTest::keyClick(list_, Qt::Key_Down);
    QTest::keyClick(list_, Qt::Key_Return);
    // The keypad's Enter carries KeypadModifier by nature, so that modifier must not count as one
    // held down, unlike Ctrl below.
    QTest::keyClick(list_, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(events_, (QStringList{"click a", "click b", "dblclick b", "dblclick b"}));
    // With a modifier it is not the list's Enter.
    QTest::keyClick(list_, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(events_.size(), 4);
}

}  // namespace
