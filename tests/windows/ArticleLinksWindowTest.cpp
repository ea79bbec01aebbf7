// Links in the main window's articles: what the user's click opens, and
// that the article stays when it opens elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include "disc/DiscRoot.h"
#include "platform/PictureHotspot.h"
#include "platform/WebBrowserControl.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/Fakes.h"
#include "support/QtPrinters.h"
#include "support/TempDisc.h"
#include "support/WaitUntil.h"
#include "windows/Unit1.h"

using test_support::WaitUntil;
using namespace std::chrono_literals;

namespace {

// One link per 40-pixel row of the page, each a block the width of the row.
std::string LinksPage(const std::vector<std::string>& links)
{
    std::string page =
        "<html><head><title>Index</title><style>a{position:absolute;left:0;width:300px;"
        "height:30px;display:block}</style></head><body>";
    for (size_t i = 0; i < links.size(); ++i)
        page += "<a style='top:" + std::to_string(40 * i) + "px' " + links[i] + ">link</a>";
    return page + "</body></html>";
}

class ArticleLinksWindowTest : public testing::Test {
protected:
    // The main window shown on a disc folder whose article index links out.
    void ShowFolderDisc()
    {
        ASSERT_TRUE(dir_.isValid());
        TempDisc::WriteAt(Root() / "coll" / "data.txt", "Nothing\r\nnothing.bmp\r\n");
        TempDisc::WriteAt(Root() / "Coll" / "game.sis", "installer");
        TempDisc::WriteAt(Root() / "Coll" / "Old" / "0042" / "prog.app", "program");
        TempDisc::WriteAt(Root() / "articles" / "art-01.html", "<html><head><title>Second</title></head></html>");
        TempDisc::WriteAt(Root() / "articles" / "about.html", "<html><head><title>About</title></head></html>");
        TempDisc::WriteAt(Root() / "articles" / "art-00.html",
                          LinksPage({
                              "href='https://www.example.org/away?a=1&amp;b=2'",
                              "href='https://www.example.org/blank' target='_blank'",
                              "href='#' onclick=\"window.open('https://www.example.org/opened');return false\"",
                              "href='mailto:reader@example.org'",
                              "href='../Coll/game.sis'",
                              "href='../Coll/game.sis' target='_blank'",
                              "href='../Coll/Old/0042/'",
                              "href='file:///etc/hostname'",
                              "href='art-01.html'",
                          }));
        disc_ = std::make_unique<disc::DiscRoot>(
            test_support::FolderDisc(Root(), std::filesystem::path(dir_.path().toStdString())));
        form_ = std::make_unique<TForm1>(*disc_, shell_, "https://www.example.com/");
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }

    std::filesystem::path Root() const { return std::filesystem::path(dir_.path().toStdString()) / "disc"; }
    QUrl IndexUrl() const
    {
        return QUrl::fromLocalFile(QString::fromStdString((Root() / "articles" / "art-00.html").string()));
    }

    // Articles, then the index once it has loaded.
    QWebEngineView* OpenArticles()
    {
        QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, form_->Image4->geometry().center());
        if (!WaitUntil([&] { return form_->WebBrowser1->View() && !form_->WebBrowser1->Starting(); }, 30s))
            return nullptr;
        auto* view = qobject_cast<QWebEngineView*>(form_->WebBrowser1->View());
        return view && view->title() == QStringLiteral("Index") ? view : nullptr;
    }

    void ClickRow(QWebEngineView* view, int row)
    {
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, 40 * row + 15));
    }

    QTemporaryDir dir_;
    std::unique_ptr<disc::DiscRoot> disc_;
    FakeShell shell_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(ArticleLinksWindowTest, LinksOpenOutsideAndTheArticleStays)
{
    ASSERT_NO_FATAL_FAILURE(ShowFolderDisc());
    QWebEngineView* view = OpenArticles();
    ASSERT_TRUE(view) << "the article index did not load";
    // Install opens this path with this kind.
    const std::string installer = disc_->HostPath("\\Coll\\game.sis").string();
    const struct {
        int row;
        std::string target;  // empty: nothing opens
        browsing::OpenTarget kind;
    } cases[] = {
        {0, "https://www.example.org/away?a=1&b=2", browsing::OpenTarget::WebAddress},
        {1, "https://www.example.org/blank", browsing::OpenTarget::WebAddress},
        {2, "https://www.example.org/opened", browsing::OpenTarget::WebAddress},
        {3, "mailto:reader@example.org", browsing::OpenTarget::WebAddress},
        {4, installer, browsing::OpenTarget::Installer},
        {5, installer, browsing::OpenTarget::Installer},
        {6, (Root() / "Coll" / "Old" / "0042").string() + "/", browsing::OpenTarget::Folder},
        {7, "", browsing::OpenTarget::WebAddress},
    };
    for (const auto& link : cases) {
        shell_.opened.clear();
        shell_.kinds.clear();
        ClickRow(view, link.row);
        if (link.target.empty()) {
            // Give a wrong open the time to come.
            QTest::qWait(500);
            EXPECT_TRUE(shell_.opened.empty()) << "row " << link.row << " opened " << shell_.opened.front();
        } else {
            ASSERT_TRUE(WaitUntil([&] { return !shell_.opened.empty(); }, 10s))
                << "row " << link.row << " opened nothing";
            QTest::qWait(200);
            EXPECT_EQ(shell_.opened, std::vector<std::string>{link.target}) << "row " << link.row;
            EXPECT_EQ(shell_.kinds, std::vector<browsing::OpenTarget>{link.kind}) << "row " << link.row;
        }
        EXPECT_EQ(view->url(), IndexUrl()) << "row " << link.row;
        EXPECT_EQ(view->title(), QStringLiteral("Index")) << "row " << link.row;
    }

    // A page on the disc replaces the index, and nothing opens outside.
    shell_.opened.clear();
    ClickRow(view, 8);
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("Second"); }, 10s))
        << "still " << testing::PrintToString(view->title());
    EXPECT_TRUE(shell_.opened.empty());
}

// On a disc image the pages come from the image itself, under the disc
// scheme: relative links climb out of a page's folder as on a folder, its
// pictures load, and what opens outside is a private copy.
TEST_F(ArticleLinksWindowTest, OnAnImagePagesPicturesAndLinksComeFromTheImage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path base = dir.path().toStdString();
    const std::filesystem::path root = base / "disc";
    TempDisc::WriteAt(root / "coll" / "data.txt", "Nothing\r\nnothing.bmp\r\n");
    TempDisc::WriteAt(root / "Coll" / "game.sis", "installer");
    TempDisc::WriteAt(root / "Coll" / "Old" / "0042" / "prog.app", "program");
    TempDisc::WriteAt(root / "articles" / "art-01.html", "<html><head><title>Second</title></head></html>");
    TempDisc::WriteAt(root / "articles" / "about.html", "<html><head><title>About</title></head></html>");
    TempDisc::WriteAt(root / "articles" / "art-00.html", LinksPage({
                                                             "href='../Coll/game.sis'",
                                                             "href='../Coll/Old/0042/'",
                                                             "href='https://www.example.org/away'",
                                                             "href='file:///etc/hostname'",
                                                             "href='sub/deeper.html'",
                                                         }));
    TempDisc::WriteAt(root / "articles" / "sub" / "deeper.html",
                      "<html><head><title>Deeper</title></head><body style='margin:0'>"
                      "<a href='../art-01.html' style='display:block;width:300px;height:30px'>back</a>"
                      "<img id='pic' src='../../images/dot.png'></body></html>");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    std::filesystem::create_directories(root / "images");
    ASSERT_TRUE(picture.save(QString::fromStdString((root / "images" / "dot.png").string())));
    const std::filesystem::path iso = base / "disc.iso";
    disc_images::MakeIso(root, iso);
    std::filesystem::remove_all(root);
    const std::filesystem::path cache = base / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);

    std::string error;
    std::optional<disc::DiscRoot> disc = test_support::OpenDisc(iso, base, error);
    ASSERT_TRUE(disc) << error;
    FakeShell shell;
    auto form = std::make_unique<TForm1>(*disc, shell, "https://www.example.com/");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, form->Image4->geometry().center());
    ASSERT_TRUE(WaitUntil([&] { return form->WebBrowser1->View() && !form->WebBrowser1->Starting(); }, 30s));
    auto* view = qobject_cast<QWebEngineView*>(form->WebBrowser1->View());
    ASSERT_TRUE(view);
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("Index"); }, 10s))
        << "the index did not load from the image: " << testing::PrintToString(view->title());
    EXPECT_EQ(view->url().scheme(), QStringLiteral("disc"));
    EXPECT_EQ(view->url().path(), QStringLiteral("/articles/art-00.html"));
    const auto clickRow = [&](int row) {
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, 40 * row + 15));
    };

    const struct {
        int row;
        std::string target;   // the address, or a copy's name
        const char* inCopy;   // nullptr: an address; else a file of the copy ("" the copy itself)
        const char* content;  // that file's bytes
        browsing::OpenTarget kind;
    } cases[] = {
        {0, "game.sis", "", "installer", browsing::OpenTarget::Installer},
        {1, "0042", "prog.app", "program", browsing::OpenTarget::Folder},
        {2, "https://www.example.org/away", nullptr, nullptr, browsing::OpenTarget::WebAddress},
    };
    for (const auto& link : cases) {
        shell.opened.clear();
        shell.kinds.clear();
        clickRow(link.row);
        ASSERT_TRUE(WaitUntil([&] { return !shell.opened.empty(); }, 10s)) << "row " << link.row << " opened nothing";
        QTest::qWait(200);
        ASSERT_EQ(shell.opened.size(), 1u) << "row " << link.row;
        EXPECT_EQ(shell.kinds, std::vector<browsing::OpenTarget>{link.kind}) << "row " << link.row;
        if (!link.inCopy) {
            EXPECT_EQ(shell.opened[0], link.target);
        } else {
            // A copy in the private folder, not a path inside the image.
            const std::filesystem::path opened = shell.opened[0];
            EXPECT_EQ(opened.filename(), link.target) << "row " << link.row;
            EXPECT_EQ(*opened.lexically_relative(cache).begin(), "discshell") << opened;
            EXPECT_EQ(disc_images::ReadAll(*link.inCopy ? opened / link.inCopy : opened), link.content) << opened;
        }
        EXPECT_EQ(view->title(), QStringLiteral("Index")) << "row " << link.row;
    }

    // A file outside the disc: nothing opens, the index stays.
    shell.opened.clear();
    clickRow(3);
    QTest::qWait(500);
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(view->title(), QStringLiteral("Index"));

    // A page in a folder below, its picture two folders up, and its link back up.
    clickRow(4);
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("Deeper"); }, 10s))
        << "still " << testing::PrintToString(view->title());
    int pictureWidth = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            view->page()->runJavaScript(QStringLiteral("document.getElementById('pic').naturalWidth"),
                                        [&](const QVariant& width) { pictureWidth = width.toInt(); });
            return pictureWidth == 4;
        },
        10s))
        << "the picture did not load: width " << pictureWidth;
    clickRow(0);
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("Second"); }, 10s))
        << "still " << testing::PrintToString(view->title());
    EXPECT_EQ(view->url().path(), QStringLiteral("/articles/art-01.html"));
    EXPECT_TRUE(shell.opened.empty());
    // Only what opened outside was copied out, no page.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cache))
        EXPECT_NE(entry.path().filename(), "articles") << entry.path();

    form.reset();
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
