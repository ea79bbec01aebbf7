// The busy pointer: over the program while a BusyCursor lives, kept while a
// second one lives on, and gone with the last.
#include <gtest/gtest.h>

#include <optional>

#include <QCursor>
#include <QGuiApplication>

#include "platform/BusyCursor.h"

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

}  // namespace
