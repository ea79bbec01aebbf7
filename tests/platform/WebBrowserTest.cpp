// The web browser control: a web engine made only once
// the control first has a size.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "base/Cp1251.h"
#include "platform/QtTranslations.h"
#include "platform/WebBrowserControl.h"
#include "support/QtPrinters.h"
#include "support/TempDisc.h"
#include "support/WaitUntil.h"

using platform::WebBrowserControl;
using test_support::WaitUntil;
using namespace std::chrono_literals;

namespace {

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
        TempDisc::WriteAt(Root() / "articles" / "art-00.html", base::Utf8ToCp1251(text.toStdString()));
        TempDisc::WriteAt(Root() / "articles" / "about.html", "<html><head><title>About</title></head></html>");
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

    // Sizes the control with an article to show and waits for the engine to
    // start; the engine's view, or nullptr (a failure) if it has none.
    QWebEngineView* ShowStartedArticle(const char* file)
    {
        browser_->Navigate(ArticleUrl(file));
        browser_->setGeometry(0, 0, 571, 464);
        browser_->SetHeight(464);
        EXPECT_TRUE(WaitUntil([&] { return !browser_->Starting(); }, 30s)) << "the engine did not start";
        return qobject_cast<QWebEngineView*>(browser_->View());
    }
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
    // The engine starts in steps of the event loop.
    ASSERT_TRUE(WaitUntil([&] { return browser_->View() != nullptr; }, 30s));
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

namespace {

TEST_F(WebBrowserTest, TheBusyCursorShowsWhileTheEngineStartsUntilThePageHasLoaded)
{
    ASSERT_FALSE(QApplication::overrideCursor());
    browser_->Navigate(ArticleUrl("art-00.html"));
    browser_->setGeometry(115, 135, 571, 464);
    browser_->SetHeight(464);
    // The engine starts later, in turns of the event loop; the cursor says so at once.
    EXPECT_FALSE(browser_->View());
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_TRUE(browser_->Starting());
    ASSERT_TRUE(WaitUntil([&] { return !browser_->Starting(); }, 30s));
    EXPECT_FALSE(QApplication::overrideCursor());
    auto* view = qobject_cast<QWebEngineView*>(browser_->View());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->title(), QStringLiteral("Статьи о компьютерах"));

    // Later pages load without it.
    browser_->Navigate(ArticleUrl("about.html"));
    EXPECT_FALSE(QApplication::overrideCursor());
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("About"); }, 30s));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(WebBrowserTest, AFailedFirstLoadRestoresTheCursorToo)
{
    browser_->Navigate(ArticleUrl("missing.html"));
    browser_->setGeometry(0, 0, 300, 200);
    browser_->SetHeight(200);
    EXPECT_TRUE(QApplication::overrideCursor());
    ASSERT_TRUE(WaitUntil([&] { return !browser_->Starting(); }, 30s));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(WebBrowserTest, TheContextMenuHasBackForwardReloadAndCopyInRussian)
{
    platform::InstallQtTranslations(*QCoreApplication::instance());
    QWebEngineView* view = ShowStartedArticle("art-00.html");
    ASSERT_TRUE(view);

    // The engine asks for the menu after a right click in the page.
    QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, QPoint(50, 50));
    QMenu* menu = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        },
        10s))
        << "no context menu";
    const QList<QAction*> expected = {view->pageAction(QWebEnginePage::Back), view->pageAction(QWebEnginePage::Forward),
                                      view->pageAction(QWebEnginePage::Reload), view->pageAction(QWebEnginePage::Copy)};
    EXPECT_EQ(menu->actions(), expected);
    // Qt's own texts, in the window's language.
    const QStringList english = {QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Reload"),
                                 QStringLiteral("Copy")};
    for (qsizetype i = 0; i < menu->actions().size(); ++i) {
        QString text = menu->actions()[i]->text();
        EXPECT_NE(text.remove(QLatin1Char('&')), english[i]);
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; }))
            << text.toStdString();
    }
    menu->close();
}

// Links the page follows are offered to the handler; one it refuses leaves
// the page as it was, whether it would have replaced the page or opened a
// window.
TEST_F(WebBrowserTest, LinksAndNewWindowsAskTheHandlerAndARefusedOneKeepsThePage)
{
    TempDisc::WriteAt(Root() / "articles" / "links.html",
                      "<html><head><title>Links</title><style>a{position:absolute;left:0;width:300px;height:30px;"
                      "display:block}</style></head><body>"
                      "<a style='top:0' href='https://www.example.org/away'>away</a>"
                      "<a style='top:40px' href='https://www.example.org/blank' target='_blank'>blank</a>"
                      "<a style='top:80px' href='#' onclick=\"window.open('https://www.example.org/opened');return "
                      "false\">opened</a>"
                      "<a style='top:120px' href='about.html' target='_blank'>about</a>"
                      "</body></html>");
    std::vector<QUrl> asked;
    browser_->SetLinkHandler([&](const QUrl& url) {
        asked.push_back(url);
        return url.isLocalFile();
    });
    QWebEngineView* view = ShowStartedArticle("links.html");
    ASSERT_TRUE(view);
    ASSERT_EQ(view->title(), QStringLiteral("Links"));

    const struct {
        int y;
        const char* url;
    } refused[] = {
        {15, "https://www.example.org/away"},
        {55, "https://www.example.org/blank"},
        {95, "https://www.example.org/opened"},
    };
    for (const auto& link : refused) {
        asked.clear();
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, link.y));
        ASSERT_TRUE(WaitUntil([&] { return !asked.empty(); }, 10s)) << link.url << " never reached the handler";
        EXPECT_EQ(asked, std::vector<QUrl>{QUrl(link.url)});
        // Nothing else happens: the page stays.
        QTest::qWait(300);
        EXPECT_EQ(view->url(), ArticleUrl("links.html")) << link.url;
        EXPECT_EQ(view->title(), QStringLiteral("Links")) << link.url;
    }

    // A new window for a page the handler lets in shows it in the view.
    asked.clear();
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, 135));
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("About"); }, 10s))
        << "still " << testing::PrintToString(view->title());
    EXPECT_EQ(asked, std::vector<QUrl>{ArticleUrl("about.html")});
}

}  // namespace

namespace {

// Started early, the engine starts without a view, a page or the busy
// cursor, and only once however often it is asked.
TEST_F(WebBrowserTest, AnEarlyStartStartsTheEngineOnceWithoutAViewOrTheBusyCursor)
{
    QSignalSpy begun(browser_, &WebBrowserControl::EngineStartBegun);
    browser_->StartEngineEarly();
    browser_->StartEngineEarly();
    EXPECT_EQ(begun.count(), 1);
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(browser_->Starting());
    ASSERT_TRUE(WaitUntil([&] { return browser_->EngineStarted(); }, 30s)) << "the engine did not start";
    browser_->StartEngineEarly();
    QTest::qWait(100);
    EXPECT_EQ(begun.count(), 1);
    EXPECT_FALSE(browser_->View());
    EXPECT_FALSE(browser_->findChild<QWebEngineView*>());
    EXPECT_FALSE(QApplication::overrideCursor());

    // The first size has only the view to make: the cursor shows from it
    // until the page has loaded, as without the early start.
    QWebEngineView* view = ShowStartedArticle("art-00.html");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->title(), QStringLiteral("Статьи о компьютерах"));
    EXPECT_EQ(begun.count(), 1);
    EXPECT_FALSE(QApplication::overrideCursor());
}

// A first size that comes while the early start runs continues it: one
// start, one view, one request for the page.
TEST_F(WebBrowserTest, AFirstSizeDuringTheEarlyStartLoadsThePageOnce)
{
    std::map<QString, int> requests;
    browser_->SetDiscReader([&requests](const QUrl& url, platform::webengine::WebViewHooks::DiscFileAnswer answer) {
        ++requests[url.path()];
        // Answered later, as a page read away from the window is.
        QTimer::singleShot(50, [answer] {
            answer(true, "<html><head><title>From the disc</title></head><body>text</body></html>", "text/html");
        });
    });
    QSignalSpy begun(browser_, &WebBrowserControl::EngineStartBegun);
    browser_->StartEngineEarly();
    browser_->Navigate(QUrl(QStringLiteral("disc:/articles/art-00.html")));
    browser_->setGeometry(0, 0, 571, 464);
    browser_->SetHeight(464);
    ASSERT_FALSE(browser_->EngineStarted());
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_TRUE(browser_->Starting());
    // A second early start meanwhile changes nothing.
    browser_->StartEngineEarly();
    ASSERT_TRUE(WaitUntil([&] { return !browser_->Starting(); }, 30s)) << "the page did not load";
    EXPECT_FALSE(QApplication::overrideCursor());
    auto* view = qobject_cast<QWebEngineView*>(browser_->View());
    ASSERT_TRUE(view);
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("From the disc"); }, 10s))
        << "still " << testing::PrintToString(view->title());
    // A second load would come soon after the first.
    QTest::qWait(500);
    EXPECT_EQ(begun.count(), 1);
    EXPECT_EQ(browser_->findChildren<QWebEngineView*>().size(), 1);
    EXPECT_EQ(requests[QStringLiteral("/articles/art-00.html")], 1);
}

}  // namespace
