// The web browser control: a web engine made only once
// the control first has a size.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include "catalogue/Cp1251.h"
#include "platform/WebBrowserControl.h"
#include "support/QtPrinters.h"
#include "support/WaitUntil.h"

using platform::WebBrowserControl;
using test_support::WaitUntil;
using namespace std::chrono_literals;

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class WebBrowserTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // A page that declares no character set, in Windows-1251: "Статьи".
        // An article as on the disc: Russian text in Windows-1251 with no
        // declared character set; the title is "Статьи о компьютерах".
        const QString text = QStringLiteral(
            "<html><head><title>Статьи о компьютерах</title></head><body><p>В этом разделе собраны "
            "статьи о карманных компьютерах, программах для них и о том, как ими пользоваться "
            "каждый день. Читайте, выбирайте и устанавливайте программы с диска.</p></body></html>");
        WriteFile(Root() / "articles" / "art-00.html", Utf8ToCp1251(text.toStdString()));
        WriteFile(Root() / "articles" / "about.html", "<html><head><title>About</title></head></html>");
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 600);
        browser_ = new WebBrowserControl(window_.get());
        browser_->setGeometry(0, 0, 0, 0);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    QTemporaryDir dir_;
    std::unique_ptr<QWidget> window_;
    WebBrowserControl* browser_ = nullptr;

    std::filesystem::path Root() const { return std::filesystem::path(dir_.path().toStdString()) / "disc"; }
    QUrl FileUrl(const std::filesystem::path& path) const
    {
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    }
    QUrl ArticleUrl(const char* file) const { return FileUrl(Root() / "articles" / file); }
};

TEST_F(WebBrowserTest, NavigationBeforeFirstSizeIsOnlyRemembered)
{
    browser_->Navigate(ArticleUrl("about.html"));
    browser_->Navigate(ArticleUrl("art-00.html"));
    EXPECT_EQ(browser_->Address(), FileUrl(Root() / "articles" / "art-00.html"));
    EXPECT_FALSE(browser_->View());
    EXPECT_FALSE(browser_->findChild<QWebEngineView*>());
    // Collapsed places and half sizes still need no engine.
    browser_->SetLeft(150);
    browser_->SetTop(160);
    browser_->SetWidth(571);
    EXPECT_FALSE(browser_->View());
    EXPECT_EQ(browser_->geometry(), QRect(150, 160, 571, 0));
}

TEST_F(WebBrowserTest, FirstSizeCreatesTheEngineWithTheLastNavigation)
{
    browser_->Navigate(ArticleUrl("art-00.html"));
    browser_->SetLeft(115);
    browser_->SetTop(135);
    browser_->SetWidth(571);
    browser_->SetHeight(464);
    EXPECT_EQ(browser_->geometry(), QRect(115, 135, 571, 464));
    auto* view = qobject_cast<QWebEngineView*>(browser_->View());
    ASSERT_TRUE(view);
    EXPECT_EQ(browser_->findChild<QWebEngineView*>(), view);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 571, 464));
    // Undeclared character sets read as Windows-1251.
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("Статьи о компьютерах"); }, 30s))
        << "still " << testing::PrintToString(view->title());

    // Collapsing keeps the engine and its page.
    browser_->SetLeft(150);
    browser_->SetTop(160);
    browser_->SetWidth(0);
    browser_->SetHeight(0);
    EXPECT_EQ(browser_->View(), view);
    EXPECT_EQ(view->url(), FileUrl(Root() / "articles" / "art-00.html"));

    // Once created, navigation loads at once.
    browser_->Navigate(ArticleUrl("about.html"));
    browser_->SetWidth(571);
    browser_->SetHeight(464);
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("About"); }, 30s))
        << "still " << testing::PrintToString(view->title());
}

}  // namespace
