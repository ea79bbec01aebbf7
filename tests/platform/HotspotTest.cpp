#include <QtTest>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QPainter>

#include "platform/PictureHotspot.h"

using platform::PictureHotspot;

namespace {

// Runs what a timer would do when it runs out, without waiting for it.
void Fire(QTimer& timer)
{
    timer.stop();
    QVERIFY(QMetaObject::invokeMethod(&timer, "timeout"));
}

QPixmap Solid(QSize size, QColor colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

}  // namespace

class HotspotTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    PictureHotspot* spot_ = nullptr;
    int clicks_ = 0;

private slots:
    void init()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(300, 200);
        window_->setAutoFillBackground(true);
        QPalette colours = window_->palette();
        colours.setColor(QPalette::Window, Qt::green);
        window_->setPalette(colours);
        spot_ = new PictureHotspot(window_.get());
        spot_->setGeometry(50, 50, 64, 40);
        spot_->SetHint(QStringLiteral("Выход"));
        clicks_ = 0;
        spot_->SetOnClick([this] { ++clicks_; });
        window_->move(100, 100);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QCursor::setPos(10, 10);  // away from the hotspot
    }

    void cleanup() { window_.reset(); }

    void withoutPictureDrawsNothing()
    {
        const QImage image = window_->grab(spot_->geometry()).toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(image.pixelColor(63, 39), QColor(Qt::green));
    }

    void drawsPictureUnscaledAndTakesItsSize()
    {
        QPixmap picture = Solid({20, 10}, Qt::red);
        {
            QPainter painter(&picture);
            painter.fillRect(0, 0, 1, 1, Qt::blue);
        }
        spot_->SetPicture(picture);
        QCOMPARE(spot_->size(), QSize(20, 10));
        const QImage image = spot_->grab().toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(1, 0), QColor(Qt::red));
        QCOMPARE(image.pixelColor(19, 9), QColor(Qt::red));
        // A null picture keeps the size.
        spot_->SetPicture(QPixmap());
        QCOMPARE(spot_->size(), QSize(20, 10));
    }

    void clickIsPressAndReleaseInside()
    {
        QTest::mouseClick(spot_, Qt::LeftButton);
        QCOMPARE(clicks_, 1);
        QTest::mousePress(spot_, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(spot_, Qt::LeftButton, {}, QPoint(100, 5));  // released outside
        QCOMPARE(clicks_, 1);
        QTest::mouseClick(spot_, Qt::RightButton);
        QCOMPARE(clicks_, 1);
    }

    void doubleClickClicksOnce()
    {
        QTest::mousePress(spot_, Qt::LeftButton);
        QTest::mouseRelease(spot_, Qt::LeftButton);
        QTest::mouseDClick(spot_, Qt::LeftButton);
        QTest::mouseRelease(spot_, Qt::LeftButton);
        QCOMPARE(clicks_, 1);
    }

    void hintShowsAfterPauseAndHidesLater()
    {
        QTest::mouseMove(spot_, QPoint(10, 10));
        // The pointer's entry arrives from the X server.
        QTRY_VERIFY(spot_->HintPause().isActive());
        QCOMPARE(spot_->HintPause().interval(), 500);
        QVERIFY(!spot_->ShownHint());

        Fire(spot_->HintPause());
        const auto* label = qobject_cast<const QLabel*>(spot_->ShownHint());
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Выход"));
        QVERIFY(label->geometry().top() > spot_->mapToGlobal(QPoint(10, 10)).y());
        QVERIFY(spot_->HintHidePause().isActive());
        QCOMPARE(spot_->HintHidePause().interval(), 2500);

        Fire(spot_->HintHidePause());
        QVERIFY(!spot_->ShownHint());
        // Resting on it does not bring it back.
        QVERIFY(!spot_->HintPause().isActive());
    }

    void pressOrLeavingCancelsTheHint()
    {
        QTest::mouseMove(spot_, QPoint(10, 10));
        QTRY_VERIFY(spot_->HintPause().isActive());
        Fire(spot_->HintPause());
        QVERIFY(spot_->ShownHint());
        QTest::mouseClick(spot_, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!spot_->ShownHint());
        QVERIFY(!spot_->HintHidePause().isActive());

        QTest::mouseMove(window_.get(), QPoint(5, 5));
        QTest::mouseMove(spot_, QPoint(10, 10));
        QTRY_VERIFY(spot_->HintPause().isActive());
        QTest::mouseMove(window_.get(), QPoint(5, 5));  // left before the pause ended
        QTRY_VERIFY(!spot_->HintPause().isActive());
        QVERIFY(!spot_->ShownHint());
    }

    void withoutHintShowsNone()
    {
        spot_->SetHint(QString());
        QTest::mouseMove(spot_, QPoint(10, 10));
        QTRY_VERIFY(spot_->underMouse());
        QVERIFY(!spot_->HintPause().isActive());
        Fire(spot_->HintPause());  // even a stray timeout shows nothing
        QVERIFY(!spot_->ShownHint());
    }

    void assistiveToolsSeeAButtonNamedByItsHint()
    {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(spot_);
        QVERIFY(access);
        QCOMPARE(access->role(), QAccessible::Button);
        QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Выход"));
        QAccessibleActionInterface* actions = access->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks_, 1);
    }

    void accessibleNameOverridesTheHint()
    {
        spot_->SetHint(QString());
        spot_->setAccessibleName(QStringLiteral("https://www.example.com/"));
        QCOMPARE(QAccessible::queryAccessibleInterface(spot_)->text(QAccessible::Name),
                 QStringLiteral("https://www.example.com/"));
    }

    void pictureWithoutClickIsAGraphic()
    {
        auto* title = new PictureHotspot(window_.get());
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(title);
        QCOMPARE(access->role(), QAccessible::Graphic);
        QVERIFY(access->actionInterface()->actionNames().isEmpty());
    }
};

QTEST_MAIN(HotspotTest)
#include "HotspotTest.moc"
