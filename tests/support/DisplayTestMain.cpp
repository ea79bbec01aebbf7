// The one main of the display tests: the application as the program makes
// it, then every GoogleTest test of the executable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include <QApplication>

int main(int argc, char** argv)
{
    // The web engine wants shared OpenGL contexts set before the application,
    // and no sandbox when running as root; tests without it do not mind.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
