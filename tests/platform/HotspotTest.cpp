// A picture that acts as a button: drawing, clicks, hints, accessibility.
#include <gtest/gtest.h>

#include <memory>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "platform/PictureHotspot.h"
#include "support/QtPrinters.h"
#include "support/WaitUntil.h"

using platform::PictureHotspot;
using test_support::WaitUntil;

namespace {

// Runs what a timer would do when it runs out, without waiting for it.
void Fire(QTimer& timer)
{
    timer.stop();
    ASSERT_TRUE(QMetaObject::invokeMethod(&timer, "timeout"));
}

QPixmap Solid(QSize size, QColor colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

class HotspotTest : public testing::Test {
protected:
    void SetUp() override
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
        spot_->SetOnClick([this] { ++clicks_; });
        window_->move(100, 100);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        QCursor::setPos(10, 10);  // away from the hotspot
    }

    std::unique_ptr<QWidget> window_;
    PictureHotspot* spot_ = nullptr;
    int clicks_ = 0;
};

TEST_F(HotspotTest, WithoutPictureDrawsNothing)
{
    const QImage image = window_->grab(spot_->geometry()).toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(63, 39), QColor(Qt::green));
}

TEST_F(HotspotTest, DrawsPictureUnscaledAndTakesItsSize)
{
    QPixmap picture = Solid({20, 10}, Qt::red);
    {
        QPainter painter(&picture);
        painter.fillRect(0, 0, 1, 1, Qt::blue);
    }
    spot_->SetPicture(picture);
    EXPECT_EQ(spot_->size(), QSize(20, 10));
    const QImage image = spot_->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(19, 9), QColor(Qt::red));
    // A null picture keeps the size.
    spot_->SetPicture(QPixmap());
    EXPECT_EQ(spot_->size(), QSize(20, 10));
}

TEST_F(HotspotTest, ClickIsPressAndReleaseInside)
{
    QTest::mouseClick(spot_, Qt::LeftButton);
    EXPECT_EQ(clicks_, 1);
    QTest::mousePress(spot_, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(spot_, Qt::LeftButton, {}, QPoint(100, 5));  // released outside
    EXPECT_EQ(clicks_, 1);
    QTest::mouseClick(spot_, Qt::RightButton);
    EXPECT_EQ(clicks_, 1);
}

TEST_F(HotspotTest, DoubleClickClicksOnce)
{
    QTest::mousePress(spot_, Qt::LeftButton);
    QTest::mouseRelease(spot_, Qt::LeftButton);
    QTest::mouseDClick(spot_, Qt::LeftButton);
    QTest::mouseRelease(spot_, Qt::LeftButton);
    EXPECT_EQ(clicks_, 1);
}

TEST_F(HotspotTest, HintShowsAfterPauseAndHidesLater)
{
    QTest::mouseMove(spot_, QPoint(10, 10));
    // The pointer's entry arrives from the X server.
    ASSERT_TRUE(WaitUntil([&] { return spot_->HintPause().isActive(); }));
    EXPECT_EQ(spot_->HintPause().interval(), 500);
    EXPECT_FALSE(spot_->ShownHint());

    Fire(spot_->HintPause());
    const auto* label = qobject_cast<const QLabel*>(spot_->ShownHint());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Выход"));
    EXPECT_GT(label->geometry().top(), spot_->mapToGlobal(QPoint(10, 10)).y());
    EXPECT_TRUE(spot_->HintHidePause().isActive());
    EXPECT_EQ(spot_->HintHidePause().interval(), 2500);

    Fire(spot_->HintHidePause());
    EXPECT_FALSE(spot_->ShownHint());
    // Resting on it does not bring it back.
    EXPECT_FALSE(spot_->HintPause().isActive());
}

TEST_F(HotspotTest, PressOrLeavingCancelsTheHint)
{
    QTest::mouseMove(spot_, QPoint(10, 10));
    ASSERT_TRUE(WaitUntil([&] { return spot_->HintPause().isActive(); }));
    Fire(spot_->HintPause());
    EXPECT_TRUE(spot_->ShownHint());
    QTest::mouseClick(spot_, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(spot_->ShownHint());
    EXPECT_FALSE(spot_->HintHidePause().isActive());

    QTest::mouseMove(window_.get(), QPoint(5, 5));
    // The pointer's leaving arrives from the X server before it comes back.
    ASSERT_TRUE(WaitUntil([&] { return !spot_->underMouse(); }));
    QTest::mouseMove(spot_, QPoint(10, 10));
    ASSERT_TRUE(WaitUntil([&] { return spot_->HintPause().isActive(); }));
    QTest::mouseMove(window_.get(), QPoint(5, 5));  // left before the pause ended
    EXPECT_TRUE(WaitUntil([&] { return !spot_->HintPause().isActive(); }));
    EXPECT_FALSE(spot_->ShownHint());
}

TEST_F(HotspotTest, WithoutHintShowsNone)
{
    spot_->SetHint(QString());
    QTest::mouseMove(spot_, QPoint(10, 10));
    ASSERT_TRUE(WaitUntil([&] { return spot_->underMouse(); }));
    EXPECT_FALSE(spot_->HintPause().isActive());
    Fire(spot_->HintPause());  // even a stray timeout shows nothing
    EXPECT_FALSE(spot_->ShownHint());
}

TEST_F(HotspotTest, AssistiveToolsSeeAButtonNamedByItsHint)
{
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(spot_);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::Button);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Выход"));
    QAccessibleActionInterface* actions = access->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks_, 1);
}

TEST_F(HotspotTest, AccessibleNameOverridesTheHint)
{
    spot_->SetHint(QString());
    spot_->setAccessibleName(QStringLiteral("https://www.example.com/"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(spot_)->text(QAccessible::Name),
              QStringLiteral("https://www.example.com/"));
}

TEST_F(HotspotTest, PictureWithoutClickIsAGraphic)
{
    auto* title = new PictureHotspot(window_.get());
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(title);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::Graphic);
    EXPECT_TRUE(access->actionInterface()->actionNames().isEmpty());
}

}  // namespace
