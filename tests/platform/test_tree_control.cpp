/*
 * Drives a real TreeControl in a shown window with simulated mouse, keyboard and focus input, then
 * checks which node is selected, which branches are open and what is painted. A callback installed
 * before each test logs every reported change together with the node still selected at that
 * moment, so one string proves both the report and its order relative to the move. Tests reach
 * nodes by position in a fixed three-root tree, so its shape and order are part of what they
 * expect. The painting tests grab the viewport and compare pixels with palette colours.
 */
#include <QtTest>
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

#include "platform/ShellFont.h"
#include "platform/TreeControl.h"

using platform::TreeControl;

namespace {

// A small tree shaped like the real one: roots with groups and categories.
std::vector<TreeControl::Node> Nodes()
{
    // Tests index into this layout, so reordering it breaks them. The trailing space in "Games "
    // is deliberate: it must survive in the node's bytes. The escaped name is Windows-1251, one
    // byte per letter, and is not valid UTF-8.
    return {
        {"EPOC", {{"Games ", {{"Arcade", {}}, {"Puzzle", {}}}}, {"Utilities", {}}}},
        {"SIBO/Series3", {{"Games", {}}, {"\xD0\xE0\xE7\xED\xEE\xE5", {}}}},  // "Разное"
        {"SIBO/Siena", {{"Old Soft", {}}}},
    };
}

// Styles shade the selection slightly.
bool Near(const QColor& a, const QColor& b)
{
    // Sums the differences of the three channels, so the limit is shared between them: 8 + 8 + 7 =
    // 23 matches, while 8 + 8 + 8 = 24 does not.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
}

}  // namespace

// Qt Test calls each private slot as a test on this one object, with init() before and cleanup()
// after each, so members outlive a single test and must be reset there.
class TreeControlTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    // Not owned: window_ is its parent and deletes it, so the pointer is valid only between init()
    // and cleanup().
    TreeControl* tree_ = nullptr;
    QStringList events_;

    QTreeWidgetItem* Root(int i) const { return tree_->topLevelItem(i); }
    // The result is in viewport coordinates, which is why mouse events are sent to the viewport. A
    // node under a collapsed parent has no valid rectangle, so its ancestors must be expanded
    // first.
    QPoint Centre(QTreeWidgetItem* item) const { return tree_->visualItemRect(item).center(); }
    QString Selected() const
    {
        const auto bytes = tree_->SelectedNodeBytes();
        return bytes ? QString::fromStdString(*bytes) : QStringLiteral("<none>");
    }
    void Click(QTreeWidgetItem* item) { QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, Centre(item)); }

private slots:
    void init()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(300, 500);
        window_->setFont(platform::ShellFont());
        tree_ = new TreeControl(window_.get());
        tree_->setGeometry(10, 10, 240, 443);
        tree_->AddNodes(Nodes());
        // Drops entries left by the previous test, since the list belongs to the shared test
        // object.
        events_.clear();
        // Records what the handler sees: the new node and the still-selected one.
        tree_->SetOnChanging([this](const std::string& text) {
            events_ << QString::fromStdString(text) + " (selected " + Selected() + ")";
        });
        window_->show();
        // Mouse positions and grabs depend on a laid-out window. A failure here makes Qt Test skip
        // the test function.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() { window_.reset(); }

    void startsCollapsedUnselectedAndPlain()
    {
        QCOMPARE(tree_->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!Root(i)->isExpanded());
        QCOMPARE(tree_->SelectedNodeBytes(), std::nullopt);
        QVERIFY(!tree_->rootIsDecorated());
        QCOMPARE(tree_->indentation(), 19);
        QVERIFY(tree_->isHeaderHidden());
        QCOMPARE(tree_->frameWidth(), 0);
        QCOMPARE(tree_->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(tree_->dragDropMode(), QAbstractItemView::NoDragDrop);
        QVERIFY(!tree_->isSortingEnabled());
        // Kept in the given order, not sorted: "Games " before "Utilities" but
        // also "SIBO/Series3" children as given.
        QCOMPARE(TreeControl::NodeBytes(Root(1)->child(0)), std::string("Games"));
    }

    void showsTextAsUnicodeWithTooltipAndKeepsBytes()
    {
        QTreeWidgetItem* other = Root(1)->child(1);
        QCOMPARE(other->text(0), QStringLiteral("Разное"));
        QCOMPARE(other->toolTip(0), QStringLiteral("Разное"));
        // The label is converted for display, but lookups by name get the original six bytes, not
        // the UTF-8 form of the label.
        QCOMPARE(TreeControl::NodeBytes(other), std::string("\xD0\xE0\xE7\xED\xEE\xE5"));
        QCOMPARE(TreeControl::NodeBytes(Root(0)->child(0)), std::string("Games "));
    }

    void mouseSelectionReportsBeforeMoving()
    {
        Click(Root(0));
        // Comparing the whole list also proves that expanding the node adds no second report.
        QCOMPARE(events_, QStringList{"EPOC (selected <none>)"});
        QCOMPARE(Selected(), QStringLiteral("EPOC"));
        Click(Root(0)->child(1));
        QCOMPARE(events_.last(), QStringLiteral("Utilities (selected EPOC)"));
        QCOMPARE(Selected(), QStringLiteral("Utilities"));
        // The selected node again: no move, no report.
        Click(Root(0)->child(1));
        QCOMPARE(events_.size(), 2);
    }

    void keyboardSelectionReportsBeforeMoving()
    {
        Click(Root(0));  // EPOC, which expands
        tree_->setFocus();
        events_.clear();
        QTest::keyClick(tree_, Qt::Key_Down);
        // Two spaces are right here: one ends the name "Games ", the other comes from the "
        // (selected " separator.
        QCOMPARE(events_, QStringList{"Games  (selected EPOC)"});
        QVERIFY(Root(0)->child(0)->isExpanded());
        QTest::keyClick(tree_, Qt::Key_Left);  // collapses "Games ", stays on it
        QCOMPARE(events_.size(), 1);
        QTest::keyClick(tree_, Qt::Key_Left);  // to the parent
        QCOMPARE(events_.last(), QStringLiteral("EPOC (selected Games )"));
        QCOMPARE(Selected(), QStringLiteral("EPOC"));
    }

    void leftOnASelectedCategoryGoesStraightToItsParent()
    {
        // A category has no children: selecting it expands nothing, so one
        // Left key is enough to climb, by mouse or keyboard alike.
        Click(Root(0));
        Click(Root(0)->child(1));  // Utilities, a leaf
        QVERIFY(!Root(0)->child(1)->isExpanded());
        tree_->setFocus();
        QTest::keyClick(tree_, Qt::Key_Left);
        QCOMPARE(Selected(), QStringLiteral("EPOC"));

        Click(Root(0)->child(0));  // Games  expands
        QTest::keyClick(tree_, Qt::Key_Down);  // Arcade, reached by keyboard
        QCOMPARE(Selected(), QStringLiteral("Arcade"));
        QVERIFY(!Root(0)->child(0)->child(0)->isExpanded());
        QTest::keyClick(tree_, Qt::Key_Left);
        QCOMPARE(Selected(), QStringLiteral("Games "));
    }

    void tabbingIntoAnUnselectedTreeSelectsTheFirstNode()
    {
        // As the system tree control does; a click gives the focus only.
        QLineEdit other(window_.get());
        other.show();
        other.setFocus();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        tree_->setFocus(Qt::MouseFocusReason);
        QVERIFY(events_.isEmpty());
        // Focus has to leave the tree first, because setFocus() on a widget that already has it
        // would send no new focus event.
        other.setFocus();
        tree_->setFocus(Qt::TabFocusReason);
        QCOMPARE(events_, QStringList{"EPOC (selected <none>)"});
        QCOMPARE(Selected(), QStringLiteral("EPOC"));
        QVERIFY(Root(0)->isExpanded());
    }

    void selectingASecondRootCollapsesTheFirst()
    {
        Click(Root(0));
        QVERIFY(Root(0)->isExpanded());
        Click(Root(1));
        QVERIFY(!Root(0)->isExpanded());
        QVERIFY(Root(1)->isExpanded());
        QCOMPARE(events_.last(), QStringLiteral("SIBO/Series3 (selected EPOC)"));
    }

    void autoExpandKeepsSharedAncestorsOpen()
    {
        Click(Root(0));
        Click(Root(0)->child(0));     // Games  expands
        Click(Root(0)->child(0)->child(0));  // Arcade
        QVERIFY(Root(0)->child(0)->isExpanded());
        Click(Root(0)->child(1));     // Utilities: the Games  branch closes, EPOC stays
        QVERIFY(!Root(0)->child(0)->isExpanded());
        QVERIFY(Root(0)->isExpanded());
        QCOMPARE(Selected(), QStringLiteral("Utilities"));
    }

    void clickBelowACollapsingBranchSelectsTheClickedNode()
    {
        // Collapsing EPOC moves SIBO/Siena up; the click must still pick it.
        Click(Root(0));
        // The click point is taken while EPOC is still open, when SIBO/Siena is the fifth visible
        // row. Once EPOC's two children are hidden it is the third, so looking up the point again
        // after the collapse would hit the wrong place.
        Click(Root(2));
        QCOMPARE(Selected(), QStringLiteral("SIBO/Siena"));
        QCOMPARE(events_.last(), QStringLiteral("SIBO/Siena (selected EPOC)"));
    }

    void draggingOverNodesSelectsNothing()
    {
        Click(Root(0));
        // The press itself selects Utilities; moving to SIBO/Series3 and releasing there must not
        // carry the selection along.
        QTest::mousePress(tree_->viewport(), Qt::LeftButton, {}, Centre(Root(0)->child(1)));
        QTest::mouseMove(tree_->viewport(), Centre(Root(1)));
        QTest::mouseRelease(tree_->viewport(), Qt::LeftButton, {}, Centre(Root(1)));
        QCOMPARE(Selected(), QStringLiteral("Utilities"));
    }

    void collapsingTheSelectedBranchSelectsItsNode()
    {
        Click(Root(0));
        Click(Root(0)->child(1));
        events_.clear();
        // Collapsing from code, not by a click, must still move the selection off the hidden
        // child, and report it while Utilities is selected.
        tree_->collapseItem(Root(0));
        QCOMPARE(events_, QStringList{"EPOC (selected Utilities)"});
        QCOMPARE(Selected(), QStringLiteral("EPOC"));
        QVERIFY(!Root(0)->isExpanded());
    }

    void hoveredSelectedNodeStaysReadable()
    {
        // Hot tracking draws the node under the mouse in the link colour, but
        // not on the selection, where link blue would vanish into it: the
        // selected node keeps its light text.
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        Click(Root(0));
        tree_->setFocus();
        const QColor link = tree_->palette().color(QPalette::Link);
        // Taken from the Active group because the window is active and the tree focused when the
        // row is grabbed.
        const int highlightLightness = tree_->palette().color(QPalette::Active, QPalette::Highlight).lightness();
        // Renders just the item's row and counts the pixels the predicate accepts; each true adds
        // 1.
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
        // Retries because the hover repaint may come only after events are processed.
        QTRY_VERIFY(count(Root(0)->child(0), nearLink) > 0);
        // ...the selected one keeps light text on the selection.
        QTest::mouseMove(tree_->viewport(), Centre(Root(0)));
        // Zero link pixels on the node just left shows that the hover has moved on, so the next
        // check looks at the selected row in its hovered state.
        QTRY_COMPARE(count(Root(0)->child(0), nearLink), 0);
        QVERIFY(count(Root(0), lighterThanSelection) > 10);
    }

    void selectionIsNotDrawnWithoutTheFocus()
    {
        QLineEdit other(window_.get());
        // Starts at x = 260, clear of the tree, which covers 10 to 249, so the editor can't take
        // the click meant for the row.
        other.setGeometry(260, 10, 30, 20);
        other.show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        Click(Root(0));
        const QColor highlight = tree_->palette().color(QPalette::Active, QPalette::Highlight);
        const QRect row = tree_->visualItemRect(Root(0));
        auto rowHasHighlight = [&] {
            const QImage image = tree_->viewport()->grab(row).toImage();
            // Scans one line through the middle of the row; a single pixel near the highlight
            // colour is enough.
            for (int x = 0; x < image.width(); ++x)
                if (Near(image.pixelColor(x, image.height() / 2), highlight))
                    return true;
            return false;
        };
        tree_->setFocus();
        QVERIFY(tree_->hasFocus());
        QVERIFY(rowHasHighlight());
        // Moves focus within the same active window, so the lost highlight is due to focus and not
        // to window deactivation.
        other.setFocus();
        QVERIFY(!tree_->hasFocus());
        QVERIFY(!rowHasHighlight());
    }
};

// Supplies main() with a GUI application. The moc include after it is needed because a Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TreeControlTest)
#include "test_tree_control.moc"
