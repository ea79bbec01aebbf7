// The web browser control when its engine module cannot be loaded: the user
// is told why in the words the system gave, the module's path whole, whatever
// letters it holds. A process of its own: a module once loaded stays loaded.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "platform/WebBrowserControl.h"
#include "support/ModalWindows.h"
#include "support/QtPrinters.h"
#include "support/WaitUntil.h"

using namespace std::chrono_literals;

namespace {

TEST(WebBrowserFailureTest, AModuleThatCannotLoadIsToldWithItsPathWhole)
{
    // Cyrillic, and letters Windows-1251 has not: Greek, a sharp s, an emoji.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/Модуль Ωμέγα ẞ 😀");
    ASSERT_TRUE(QDir().mkpath(folder));
    // There, but no library: the loader's reason names the file.
    const QString module = folder + QStringLiteral("/discshell_webengine.so");
    QFile file(module);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("DISCSHELL_WEBENGINE_MODULE", module.toUtf8());

    QWidget window;
    window.resize(800, 600);
    auto* browser = new platform::WebBrowserControl(&window);
    browser->setGeometry(0, 0, 0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const std::vector<test_support::SeenBox> boxes = test_support::AnswerMessageBoxes([&] {
        browser->Navigate(QUrl(QStringLiteral("about:blank")));
        browser->setGeometry(0, 0, 571, 464);
        browser->SetHeight(464);
        EXPECT_TRUE(test_support::WaitUntil([&] { return !browser->Starting(); }, 30s));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Cannot load the web browser: ")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(module)) << boxes[0].text.toStdString();
    EXPECT_EQ(browser->View(), nullptr);
}

}  // namespace
