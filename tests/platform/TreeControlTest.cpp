// The category tree: its look, selection by mouse and keys, and the report
// that comes before the selection moves.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include "platform/ShellFont.h"
#include "platform/TreeControl.h"
#include "support/QtPrinters.h"
#include "support/WaitUntil.h"

using platform::TreeControl;
using test_support::WaitUntil;

namespace {

// A small tree shaped like the real one: roots with groups and categories.
std::vector<TreeControl::Node> Nodes()
{
    return {
        {"EPOC", {{"Games ", {{"Arcade", {}}, {"Puzzle", {}}}}, {"Utilities", {}}}},
        {"SIBO/Series3", {{"Games", {}}, {"\xD0\xE0\xE7\xED\xEE\xE5", {}}}},  // "Разное"
        {"SIBO/Siena", {{"Old Soft", {}}}},
    };
}

// Styles shade the selection slightly.
bool Near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
}

class TreeControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(300, 500);
        window_->setFont(platform::ShellFont());
        tree_ = new TreeControl(window_.get());
        tree_->setGeometry(10, 10, 240, 443);
        tree_->AddNodes(Nodes());
        // Records what the handler sees: the new node and the still-selected one.
        tree_->SetOnChanging([this](const std::string& text) {
            events_ << QString::fromStdString(text) + " (selected " + Selected() + ")";
        });
        // Shown as without a window manager, which would give the new window
        // the keyboard and with it the tree, its one widget that takes it.
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    std::unique_ptr<QWidget> window_;
    TreeControl* tree_ = nullptr;
    QStringList events_;

    QTreeWidgetItem* Root(int i) const { return tree_->topLevelItem(i); }
    QPoint Centre(QTreeWidgetItem* item) const { return tree_->visualItemRect(item).center(); }
    QString Selected() const
    {
        const auto bytes = tree_->SelectedNodeBytes();
        return bytes ? QString::fromStdString(*bytes) : QStringLiteral("<none>");
    }
    void Click(QTreeWidgetItem* item) { QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, Centre(item)); }
};

TEST_F(TreeControlTest, StartsCollapsedUnselectedAndPlain)
{
    EXPECT_EQ(tree_->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Root(i)->isExpanded());
    EXPECT_EQ(tree_->SelectedNodeBytes(), std::nullopt);
    EXPECT_FALSE(tree_->rootIsDecorated());
    EXPECT_EQ(tree_->indentation(), 19);
    EXPECT_TRUE(tree_->isHeaderHidden());
    EXPECT_EQ(tree_->frameWidth(), 0);
    EXPECT_EQ(tree_->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(tree_->dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_FALSE(tree_->isSortingEnabled());
    // Kept in the given order, not sorted: "Games " before "Utilities" but
    // also "SIBO/Series3" children as given.
    EXPECT_EQ(TreeControl::NodeBytes(Root(1)->child(0)), std::string("Games"));
}

TEST_F(TreeControlTest, ShowsTextAsUnicodeWithTooltipAndKeepsBytes)
{
    QTreeWidgetItem* other = Root(1)->child(1);
    EXPECT_EQ(other->text(0), QStringLiteral("Разное"));
    EXPECT_EQ(other->toolTip(0), QStringLiteral("Разное"));
    EXPECT_EQ(TreeControl::NodeBytes(other), std::string("\xD0\xE0\xE7\xED\xEE\xE5"));
    EXPECT_EQ(TreeControl::NodeBytes(Root(0)->child(0)), std::string("Games "));
}

TEST_F(TreeControlTest, MouseSelectionReportsBeforeMoving)
{
    Click(Root(0));
    EXPECT_EQ(events_, QStringList{"EPOC (selected <none>)"});
    EXPECT_EQ(Selected(), QStringLiteral("EPOC"));
    Click(Root(0)->child(1));
    EXPECT_EQ(events_.last(), QStringLiteral("Utilities (selected EPOC)"));
    EXPECT_EQ(Selected(), QStringLiteral("Utilities"));
    // The selected node again: no move, no report.
    Click(Root(0)->child(1));
    EXPECT_EQ(events_.size(), 2);
}

// What a screen reader does: a row's action through the accessibility
// interface (the accessibility bus calls the same), which selects it; the
// tree moves there as on a click, and opens a branch it arrives on.
TEST_F(TreeControlTest, ASelectionThroughAccessibilityIsAMove)
{
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(tree_);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->tableInterface(), nullptr);
    const auto choose = [&](int row) {
        QAccessibleInterface* cell = view->tableInterface()->cellAt(row, 0);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->actionInterface(), nullptr);
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    ASSERT_NO_FATAL_FAILURE(choose(0));
    EXPECT_EQ(events_, QStringList{"EPOC (selected <none>)"});
    EXPECT_EQ(Selected(), QStringLiteral("EPOC"));
    EXPECT_TRUE(Root(0)->isExpanded());
    ASSERT_NO_FATAL_FAILURE(choose(1));  // "Games ", shown under EPOC now
    // Qt clears the old selection before it selects the new node.
    EXPECT_EQ(events_.last(), QStringLiteral("Games  (selected <none>)"));
    EXPECT_EQ(events_.size(), 2);
    EXPECT_EQ(tree_->currentItem(), Root(0)->child(0));
    EXPECT_TRUE(Root(0)->child(0)->isExpanded());
}

TEST_F(TreeControlTest, KeyboardSelectionReportsBeforeMoving)
{
    Click(Root(0));  // EPOC, which expands
    tree_->setFocus();
    events_.clear();
    QTest::keyClick(tree_, Qt::Key_Down);
    EXPECT_EQ(events_, QStringList{"Games  (selected EPOC)"});
    EXPECT_TRUE(Root(0)->child(0)->isExpanded());
    QTest::keyClick(tree_, Qt::Key_Left);  // collapses "Games ", stays on it
    EXPECT_EQ(events_.size(), 1);
    QTest::keyClick(tree_, Qt::Key_Left);  // to the parent
    EXPECT_EQ(events_.last(), QStringLiteral("EPOC (selected Games )"));
    EXPECT_EQ(Selected(), QStringLiteral("EPOC"));
}

TEST_F(TreeControlTest, LeftOnASelectedCategoryGoesStraightToItsParent)
{
    // A category has no children: selecting it expands nothing, so one
    // Left key is enough to climb, by mouse or keyboard alike.
    Click(Root(0));
    Click(Root(0)->child(1));  // Utilities, a leaf
    EXPECT_FALSE(Root(0)->child(1)->isExpanded());
    tree_->setFocus();
    QTest::keyClick(tree_, Qt::Key_Left);
    EXPECT_EQ(Selected(), QStringLiteral("EPOC"));

    Click(Root(0)->child(0));              // Games  expands
    QTest::keyClick(tree_, Qt::Key_Down);  // Arcade, reached by keyboard
    EXPECT_EQ(Selected(), QStringLiteral("Arcade"));
    EXPECT_FALSE(Root(0)->child(0)->child(0)->isExpanded());
    QTest::keyClick(tree_, Qt::Key_Left);
    EXPECT_EQ(Selected(), QStringLiteral("Games "));
}

TEST_F(TreeControlTest, TabbingIntoAnUnselectedTreeSelectsTheFirstNode)
{
    // As the system tree control does; a click gives the focus only.
    QLineEdit other(window_.get());
    other.show();
    other.setFocus();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    tree_->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(events_.isEmpty());
    other.setFocus();
    tree_->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(events_, QStringList{"EPOC (selected <none>)"});
    EXPECT_EQ(Selected(), QStringLiteral("EPOC"));
    EXPECT_TRUE(Root(0)->isExpanded());
}

TEST_F(TreeControlTest, SelectingASecondRootCollapsesTheFirst)
{
    Click(Root(0));
    EXPECT_TRUE(Root(0)->isExpanded());
    Click(Root(1));
    EXPECT_FALSE(Root(0)->isExpanded());
    EXPECT_TRUE(Root(1)->isExpanded());
    EXPECT_EQ(events_.last(), QStringLiteral("SIBO/Series3 (selected EPOC)"));
}

TEST_F(TreeControlTest, AutoExpandKeepsSharedAncestorsOpen)
{
    Click(Root(0));
    Click(Root(0)->child(0));            // Games  expands
    Click(Root(0)->child(0)->child(0));  // Arcade
    EXPECT_TRUE(Root(0)->child(0)->isExpanded());
    Click(Root(0)->child(1));  // Utilities: the Games  branch closes, EPOC stays
    EXPECT_FALSE(Root(0)->child(0)->isExpanded());
    EXPECT_TRUE(Root(0)->isExpanded());
    EXPECT_EQ(Selected(), QStringLiteral("Utilities"));
}

TEST_F(TreeControlTest, ClickBelowACollapsingBranchSelectsTheClickedNode)
{
    // Collapsing EPOC moves SIBO/Siena up; the click must still pick it.
    Click(Root(0));
    Click(Root(2));
    EXPECT_EQ(Selected(), QStringLiteral("SIBO/Siena"));
    EXPECT_EQ(events_.last(), QStringLiteral("SIBO/Siena (selected EPOC)"));
}

TEST_F(TreeControlTest, DraggingOverNodesSelectsNothing)
{
    Click(Root(0));
    QTest::mousePress(tree_->viewport(), Qt::LeftButton, {}, Centre(Root(0)->child(1)));
    QTest::mouseMove(tree_->viewport(), Centre(Root(1)));
    QTest::mouseRelease(tree_->viewport(), Qt::LeftButton, {}, Centre(Root(1)));
    EXPECT_EQ(Selected(), QStringLiteral("Utilities"));
}

TEST_F(TreeControlTest, CollapsingTheSelectedBranchSelectsItsNode)
{
    Click(Root(0));
    Click(Root(0)->child(1));
    events_.clear();
    tree_->collapseItem(Root(0));
    EXPECT_EQ(events_, QStringList{"EPOC (selected Utilities)"});
    EXPECT_EQ(Selected(), QStringLiteral("EPOC"));
    EXPECT_FALSE(Root(0)->isExpanded());
}

TEST_F(TreeControlTest, HoveredSelectedNodeStaysReadable)
{
    // Hot tracking draws the node under the mouse in the link colour, but
    // not on the selection, where link blue would vanish into it: the
    // selected node keeps its light text.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    Click(Root(0));
    tree_->setFocus();
    const QColor link = tree_->palette().color(QPalette::Link);
    const int highlightLightness = tree_->palette().color(QPalette::Active, QPalette::Highlight).lightness();
    auto count = [&](QTreeWidgetItem* item, const std::function<bool(const QColor&)>& wanted) {
        const QImage image = tree_->viewport()->grab(tree_->visualItemRect(item)).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += wanted(image.pixelColor(x, y));
        return n;
    };
    auto nearLink = [&](const QColor& c) { return Near(c, link); };
    auto lighterThanSelection = [&](const QColor& c) { return c.lightness() > highlightLightness + 60; };

    // An unselected node under the mouse takes the link colour...
    QTest::mouseMove(tree_->viewport(), Centre(Root(0)->child(0)));
    EXPECT_TRUE(WaitUntil([&] { return count(Root(0)->child(0), nearLink) > 0; }));
    // ...the selected one keeps light text on the selection.
    QTest::mouseMove(tree_->viewport(), Centre(Root(0)));
    EXPECT_TRUE(WaitUntil([&] { return count(Root(0)->child(0), nearLink) == 0; }));
    EXPECT_GT(count(Root(0), lighterThanSelection), 10);
}

TEST_F(TreeControlTest, SelectionIsNotDrawnWithoutTheFocus)
{
    QLineEdit other(window_.get());
    other.setGeometry(260, 10, 30, 20);
    other.show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    Click(Root(0));
    const QColor highlight = tree_->palette().color(QPalette::Active, QPalette::Highlight);
    const QRect row = tree_->visualItemRect(Root(0));
    auto rowHasHighlight = [&] {
        const QImage image = tree_->viewport()->grab(row).toImage();
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixelColor(x, image.height() / 2), highlight))
                return true;
        return false;
    };
    tree_->setFocus();
    EXPECT_TRUE(tree_->hasFocus());
    EXPECT_TRUE(rowHasHighlight());
    other.setFocus();
    EXPECT_FALSE(tree_->hasFocus());
    EXPECT_FALSE(rowHasHighlight());
}

}  // namespace
