// The first-frame signal the start-up benchmark waits for: once, after the
// window's first paint, never before it is shown and never again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include "platform/FirstFrame.h"

namespace {

class PaintCounter : public QWidget {
public:
    int paints = 0;
    int paintsAtSignal = -1;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(FirstFrameTest, SaysSoOnceAfterTheFirstPaint)
{
    PaintCounter window;
    window.resize(200, 100);
    int said = 0;
    platform::WhenFirstFrameShown(&window, [&] {
        ++said;
        window.paintsAtSignal = window.paints;
    });
    QApplication::processEvents();
    EXPECT_EQ(said, 0) << "said before the window was shown";

    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return said > 0; }, 5000)) << "never said after the window showed";
    EXPECT_GE(window.paintsAtSignal, 1) << "said before the first paint";

    window.repaint();
    window.hide();
    window.show();
    QTest::qWait(50);
    EXPECT_GE(window.paints, 2);
    EXPECT_EQ(said, 1) << "said again after later paints";
}

}  // namespace
