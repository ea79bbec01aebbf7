// What the program sets for Qt and the web engine stays its own: the user's
// values win, the user's engine flags stay beside ours, and programs started
// for the user get the user's environment back.
#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include "platform/EngineEnvironment.h"

namespace {

TEST(EngineEnvironmentTest, SetsOnlyWhatTheUserHasNotAndGivesTheUsersBackToOtherPrograms)
{
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
    qunsetenv("QT_QUICK_BACKEND");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--user-flag");

    platform::PrepareWebEngine();
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), "xcb_egl");
    EXPECT_EQ(qgetenv("QT_QUICK_BACKEND"), "software");
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), "--user-flag --no-unsandboxed-zygote");

    // Asked again (as the program started again is), nothing doubles.
    platform::PrepareWebEngine();
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), "--user-flag --no-unsandboxed-zygote");

    const QProcessEnvironment others = platform::EnvironmentForOtherPrograms();
    EXPECT_EQ(others.value(QStringLiteral("QT_XCB_GL_INTEGRATION")), QStringLiteral("xcb_egl"));
    EXPECT_FALSE(others.contains(QStringLiteral("QT_QUICK_BACKEND")));
    EXPECT_EQ(others.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")), QStringLiteral("--user-flag"));
    // The rest of the environment is passed on as it is.
    EXPECT_EQ(others.value(QStringLiteral("PATH")), qEnvironmentVariable("PATH"));
}

}  // namespace
