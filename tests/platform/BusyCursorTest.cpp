// The busy pointer: over the program while a BusyCursor lives, kept while a
// second one lives on, and gone with the last; for work away from the window,
// shown only once it has gone on for a while, at once when asked, and never
// over a modal window the work opens.
#include <gtest/gtest.h>

#include <optional>

#include <QElapsedTimer>

#include <QCursor>
#include <QGuiApplication>

#include "platform/BusyCursor.h"
#include "support/WaitUntil.h"

namespace {

std::optional<Qt::CursorShape> Pointer()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional<Qt::CursorShape>(cursor->shape()) : std::nullopt;
}

TEST(BusyCursorTest, BusyWhileOneLivesAndBackAfterTheLast)
{
    ASSERT_EQ(Pointer(), std::nullopt);
    {
        const platform::BusyCursor outer;
        EXPECT_EQ(Pointer(), Qt::BusyCursor);
        {
            const platform::BusyCursor inner;
            EXPECT_EQ(Pointer(), Qt::BusyCursor);
        }
        EXPECT_EQ(Pointer(), Qt::BusyCursor) << "the outer one still lives";
        platform::ShowBusy();
        platform::ShowIdle();
        EXPECT_EQ(Pointer(), Qt::BusyCursor);
    }
    EXPECT_EQ(Pointer(), std::nullopt);
}

TEST(BusyCursorTest, WorkShowsThePointerOnlyAfterItsDelay)
{
    platform::BusyPointer pointer;
    QElapsedTimer since;
    since.start();
    pointer.Working(true);
    EXPECT_EQ(Pointer(), std::nullopt) << "shown at once";
    ASSERT_TRUE(test_support::WaitUntil([&] { return pointer.Shown(); }));
    EXPECT_GE(since.elapsed(), platform::kBusyPointerAfterMs);
    EXPECT_EQ(Pointer(), Qt::BusyCursor);
    pointer.Working(false);
    EXPECT_EQ(Pointer(), std::nullopt);

    // Work that ends before the delay never shows it.
    pointer.Working(true);
    pointer.Working(false);
    QTest::qWait(2 * platform::kBusyPointerAfterMs);
    EXPECT_FALSE(pointer.Shown());
    EXPECT_EQ(Pointer(), std::nullopt);
}

TEST(BusyCursorTest, AskedAtOnceItShowsFromTheWorksBeginningAndNotOverAModalWindow)
{
    platform::BusyPointer pointer;
    pointer.AtOnce();  // the click that will read at once, before its work is given
    EXPECT_EQ(Pointer(), std::nullopt);
    pointer.Working(true);
    EXPECT_EQ(Pointer(), Qt::BusyCursor);
    std::optional<Qt::CursorShape> overModal = Qt::BusyCursor;
    pointer.Without([&] { overModal = Pointer(); });
    EXPECT_EQ(overModal, std::nullopt);
    EXPECT_EQ(Pointer(), Qt::BusyCursor) << "back after the modal window";
    pointer.Working(false);
    EXPECT_EQ(Pointer(), std::nullopt);
    // The next work waits its delay again.
    pointer.Working(true);
    EXPECT_EQ(Pointer(), std::nullopt);
    pointer.Working(false);
}

}  // namespace
