#include <QtTest>

#include <string>
#include <vector>

#include "platform/ListControl.h"
#include "platform/ListOrder.h"
#include "platform/ShellFont.h"

using platform::ListControl;
using Names = std::vector<std::string>;
Q_DECLARE_METATYPE(Names)

class ListControlTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    ListControl* list_ = nullptr;
    QStringList events_;

    QPoint RowCentre(int row) const { return list_->visualItemRect(list_->item(row)).center(); }
    QString Selected() const
    {
        const auto bytes = list_->SelectedItemBytes();
        return bytes ? QString::fromStdString(*bytes) : QStringLiteral("<none>");
    }

private slots:
    void init()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(400, 500);
        window_->setFont(platform::ShellFont());
        list_ = new ListControl(window_.get());
        list_->setGeometry(10, 10, 318, 443);
        events_.clear();
        list_->SetOnClick([this] { events_ << "click " + Selected(); });
        list_->SetOnDblClick([this] { events_ << "dblclick " + Selected(); });
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() { window_.reset(); }

    void keepsItemsSortedWhateverTheOrderAdded_data()
    {
        QTest::addColumn<Names>("added");
        QTest::addColumn<Names>("shown");
        QTest::newRow("case ignored") << Names{"B", "a", "C"} << Names{"a", "B", "C"};
        QTest::newRow("duplicates kept") << Names{"b", "a", "b", "a"} << Names{"a", "a", "b", "b"};
        QTest::newRow("equal but for case: bytes decide") << Names{"a", "A"} << Names{"A", "a"};
        QTest::newRow("same, added the other way") << Names{"A", "a"} << Names{"A", "a"};
        QTest::newRow("prefix first") << Names{"abc", "ab", "Abd"} << Names{"ab", "abc", "Abd"};
        QTest::newRow("digits before letters") << Names{"b", "2", "A", "10"} << Names{"10", "2", "A", "b"};
        // Windows-1251: \xC1 Б, \xE0 а, \xC2 В, \xE5 е, \xB8 ё, \xE6 ж, \xA8 Ё.
        QTest::newRow("cyrillic ignoring case") << Names{"\xC1", "\xE0", "\xC2"} << Names{"\xE0", "\xC1", "\xC2"};
        QTest::newRow("yo after ye") << Names{"\xE6", "\xB8", "\xE5", "\xA8"}
                                     << Names{"\xE5", "\xA8", "\xB8", "\xE6"};
        QTest::newRow("latin before cyrillic") << Names{"\xE0", "z"} << Names{"z", "\xE0"};
    }

    void keepsItemsSortedWhateverTheOrderAdded()
    {
        QFETCH(Names, added);
        QFETCH(Names, shown);
        list_->SetItems(added);
        QCOMPARE(list_->ItemBytes(), shown);

        list_->clear();
        for (const std::string& name : added)
            list_->AddItem(name);
        QCOMPARE(list_->ItemBytes(), shown);
    }

    void showsTheTextAsUnicodeAndKeepsTheBytes()
    {
        list_->SetItems({"\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0"});  // "Программа"
        QCOMPARE(list_->item(0)->text(), QStringLiteral("Программа"));
        list_->setCurrentRow(0);
        QCOMPARE(list_->SelectedItemBytes().value(), std::string("\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0"));
    }

    void clickOnAnItemSelectsAndReports()
    {
        list_->SetItems({"B", "a", "C"});
        QCOMPARE(list_->SelectedItemBytes(), std::nullopt);
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
        QCOMPARE(events_, QStringList{"click B"});
        // Clicking the selected item again is another selection.
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
        QCOMPARE(events_, (QStringList{"click B", "click B"}));
        // Ctrl+click keeps the single selection.
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(1));
        QCOMPARE(Selected(), QStringLiteral("B"));
    }

    void clickBelowTheItemsReportsNothing()
    {
        list_->SetItems({"a"});
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(20, 300));
        QVERIFY(events_.isEmpty());
        QTest::mouseClick(list_->viewport(), Qt::RightButton, {}, RowCentre(0));
        QVERIFY(events_.isEmpty());
    }

    void keyboardSelectionReports()
    {
        list_->SetItems({"a", "b", "c"});
        list_->setFocus();
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(0));
        events_.clear();
        QTest::keyClick(list_, Qt::Key_Down);
        QTest::keyClick(list_, Qt::Key_End);
        QCOMPARE(events_, (QStringList{"click b", "click c"}));
        // A key that moves nothing reports nothing.
        QTest::keyClick(list_, Qt::Key_Down);
        QCOMPARE(events_.size(), 2);
    }

    void programChangesReportNothing()
    {
        list_->SetItems({"a", "b"});
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
        events_.clear();
        list_->SetItems({"c", "d", "e"});
        QCOMPARE(list_->SelectedItemBytes(), std::nullopt);
        list_->AddItem("b");
        list_->SetItems({});
        QVERIFY(events_.isEmpty());
    }

    void doubleClickComesAfterItsClick()
    {
        list_->SetItems({"a", "b"});
        QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
        QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
        QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
        QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, RowCentre(1));
        QCOMPARE(events_, (QStringList{"click b", "dblclick b"}));
    }

    void rowsAreThirteenPixelsAndHeightIsKept()
    {
        std::vector<std::string> many;
        for (int i = 0; i < 60; ++i)
            many.push_back("item " + std::to_string(100 + i));
        list_->SetItems(many);
        qInfo("list font height %d px", list_->fontMetrics().height());
        QCOMPARE(list_->visualItemRect(list_->item(0)).height(), 13);
        QCOMPARE(list_->visualItemRect(list_->item(1)).top(), 13);
        // 443 is not a whole number of rows; the control keeps it anyway.
        QCOMPARE(list_->height(), 443);
        QCOMPARE(list_->viewport()->height(), 443);
        QCOMPARE(list_->frameWidth(), 0);
    }
};

QTEST_MAIN(ListControlTest)
#include "ListControlTest.moc"
