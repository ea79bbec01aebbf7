#include <QtTest>
#include <QPainter>

#include <fstream>
#include <iterator>

#include "platform/PictureHotspot.h"
#include "platform/SkinForm.h"

using platform::PictureHotspot;
using platform::SkinForm;

namespace {

QByteArray ShippedRegion()
{
    std::ifstream file(SAMPLE_DISC_DIR "/../assets/skin.rgn", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return QByteArray::fromStdString(bytes);
}

const QPoint kWindowPlace(200, 150);
const QPoint kPress(400, 300);  // on the bare skin

}  // namespace

class SkinFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window_;
    SkinForm* skin_ = nullptr;
    PictureHotspot* spot_ = nullptr;
    int clicks_ = 0;

    void Press(QPoint at = kPress) { QTest::mousePress(skin_, Qt::LeftButton, {}, at); }
    void MoveBy(QPoint offset)
    {
        const QPoint at = kPress + offset;
        QMouseEvent move(QEvent::MouseMove, at, skin_->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(skin_, &move);
    }
    void ReleaseBy(QPoint offset) { QTest::mouseRelease(skin_, Qt::LeftButton, {}, kPress + offset); }

private slots:
    void init()
    {
        window_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window_->setFixedSize(800, 600);
        skin_ = new SkinForm(window_.get());
        skin_->setGeometry(0, 0, 800, 600);
        spot_ = new PictureHotspot(window_.get());
        spot_->setGeometry(24, 160, 65, 65);
        clicks_ = 0;
        spot_->SetOnClick([this] { ++clicks_; });
        window_->move(kWindowPlace);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QCOMPARE(window_->pos(), kWindowPlace);
    }

    void cleanup() { window_.reset(); }

    void paintsThePictureUnscaled()
    {
        QPixmap picture(100, 50);
        picture.fill(Qt::red);
        QPainter(&picture).fillRect(99, 49, 1, 1, Qt::blue);
        skin_->SetPicture(picture);
        const QImage image = skin_->grab(QRect(0, 0, 200, 100)).toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(image.pixelColor(99, 49), QColor(Qt::blue));
        QVERIFY(image.pixelColor(150, 75) != QColor(Qt::red));
    }

    void storedRegionShapesTheWindow()
    {
        skin_->SetRegionData(ShippedRegion());
        const QRegion mask = window_->mask();
        QVERIFY(!mask.contains(QPoint(0, 599)));
        QVERIFY(mask.contains(QPoint(1, 599)));
        QVERIFY(mask.contains(QPoint(0, 598)));
        QVERIFY(mask.contains(QPoint(799, 599)));
        QVERIFY(mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(800, 0)));
        QCOMPARE(skin_->Region(), mask);
    }

    void damagedRegionLeavesTheShapeAlone()
    {
        skin_->SetRegionData(ShippedRegion());
        QByteArray damaged = ShippedRegion();
        damaged[8] = 2;  // not a list of rectangles
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, skin_->SetRegionData(damaged));
        QVERIFY(!window_->mask().contains(QPoint(0, 599)));
        QVERIFY(window_->mask().contains(QPoint(1, 599)));
    }

    void dragTolerance_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("moves");
        QTest::newRow("5, 5") << QPoint(5, 5) << false;
        QTest::newRow("-5, 5") << QPoint(-5, 5) << false;
        QTest::newRow("5, -5") << QPoint(5, -5) << false;
        QTest::newRow("6, 0") << QPoint(6, 0) << true;
        QTest::newRow("0, 6") << QPoint(0, 6) << true;
        QTest::newRow("-6, 0") << QPoint(-6, 0) << true;
        QTest::newRow("0, -6") << QPoint(0, -6) << true;
        QTest::newRow("6, 5") << QPoint(6, 5) << true;
        QTest::newRow("40, -25") << QPoint(40, -25) << true;
    }

    void dragTolerance()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, moves);
        Press();
        MoveBy(offset);
        QCOMPARE(skin_->ShownOutline() != nullptr, moves);
        QCOMPARE(window_->pos(), kWindowPlace);  // never live
        ReleaseBy(offset);
        QVERIFY(!skin_->ShownOutline());
        QVERIFY(!skin_->IsDragging());
        QCOMPARE(window_->pos(), moves ? kWindowPlace + offset : kWindowPlace);
    }

    void outlineFollowsThePressPoint()
    {
        Press();
        MoveBy({30, 20});
        const QWidget* outline = skin_->ShownOutline();
        QVERIFY(outline);
        QCOMPARE(outline->geometry(), QRect(kWindowPlace + QPoint(30, 20), QSize(800, 600)));
        QVERIFY(outline->windowFlags() & Qt::WindowTransparentForInput);
        // Three one-pixel rings: the ring's inside belongs to what lies below.
        QVERIFY(outline->mask().contains(QPoint(2, 300)));
        QVERIFY(!outline->mask().contains(QPoint(3, 300)));
        QVERIFY(outline->mask().contains(QPoint(400, 597)));
        MoveBy({50, 60});
        QCOMPARE(skin_->ShownOutline()->geometry().topLeft(), kWindowPlace + QPoint(50, 60));
        ReleaseBy({50, 60});
        QCOMPARE(window_->pos(), kWindowPlace + QPoint(50, 60));
    }

    void movingBackWithinToleranceKeepsTheOutline()
    {
        Press();
        MoveBy({20, 0});
        MoveBy({2, 3});
        QVERIFY(skin_->ShownOutline());
        QCOMPARE(skin_->ShownOutline()->pos(), kWindowPlace + QPoint(20, 0));
        ReleaseBy({2, 3});
        QCOMPARE(window_->pos(), kWindowPlace + QPoint(20, 0));
    }

    void doubleClickPressStartsNoDrag()
    {
        QTest::mouseDClick(skin_, Qt::LeftButton, {}, kPress);
        QVERIFY(!skin_->IsDragging());
        MoveBy({30, 30});
        ReleaseBy({30, 30});
        QVERIFY(!skin_->ShownOutline());
        QCOMPARE(window_->pos(), kWindowPlace);
    }

    void otherButtonsStartNoDrag()
    {
        QTest::mousePress(skin_, Qt::RightButton, {}, kPress);
        QVERIFY(!skin_->IsDragging());
        QTest::mouseRelease(skin_, Qt::RightButton, {}, kPress);
    }

    void escapeLosesTheDrag()
    {
        Press();
        MoveBy({30, 30});
        QVERIFY(skin_->ShownOutline());
        QTest::keyClick(skin_, Qt::Key_Escape);
        QVERIFY(!skin_->ShownOutline());
        QVERIFY(!skin_->IsDragging());
        ReleaseBy({30, 30});
        QCOMPARE(window_->pos(), kWindowPlace);
    }

    void activeWindowKeepsItsDragUntilAnotherWindowIsActivated()
    {
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        Press();
        MoveBy({30, 30});
        QTest::qWait(100);  // the grabs' own focus traffic must not end the drag
        QVERIFY(skin_->IsDragging());
        QVERIFY(skin_->ShownOutline());

        QWidget other;
        other.setGeometry(1000, 800, 100, 100);
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!skin_->IsDragging());
        QVERIFY(!skin_->ShownOutline());
        ReleaseBy({30, 30});
        QCOMPARE(window_->pos(), kWindowPlace);
    }

    void hidingLosesTheDrag()
    {
        Press();
        MoveBy({30, 30});
        window_->hide();
        QVERIFY(!skin_->ShownOutline());
        QVERIFY(!skin_->IsDragging());
    }

    // Through the window system, so that Qt picks the widget under the mouse.
    void pressOnAPictureNeverDrags()
    {
        QWindow* window = window_->windowHandle();
        const QPoint onSpot = spot_->geometry().center();
        QTest::mousePress(window, Qt::LeftButton, {}, onSpot);
        QTest::mouseMove(window, onSpot + QPoint(40, 40));
        QVERIFY(!skin_->IsDragging());
        QTest::mouseRelease(window, Qt::LeftButton, {}, onSpot + QPoint(40, 40));
        QCOMPARE(window_->pos(), kWindowPlace);
        QCOMPARE(clicks_, 0);  // released outside the picture
    }

    void pressOnTheSkinDragsThroughTheWindowSystem()
    {
        QWindow* window = window_->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, kPress);
        QVERIFY(skin_->IsDragging());
        QTest::mouseMove(window, kPress + QPoint(6, 0));
        QVERIFY(skin_->ShownOutline());
        QTest::mouseRelease(window, Qt::LeftButton, {}, kPress + QPoint(6, 0));
        QCOMPARE(window_->pos(), kWindowPlace + QPoint(6, 0));
    }
};

QTEST_MAIN(SkinFormTest)
#include "SkinFormTest.moc"
