// A picture that acts as a button: drawing, clicks, hints, accessibility.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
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
    // Stopped first, so that it cannot also run out by itself during a later wait.
    timer.stop();
    // QTimer's timeout is a private signal that other classes cannot emit, so it is called by
    // name. On the timer's own thread the connected slots have run when this returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(&timer, "timeout"));
}

// Longer than any test: a pause that only Fire() ends.
constexpr std::chrono::milliseconds kHeld = std::chrono::hours(24);

// Waits for what the X server makes of a pointer the test moved. The bound
// is only a bound: a loaded machine's X server may take seconds to answer.
[[nodiscard]] bool WaitForPointer(const std::function<bool()>& condition)
{
    return WaitUntil(condition, std::chrono::seconds(30));
}

QPixmap Solid(QSize size, QColor colour)
{
    // A new pixmap's pixels are undefined until filled.
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// Each test gets one window with one hotspot and a count of the clicks that reach its callback.
// Pointer and keys are simulated and the hint's timers fired by hand, so no test sits out the real
// pauses.
class HotspotTest : public testing::Test {
protected:
    void SetUp() override { Show(); }

    // A fresh window with the hotspot in it, nothing clicked yet.
    void Show()
    {
        clicks_ = 0;
        // Replacing the window deletes the old one and its children, the earlier spot_ and other_
        // among them. spot_ is set again below, other_ by AddFocusTaker.
        window_ = std::make_unique<QWidget>();
        window_->resize(300, 200);
        window_->setAutoFillBackground(true);
        QPalette colours = window_->palette();
        // No picture or ring in these tests uses this green, so a green pixel means the hotspot
        // drew nothing there.
        colours.setColor(QPalette::Window, Qt::green);
        window_->setPalette(colours);
        spot_ = new PictureHotspot(window_.get());
        spot_->setGeometry(50, 50, 64, 40);
        spot_->SetHint(QStringLiteral("Выход"));
        spot_->SetOnClick([this] { ++clicks_; });
        window_->move(100, 100);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // A pointer left over the hotspot by an earlier test could start the hint unasked, or keep
        // the next move from counting as an entry.
        QCursor::setPos(10, 10);  // away from the hotspot
    }

    // Another control in the window, to take the focus away.
    void AddFocusTaker()
    {
        other_ = new QLineEdit(window_.get());
        other_->setGeometry(150, 150, 100, 20);
        other_->show();
        // A widget reports hasFocus() only in the active window, so activation has to be complete
        // before the focus is given.
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        other_->setFocus();
    }

    // Whether the hotspot's top-left pixel shows the window's green, as
    // without a ring.
    bool CornerIsBare() { return window_->grab(spot_->geometry()).toImage().pixelColor(0, 0) == QColor(Qt::green); }

    // Owns spot_ and other_ as their Qt parent, so those stay plain pointers and are not deleted
    // here.
    std::unique_ptr<QWidget> window_;
    PictureHotspot* spot_ = nullptr;
    QLineEdit* other_ = nullptr;
    int clicks_ = 0;
};

TEST_F(HotspotTest, WithoutPictureDrawsNothing)
{
    // Grabbed through the window, because the green behind the hotspot is painted by its parent.
    // (63, 39) below is the last pixel of the 64 x 40 area.
    const QImage image = window_->grab(spot_->geometry()).toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(63, 39), QColor(Qt::green));
}

TEST_F(HotspotTest, DrawsPictureUnscaledAndTakesItsSize)
{
    QPixmap picture = Solid({20, 10}, Qt::red);
    {
        // The inner block ends the painter before the pixmap is handed over. The single blue pixel
        // shows scaling: stretched to the old 64 x 40, it would be about three pixels wide and (1,
        // 0) would not be red.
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
    // The release still goes to the hotspot, although x = 100 lies outside its width of 64, so the
    // hotspot itself has to check the position.
    QTest::mouseRelease(spot_, Qt::LeftButton, {}, QPoint(100, 5));  // released outside
    EXPECT_EQ(clicks_, 1);
    QTest::mouseClick(spot_, Qt::RightButton);
    EXPECT_EQ(clicks_, 1);
}

// QWidget passes a double-click event on to mousePressEvent by default, so counting every press
// and release would give 2 here.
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
    ASSERT_TRUE(WaitForPointer([&] { return spot_->HintPause().isActive(); }));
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
    // The pauses end only when the test says so: on a loaded machine half a
    // second may pass between the pointer's entering and its leaving, and a
    // pause that ran out would end as leaving ends it.
    spot_->HintPause().setInterval(kHeld);
    spot_->HintHidePause().setInterval(kHeld);
    QTest::mouseMove(spot_, QPoint(10, 10));
    ASSERT_TRUE(WaitForPointer([&] { return spot_->HintPause().isActive(); }));
    Fire(spot_->HintPause());
    EXPECT_TRUE(spot_->ShownHint());
    QTest::mouseClick(spot_, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(spot_->ShownHint());
    EXPECT_FALSE(spot_->HintHidePause().isActive());

    QTest::mouseMove(window_.get(), QPoint(5, 5));
    // The pointer's leaving arrives from the X server before it comes back.
    ASSERT_TRUE(WaitForPointer([&] { return !spot_->underMouse(); }));
    QTest::mouseMove(spot_, QPoint(10, 10));
    ASSERT_TRUE(WaitForPointer([&] { return spot_->HintPause().isActive(); }));
    QTest::mouseMove(window_.get(), QPoint(5, 5));  // left before the pause ended
    EXPECT_TRUE(WaitForPointer([&] { return !spot_->HintPause().isActive(); }));
    EXPECT_FALSE(spot_->ShownHint());
}

TEST_F(HotspotTest, WithoutHintShowsNone)
{
    spot_->SetHint(QString());
    QTest::mouseMove(spot_, QPoint(10, 10));
    ASSERT_TRUE(WaitForPointer([&] { return spot_->underMouse(); }));
    EXPECT_FALSE(spot_->HintPause().isActive());
    Fire(spot_->HintPause());  // even a stray timeout shows nothing
    EXPECT_FALSE(spot_->ShownHint());
}

TEST_F(HotspotTest, AssistiveToolsSeeAButtonNamedByItsHint)
{
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(spot_);
    ASSERT_TRUE(access);
    // A button because Show gave it a click callback; without one it is a graphic.
    EXPECT_EQ(access->role(), QAccessible::Button);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Выход"));
    QAccessibleActionInterface* actions = access->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The call returns before the click runs: a click may open a modal window.
    EXPECT_EQ(clicks_, 0);
    EXPECT_TRUE(WaitUntil([&] { return clicks_ == 1; }));
}

TEST_F(HotspotTest, AccessibleNameOverridesTheHint)
{
    // With the hint empty, the name can only come from setAccessibleName.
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
    // The action interface exists even without a click callback; it just offers no actions.
    EXPECT_TRUE(access->actionInterface()->actionNames().isEmpty());
}

TEST_F(HotspotTest, TakesTheFocusFromTheKeyboardOnly)
{
    // An ASSERT inside a helper only returns from the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(AddFocusTaker());
    EXPECT_EQ(spot_->focusPolicy(), Qt::TabFocus);
    QTest::mouseClick(spot_, Qt::LeftButton);
    EXPECT_EQ(clicks_, 1);
    EXPECT_TRUE(other_->hasFocus()) << "a click took the focus";
    // A plain picture never takes it.
    auto* title = new PictureHotspot(window_.get());
    EXPECT_EQ(title->focusPolicy(), Qt::NoFocus);
}

// The moments a click may follow: a move over the hotspot and the focus
// the keyboard brings, each time; never an enter alone (a window shown under
// a resting pointer) nor a focus the program gives or the activation brings
// back.
TEST_F(HotspotTest, AMoveOverItOrTheKeyboardsFocusIsAnApproach)
{
    ASSERT_NO_FATAL_FAILURE(AddFocusTaker());
    int approaches = 0;
    spot_->SetOnApproach([&] { ++approaches; });
    // The pointer in the window first: coming from outside it, the X
    // server's move is only an enter.
    QTest::mouseMove(window_.get(), QPoint(5, 5));
    ASSERT_TRUE(WaitForPointer([&] { return window_->underMouse(); }));
    QEnterEvent enter(QPointF(10, 10), QPointF(60, 60), spot_->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(spot_, &enter);
    EXPECT_EQ(approaches, 0) << "an enter alone";
    // The pointer's moves arrive from the X server, in order: one outside
    // between two over it counts nothing.
    QTest::mouseMove(spot_, QPoint(10, 10));
    EXPECT_TRUE(WaitForPointer([&] { return approaches == 1; })) << approaches;
    QTest::mouseMove(window_.get(), QPoint(5, 5));
    QTest::mouseMove(spot_, QPoint(20, 12));
    EXPECT_TRUE(WaitForPointer([&] { return approaches >= 2; })) << approaches;
    EXPECT_EQ(approaches, 2);

    const struct {
        Qt::FocusReason reason;
        bool approach;
    } focuses[] = {
        {Qt::TabFocusReason, true},    {Qt::BacktabFocusReason, true},       {Qt::ShortcutFocusReason, true},
        {Qt::OtherFocusReason, false}, {Qt::ActiveWindowFocusReason, false}, {Qt::PopupFocusReason, false},
        {Qt::MouseFocusReason, false},
    };
    for (const auto& focus : focuses) {
        SCOPED_TRACE(testing::Message() << "focus reason " << focus.reason);
        other_->setFocus(Qt::TabFocusReason);
        approaches = 0;
        spot_->setFocus(focus.reason);
        ASSERT_TRUE(spot_->hasFocus());
        EXPECT_EQ(approaches, focus.approach ? 1 : 0);
    }
}

struct ClickKeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool clicks;
};

std::ostream& operator<<(std::ostream& out, const ClickKeyCase& c)
{
    return out << QKeySequence(c.key | c.modifiers).toString().toStdString();
}

// Enter and Space do what a click does, hint included: a shown hint goes.
TEST_F(HotspotTest, EnterAndSpaceClick)
{
    // Keypad Enter arrives with KeypadModifier set, so that modifier has to be let through while
    // Ctrl and Alt rule a click out.
    const ClickKeyCase cases[] = {
        {Qt::Key_Return, Qt::NoModifier, true},   {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, Qt::NoModifier, true},    {Qt::Key_Space, Qt::ControlModifier, false},
        {Qt::Key_Return, Qt::AltModifier, false}, {Qt::Key_A, Qt::NoModifier, false},
        {Qt::Key_Escape, Qt::NoModifier, false},
    };
    for (const ClickKeyCase& c : cases) {
        SCOPED_TRACE(c);
        ASSERT_NO_FATAL_FAILURE(Show());
        ASSERT_NO_FATAL_FAILURE(AddFocusTaker());
        // The reason matters: focus given with OtherFocusReason starts no hint.
        spot_->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spot_->hasFocus());
        Fire(spot_->HintPause());
        ASSERT_TRUE(spot_->ShownHint());
        QTest::keyClick(spot_, c.key, c.modifiers);
        EXPECT_EQ(clicks_, c.clicks ? 1 : 0);
        // Checks both ways: a key that does not click must leave the hint up.
        EXPECT_EQ(spot_->ShownHint() == nullptr, c.clicks);
        EXPECT_TRUE(spot_->hasFocus());
    }
}

TEST_F(HotspotTest, HeldKeyClicksOnce)
{
    ASSERT_NO_FATAL_FAILURE(AddFocusTaker());
    spot_->setFocus(Qt::TabFocusReason);
    QTest::keyPress(spot_, Qt::Key_Space);
    // The last argument marks the press as an auto-repeat, as a held key sends it. Counting it too
    // would give 2.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(spot_, &repeat);
    QTest::keyRelease(spot_, Qt::Key_Space);
    EXPECT_EQ(clicks_, 1);
}

// A dotted ring in the skin's dark and white shows where the keyboard is, and
// never for a mouse user.
TEST_F(HotspotTest, FocusRingShowsOnlyForTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(AddFocusTaker());
    EXPECT_TRUE(CornerIsBare());
    spot_->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(spot_->ShowsFocusRing());
    const QImage ringed = window_->grab(spot_->geometry()).toImage();
    int dark = 0, light = 0;
    for (int x = 0; x < spot_->width(); ++x) {
        // Each comparison adds 0 or 1. Of the 64 pixels in the top row more than 16 must be dark
        // and more than 16 white, which a line of one colour fails, while the exact dot pattern
        // stays free.
        dark += ringed.pixelColor(x, 0) == QColor(48, 40, 36);
        light += ringed.pixelColor(x, 0) == QColor(Qt::white);
    }
    EXPECT_GT(dark, spot_->width() / 4);
    EXPECT_GT(light, spot_->width() / 4);
    EXPECT_EQ(ringed.pixelColor(spot_->width() / 2, spot_->height() / 2), QColor(Qt::green)) << "only a ring";

    other_->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(spot_->ShowsFocusRing());
    EXPECT_TRUE(CornerIsBare());

    // Given by the program (the window's first focus): no ring until a key.
    spot_->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(spot_->ShowsFocusRing());
    EXPECT_TRUE(CornerIsBare());
    EXPECT_FALSE(spot_->HintPause().isActive());
    // The focus does not move here; the key press alone turns the ring on.
    QTest::keyClick(spot_, Qt::Key_Space);
    EXPECT_TRUE(spot_->ShowsFocusRing());
    EXPECT_FALSE(CornerIsBare());
}

TEST_F(HotspotTest, KeyboardFocusShowsTheHintUnderTheHotspot)
{
    ASSERT_NO_FATAL_FAILURE(AddFocusTaker());
    spot_->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(spot_->HintPause().isActive());
    Fire(spot_->HintPause());
    const QWidget* hint = spot_->ShownHint();
    ASSERT_TRUE(hint);
    // QRect::bottom() is top + height - 1, so for a hotspot 40 high with its top at y it is y +
    // 39. The checks below let the hint start from y + 40 to y + 46.
    const QRect spot(spot_->mapToGlobal(QPoint(0, 0)), spot_->size());
    EXPECT_EQ(hint->geometry().left(), spot.left());
    EXPECT_GT(hint->geometry().top(), spot.bottom());
    EXPECT_LT(hint->geometry().top(), spot.bottom() + 8);
    EXPECT_TRUE(spot_->HintHidePause().isActive());

    // Leaving takes the hint along.
    other_->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(spot_->ShownHint());
    // The second visit ends before the pause does; left running, it would show a hint for a
    // hotspot without the focus.
    spot_->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(spot_->HintPause().isActive());
    other_->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(spot_->HintPause().isActive());
}

}  // namespace

namespace {

// A hotspot with a menu hands its place to the handler: where the right
// button was pressed, or under it for the keyboard's menu key and
// Shift+F10; one without a menu leaves the event to its window. A click
// stays a click.
TEST_F(HotspotTest, ItsMenuComesWhereTheRightButtonOrTheKeyboardAsksForIt)
{
    QContextMenuEvent unasked(QContextMenuEvent::Mouse, QPoint(5, 5), spot_->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(spot_, &unasked);
    EXPECT_FALSE(unasked.isAccepted()) << "a hotspot without a menu took the event";

    std::vector<QPoint> asked;
    std::vector<bool> byKeyboard;
    spot_->SetOnMenu([&](QPoint at, bool keyboard) {
        asked.push_back(at);
        byKeyboard.push_back(keyboard);
    });
    const QPoint under = spot_->mapToGlobal(QPoint(0, spot_->height()));
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(7, 9), spot_->mapToGlobal(QPoint(7, 9)));
    QApplication::sendEvent(spot_, &mouse);
    EXPECT_TRUE(mouse.isAccepted());
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(30, 20), spot_->mapToGlobal(QPoint(30, 20)));
    QApplication::sendEvent(spot_, &key);
    ASSERT_NO_FATAL_FAILURE(AddFocusTaker());
    spot_->setFocus(Qt::TabFocusReason);
    QTest::keyClick(spot_, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(spot_, Qt::Key_F10);
    EXPECT_EQ(asked, (std::vector<QPoint>{spot_->mapToGlobal(QPoint(7, 9)), under, under}));
    EXPECT_EQ(byKeyboard, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(clicks_, 0);
    QTest::mouseClick(spot_, Qt::LeftButton);
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(asked.size(), 3u);
}

}  // namespace
