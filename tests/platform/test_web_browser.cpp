/*
 * Checks that WebBrowserControl creates its web engine only once width and height are both
 * non-zero, loads the latest address into it, and keeps that engine when collapsed again. Qt Test
 * calls initTestCase once to write two pages to a temporary folder, then init and cleanup around
 * each test, so each starts with a new window and a control of zero size. The page titles show
 * which page was loaded and how its bytes were decoded.
 */
#include <QtTest>
#include <QWebEngineView>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "catalogue/Cp1251.h"
#include "platform/WebBrowserControl.h"

using platform::WebBrowserControl;

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

class WebBrowserTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child widget: resetting the window deletes it, and the pointer is
    // stale until init sets it again.
    WebBrowserControl* browser_ = nullptr;

    std::filesystem::path Root() const { return std::filesystem::path(dir_.path().toStdString()) / "disc"; }
    QUrl FileUrl(const std::filesystem::path& path) const { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }
    QUrl ArticleUrl(const char* file) const { return FileUrl(Root() / "articles" / file); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // A page that declares no character set, in Windows-1251: "Статьи".
        // An article as on the disc: Russian text in Windows-1251 with no
        // declared character set; the title is "Статьи о компьютерах".
        const QString text = QStringLiteral(
            "<html><head><title>Статьи о компьютерах</title></head><body><p>В этом разделе собраны "
            "статьи о карманных компьютерах, программах для них и о том, как ими пользоваться "
            "каждый день. Читайте, выбирайте и устанавливайте программы с диска.</p></body></html>");
        // The title can come out right only if the control reads the page as Windows-1251, since
        // nothing in the page says so.
        WriteFile(Root() / "articles" / "art-00.html", Utf8ToCp1251(text.toStdString()));
        WriteFile(Root() / "articles" / "about.html", "<html><head><title>About</title></head></html>");
    }

    void init()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 600);
        browser_ = new WebBrowserControl(window_.get());
        // Zero size is the state in which no engine may exist yet.
        browser_->setGeometry(0, 0, 0, 0);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() { window_.reset(); }

    void navigationBeforeFirstSizeIsOnlyRemembered()
    {
        browser_->Navigate(ArticleUrl("about.html"));
        // The second address replaces the first; nothing is queued.
        browser_->Navigate(ArticleUrl("art-00.html"));
        QCOMPARE(browser_->Address(), FileUrl(Root() / "articles" / "art-00.html"));
        QVERIFY(!browser_->View());
        QVERIFY(!browser_->findChild<QWebEngineView*>());
        // Collapsed places and half sizes still need no engine.
        browser_->SetLeft(150);
        browser_->SetTop(160);
        // 571 wide but still 0 high, so there is no area to show a page in.
        browser_->SetWidth(571);
        QVERIFY(!browser_->View());
        QCOMPARE(browser_->geometry(), QRect(150, 160, 571, 0));
    }

    void firstSizeCreatesTheEngineWithTheLastNavigation()
    {
        browser_->Navigate(ArticleUrl("art-00.html"));
        browser_->SetLeft(115);
        browser_->SetTop(135);
        browser_->SetWidth(571);
        // The last of the four values, and the first moment at which both sizes are non-zero: the
        // engine has to exist when this returns.
        browser_->SetHeight(464);
        QCOMPARE(browser_->geometry(), QRect(115, 135, 571, 464));
        auto* view = qobject_cast<QWebEngineView*>(browser_->View());
        QVERIFY(view);
        // The same view both ways: the one the control reports is the one found among its
        // children.
        QCOMPARE(browser_->findChild<QWebEngineView*>(), view);
        QCOMPARE(view->geometry(), QRect(0, 0, 571, 464));
        // Undeclared character sets read as Windows-1251.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Статьи о компьютерах"), 30000);

        // Collapsing keeps the engine and its page.
        browser_->SetLeft(150);
        browser_->SetTop(160);
        browser_->SetWidth(0);
        browser_->SetHeight(0);
        // The same pointer as before the collapse, so the engine was not torn down and rebuilt.
        QCOMPARE(browser_->View(), view);
        QCOMPARE(view->url(), FileUrl(Root() / "articles" / "art-00.html"));

        // Once created, navigation loads at once.
        browser_->Navigate(ArticleUrl("about.html"));
        browser_->SetWidth(571);
        browser_->SetHeight(464);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("About"), 30000);
    }
};

int main(int argc, char** argv)
{
    // The web engine wants shared OpenGL contexts set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium, inside Qt WebEngine, refuses to start as root with its sandbox on. The variable
    // has to be set before the engine starts.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    WebBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_web_browser.moc"
