// The one main of the display tests: the application as the program makes
// it, then every GoogleTest test of the executable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include <QApplication>

#ifdef DISCSHELL_DISC_SCHEME
#include "platform/WebBrowserControl.h"
#endif

int main(int argc, char** argv)
{
    // The web engine wants shared OpenGL contexts set before the application,
    // and no sandbox when running as root; tests without it do not mind.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#ifdef DISCSHELL_DISC_SCHEME
    // Tests that show a disc image's pages need its scheme, as the program
    // registers it for an image.
    if (!platform::RegisterDiscScheme()) {
        std::fputs("The web engine's module does not load\n", stderr);
        return 1;
    }
#endif
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
