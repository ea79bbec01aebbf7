// The skin under the window: its picture, the window's shape and dragging
// the window by its outline.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>

#include <QPainter>
#include <QTest>

#include "platform/PictureHotspot.h"
#include "platform/SkinForm.h"
#include "support/QtPrinters.h"
#include "support/WaitUntil.h"

using platform::PictureHotspot;
using platform::SkinForm;

namespace {

// Shows a frameless window with the skin and a hotspot on it, then checks the painted picture, the
// window's mask and the drag by outline. A drag is a press on the skin, moves that show and shift
// the outline, and a release that puts the window where the outline was; until then the window
// stays in place. Press(), MoveBy() and ReleaseBy() send events straight to the skin, while tests
// that use windowHandle() let Qt choose the widget under the mouse. Show() rebuilds everything,
// for each test and for each case of the distance table.
QByteArray ShippedRegion()
{
    std::ifstream file(SAMPLE_DISC_DIR "/../assets/skin.rgn", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return QByteArray::fromStdString(bytes);
}

const QPoint kWindowPlace(200, 150);
const QPoint kPress(400, 300);  // on the bare skin

class SkinFormTest : public testing::Test {
protected:
    void SetUp() override { Show(); }

    // A fresh window with the skin and a hotspot on it, in its place.
    void Show()
    {
        clicks_ = 0;
        // Without a frame pos() and the widget's geometry agree, so the outline can be compared
        // with the window's place directly.
        window_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window_->setFixedSize(800, 600);
        skin_ = new SkinForm(window_.get());
        skin_->setGeometry(0, 0, 800, 600);
        // Created after the skin, so it lies above it and gets the presses in its own rectangle.
        spot_ = new PictureHotspot(window_.get());
        spot_->setGeometry(24, 160, 65, 65);
        spot_->SetOnClick([this] { ++clicks_; });
        window_->move(kWindowPlace);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // The drag tests measure from kWindowPlace, so a window system that put the window
        // elsewhere must stop the test here.
        ASSERT_EQ(window_->pos(), kWindowPlace);
    }

    void Press(QPoint at = kPress) { QTest::mousePress(skin_, Qt::LeftButton, {}, at); }
    void MoveBy(QPoint offset)
    {
        // Offsets count from the press point, not from the previous move; ReleaseBy() does the
        // same.
        const QPoint at = kPress + offset;
        // A move is caused by no button but tells that the left one is held. sendEvent() returns
        // after the skin has handled it, so the result can be checked at once.
        QMouseEvent move(QEvent::MouseMove, at, skin_->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(skin_, &move);
    }
    void ReleaseBy(QPoint offset) { QTest::mouseRelease(skin_, Qt::LeftButton, {}, kPress + offset); }

    std::unique_ptr<QWidget> window_;
    SkinForm* skin_ = nullptr;
    PictureHotspot* spot_ = nullptr;
    int clicks_ = 0;
};

TEST_F(SkinFormTest, PaintsThePictureUnscaled)
{
    QPixmap picture(100, 50);
    picture.fill(Qt::red);
    // The temporary painter ends with this statement, before the picture is used. The blue pixel
    // in the last corner would turn up elsewhere if the picture were stretched.
    QPainter(&picture).fillRect(99, 49, 1, 1, Qt::blue);
    skin_->SetPicture(picture);
    const QImage image = skin_->grab(QRect(0, 0, 200, 100)).toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(99, 49), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(150, 75), QColor(Qt::red));
}

TEST_F(SkinFormTest, StoredRegionShapesTheWindow)
{
    skin_->SetRegionData(ShippedRegion());
    const QRegion mask = window_->mask();
    // The bottom left pixel is cut out of the shape. Right and bottom edges are exclusive, so 799
    // is inside and 800 is not.
    EXPECT_FALSE(mask.contains(QPoint(0, 599)));
    EXPECT_TRUE(mask.contains(QPoint(1, 599)));
    EXPECT_TRUE(mask.contains(QPoint(0, 598)));
    EXPECT_TRUE(mask.contains(QPoint(799, 599)));
    EXPECT_TRUE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(800, 0)));
    EXPECT_EQ(skin_->Region(), mask);
}

TEST_F(SkinFormTest, DamagedRegionLeavesTheShapeAlone)
{
    skin_->SetRegionData(ShippedRegion());
    QByteArray damaged = ShippedRegion();
    // The record's type starts at byte 8, after the byte count and the header size.
    damaged[8] = 2;  // not a list of rectangles
    EXPECT_THROW(skin_->SetRegionData(damaged), std::runtime_error);
    // The shape set before the failed call is still in force: the corner pixel is out and its
    // neighbour in.
    EXPECT_FALSE(window_->mask().contains(QPoint(0, 599)));
    EXPECT_TRUE(window_->mask().contains(QPoint(1, 599)));
}

TEST_F(SkinFormTest, OutlineFollowsThePressPoint)
{
    Press();
    MoveBy({30, 20});
    const QWidget* outline = skin_->ShownOutline();
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->geometry(), QRect(kWindowPlace + QPoint(30, 20), QSize(800, 600)));
    EXPECT_TRUE(outline->windowFlags() & Qt::WindowTransparentForInput);
    // Three one-pixel rings: the ring's inside belongs to what lies below.
    EXPECT_TRUE(outline->mask().contains(QPoint(2, 300)));
    // The rings take x = 0, 1 and 2 on the left and y = 597 to 599 at the bottom.
    EXPECT_FALSE(outline->mask().contains(QPoint(3, 300)));
    EXPECT_TRUE(outline->mask().contains(QPoint(400, 597)));
    MoveBy({50, 60});
    EXPECT_EQ(skin_->ShownOutline()->geometry().topLeft(), kWindowPlace + QPoint(50, 60));
    ReleaseBy({50, 60});
    EXPECT_EQ(window_->pos(), kWindowPlace + QPoint(50, 60));
}

TEST_F(SkinFormTest, MovingBackWithinToleranceKeepsTheOutline)
{
    Press();
    MoveBy({20, 0});
    // Only 2 and 3 pixels from the press: the tolerance holds back the start of a drag, but here
    // the outline stays where it was last shown. The release then moves the window to the outline,
    // not to the mouse.
    MoveBy({2, 3});
    ASSERT_TRUE(skin_->ShownOutline());
    EXPECT_EQ(skin_->ShownOutline()->pos(), kWindowPlace + QPoint(20, 0));
    ReleaseBy({2, 3});
    EXPECT_EQ(window_->pos(), kWindowPlace + QPoint(20, 0));
}

TEST_F(SkinFormTest, DoubleClickPressStartsNoDrag)
{
    QTest::mouseDClick(skin_, Qt::LeftButton, {}, kPress);
    EXPECT_FALSE(skin_->IsDragging());
    // With no drag begun, the moves and the release that follow must do nothing.
    MoveBy({30, 30});
    ReleaseBy({30, 30});
    EXPECT_FALSE(skin_->ShownOutline());
    EXPECT_EQ(window_->pos(), kWindowPlace);
}

TEST_F(SkinFormTest, OtherButtonsStartNoDrag)
{
    QTest::mousePress(skin_, Qt::RightButton, {}, kPress);
    EXPECT_FALSE(skin_->IsDragging());
    QTest::mouseRelease(skin_, Qt::RightButton, {}, kPress);
}

TEST_F(SkinFormTest, EscapeLosesTheDrag)
{
    Press();
    MoveBy({30, 30});
    EXPECT_TRUE(skin_->ShownOutline());
    QTest::keyClick(skin_, Qt::Key_Escape);
    EXPECT_FALSE(skin_->ShownOutline());
    EXPECT_FALSE(skin_->IsDragging());
    // The button is still down when Escape ends the drag, so its later release must not move the
    // window.
    ReleaseBy({30, 30});
    EXPECT_EQ(window_->pos(), kWindowPlace);
}

TEST_F(SkinFormTest, ActiveWindowKeepsItsDragUntilAnotherWindowIsActivated)
{
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    Press();
    MoveBy({30, 30});
    QTest::qWait(100);  // the grabs' own focus traffic must not end the drag
    EXPECT_TRUE(skin_->IsDragging());
    EXPECT_TRUE(skin_->ShownOutline());

    QWidget other;
    other.setGeometry(1000, 800, 100, 100);
    other.show();
    other.activateWindow();
    // Activation is reported by the window system some time later, so the end of the drag has to
    // be waited for.
    EXPECT_TRUE(test_support::WaitUntil([&] { return !skin_->IsDragging(); }));
    EXPECT_FALSE(skin_->ShownOutline());
    ReleaseBy({30, 30});
    EXPECT_EQ(window_->pos(), kWindowPlace);
}

TEST_F(SkinFormTest, HidingLosesTheDrag)
{
    Press();
    MoveBy({30, 30});
    window_->hide();
    EXPECT_FALSE(skin_->ShownOutline());
    EXPECT_FALSE(skin_->IsDragging());
}

// Through the window system, so that Qt picks the widget under the mouse.
TEST_F(SkinFormTest, PressOnAPictureNeverDrags)
{
    QWindow* window = window_->windowHandle();
    const QPoint onSpot = spot_->geometry().center();
    QTest::mousePress(window, Qt::LeftButton, {}, onSpot);
    // 40 pixels from the centre is outside the 65-pixel picture and well past the drag distance,
    // so the skin would show a drag if the press had reached it.
    QTest::mouseMove(window, onSpot + QPoint(40, 40));
    EXPECT_FALSE(skin_->IsDragging());
    QTest::mouseRelease(window, Qt::LeftButton, {}, onSpot + QPoint(40, 40));
    EXPECT_EQ(window_->pos(), kWindowPlace);
    EXPECT_EQ(clicks_, 0);  // released outside the picture
}

TEST_F(SkinFormTest, PressOnTheSkinDragsThroughTheWindowSystem)
{
    QWindow* window = window_->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, kPress);
    EXPECT_TRUE(skin_->IsDragging());
    // The skin fills the window from (0, 0), so window and skin coordinates are the same here.
    QTest::mouseMove(window, kPress + QPoint(6, 0));
    EXPECT_TRUE(skin_->ShownOutline());
    QTest::mouseRelease(window, Qt::LeftButton, {}, kPress + QPoint(6, 0));
    EXPECT_EQ(window_->pos(), kWindowPlace + QPoint(6, 0));
}

struct DragCase {
    QPoint offset;
    bool moves;
};

std::ostream& operator<<(std::ostream& out, const DragCase& c)
{
    return out << c.offset.x() << ", " << c.offset.y() << (c.moves ? " moves" : " stays");
}

TEST_F(SkinFormTest, MovesOnlyPastFivePixels)
{
    // Each axis is measured by itself: (5, 5) is about 7 pixels away and still stays, while (6, 0)
    // moves.
    const DragCase cases[] = {
        {{5, 5}, false}, {{-5, 5}, false}, {{5, -5}, false}, {{6, 0}, true},    {{0, 6}, true},
        {{-6, 0}, true}, {{0, -6}, true},  {{6, 5}, true},   {{40, -25}, true},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c);
        // A case that moves leaves the window elsewhere, so each one starts with a new window in
        // its place.
        ASSERT_NO_FATAL_FAILURE(Show());
        Press();
        MoveBy(c.offset);
        EXPECT_EQ(skin_->ShownOutline() != nullptr, c.moves);
        EXPECT_EQ(window_->pos(), kWindowPlace);  // never live
        ReleaseBy(c.offset);
        EXPECT_FALSE(skin_->ShownOutline());
        EXPECT_FALSE(skin_->IsDragging());
        EXPECT_EQ(window_->pos(), c.moves ? kWindowPlace + c.offset : kWindowPlace);
    }
}

struct DragModeCase {
    const char* platform;
    platform::SkinDragMode mode;
};

std::ostream& operator<<(std::ostream& out, const DragModeCase& c)
{
    // The quotes keep the empty platform name visible in a failure.
    return out << '"' << c.platform << '"';
}

// Wayland lets no program place its own window: the drag goes to it. Every
// other platform keeps the outline.
TEST_F(SkinFormTest, WaylandMovesTheWindowItself)
{
    // What counts is how the name begins: "wayland-egl" goes to the window system, while
    // "xwayland", with the word further in, and the empty name keep the outline.
    const DragModeCase cases[] = {
        {"xcb", platform::SkinDragMode::Outline},
        {"wayland", platform::SkinDragMode::WindowSystem},
        {"wayland-egl", platform::SkinDragMode::WindowSystem},
        {"wayland-xcomposite-glx", platform::SkinDragMode::WindowSystem},
        {"offscreen", platform::SkinDragMode::Outline},
        {"eglfs", platform::SkinDragMode::Outline},
        {"xwayland", platform::SkinDragMode::Outline},
        {"", platform::SkinDragMode::Outline},
    };
    for (const DragModeCase& c : cases)
        EXPECT_EQ(platform::SkinDragModeFor(QString::fromLatin1(c.platform)), c.mode) << c;
}

// The tests run on X11, where the skin's own outline drag moves the window.
TEST_F(SkinFormTest, TheDisplayOfTheTestsKeepsTheOutline)
{
    EXPECT_EQ(platform::SkinDragModeFor(QGuiApplication::platformName()), platform::SkinDragMode::Outline);
}

}  // namespace
