#include <gtest/gtest.h>

#include <string>

#include "browsing/ArticleLinks.h"

namespace {

const char* Name(LinkAction action)
{
    switch (action) {
    case LinkAction::ShowInside: return "ShowInside";
    case LinkAction::OpenInBrowser: return "OpenInBrowser";
    case LinkAction::OpenAsInstaller: return "OpenAsInstaller";
    case LinkAction::OpenAsFolder: return "OpenAsFolder";
    case LinkAction::Ignore: return "Ignore";
    }
    return "?";
}

TEST(ArticleLinksTest, PagesStayInsideOtherFilesOpenOutsideTheRestIsIgnored)
{
    const std::string root = "/media/ann/DISC";
    const struct {
        const char* scheme;
        const char* path;
        LinkAction action;
    } cases[] = {
        // Pages on the disc, in any letter case of their extension.
        {"file", "/media/ann/DISC/articles/art-01.html", LinkAction::ShowInside},
        {"file", "/media/ann/DISC/ARTICLES/ART-01.HTM", LinkAction::ShowInside},
        {"file", "/media/ann/DISC/news.shtml", LinkAction::ShowInside},
        {"file", "/media/ann/DISC/Coll/data.txt", LinkAction::ShowInside},
        {"file", "/media/ann/DISC/images/shot.JPG", LinkAction::ShowInside},
        {"file", "/media/ann/DISC/images/shot.png", LinkAction::ShowInside},
        {"file", "/media/ann/DISC/images/shot.gif", LinkAction::ShowInside},
        {"FILE", "/media/ann/DISC/articles/about.html", LinkAction::ShowInside},
        {"file", "/media/ann/DISC/articles/../Coll/readme.txt", LinkAction::ShowInside},
        // Everything else on the disc opens as Install opens an installer.
        {"file", "/media/ann/DISC/Coll/cardtower.sis", LinkAction::OpenAsInstaller},
        {"file", "/media/ann/DISC/Coll/chess3.APP", LinkAction::OpenAsInstaller},
        {"file", "/media/ann/DISC/Coll/tools.zip", LinkAction::OpenAsInstaller},
        {"file", "/media/ann/DISC/Coll/README", LinkAction::OpenAsInstaller},
        {"file", "/media/ann/DISC/Coll/page.html.sis", LinkAction::OpenAsInstaller},
        {"file", "/media/ann/DISC/Coll/метро.sis", LinkAction::OpenAsInstaller},
        // Folders (their URLs end with a slash) open as a folder.
        {"file", "/media/ann/DISC/Coll/Old/0042/", LinkAction::OpenAsFolder},
        {"file", "/media/ann/DISC/", LinkAction::OpenAsFolder},
        // Outside the disc nothing opens, pages or not, however it is reached.
        {"file", "/etc/passwd", LinkAction::Ignore},
        {"file", "/home/ann/page.html", LinkAction::Ignore},
        {"file", "/media/ann/DISC/../other/page.html", LinkAction::Ignore},
        {"file", "/media/ann/DISC/articles/../../setup.sis", LinkAction::Ignore},
        {"file", "/media/ann/DISC2/articles/art-00.html", LinkAction::Ignore},
        {"file", "/media/ann", LinkAction::Ignore},
        {"file", "", LinkAction::Ignore},
        {"file", "relative/art-00.html", LinkAction::Ignore},
        // A disc image's own URLs name files below the root, decided alike.
        {"disc", "/articles/art-01.html", LinkAction::ShowInside},
        {"DISC", "/IMAGES/shot.JPG", LinkAction::ShowInside},
        {"disc", "/articles/../Coll/data.txt", LinkAction::ShowInside},
        {"disc", "/Coll/cardtower.sis", LinkAction::OpenAsInstaller},
        {"disc", "/Coll/метро.sis", LinkAction::OpenAsInstaller},
        {"disc", "/Coll/Old/0042/", LinkAction::OpenAsFolder},
        {"disc", "/", LinkAction::OpenAsFolder},
        {"disc", "/../etc/passwd", LinkAction::Ignore},
        {"disc", "/articles/../../setup.sis", LinkAction::Ignore},
        {"disc", "/articles/../../DISC/articles/art-00.html", LinkAction::Ignore},
        {"disc", "articles/art-00.html", LinkAction::Ignore},
        {"disc", "", LinkAction::Ignore},
        // Any other scheme goes to the user's browser, whatever the path.
        {"http", "", LinkAction::OpenInBrowser},
        {"https", "", LinkAction::OpenInBrowser},
        {"HTTPS", "", LinkAction::OpenInBrowser},
        {"ftp", "", LinkAction::OpenInBrowser},
        {"mailto", "", LinkAction::OpenInBrowser},
        {"https", "/media/ann/DISC/articles/art-00.html", LinkAction::OpenInBrowser},
        // Schemes that mean something only inside the page.
        {"about", "", LinkAction::Ignore},
        {"data", "", LinkAction::Ignore},
        {"blob", "", LinkAction::Ignore},
        {"javascript", "", LinkAction::Ignore},
        {"", "/media/ann/DISC/articles/art-00.html", LinkAction::Ignore},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Name(ArticleLinkAction(root, c.scheme, c.path)), Name(c.action)) << c.scheme << ": " << c.path;
}

TEST(ArticleLinksTest, TheRootMayEndWithASlashOrBeTheFileSystemRoot)
{
    EXPECT_EQ(ArticleLinkAction("/media/ann/DISC/", "file", "/media/ann/DISC/articles/art-00.html"),
              LinkAction::ShowInside);
    EXPECT_EQ(ArticleLinkAction("/media/ann/DISC/", "file", "/media/ann/DISC2/articles/art-00.html"),
              LinkAction::Ignore);
    EXPECT_EQ(ArticleLinkAction("/", "file", "/Coll/cardtower.sis"), LinkAction::OpenAsInstaller);
    EXPECT_EQ(ArticleLinkAction("", "file", "/Coll/cardtower.sis"), LinkAction::Ignore);
    EXPECT_EQ(ArticleLinkAction("/media/ann/DISC/", "disc", "/articles/art-00.html"), LinkAction::ShowInside);
    EXPECT_EQ(ArticleLinkAction("/", "disc", "/Coll/cardtower.sis"), LinkAction::OpenAsInstaller);
    EXPECT_EQ(ArticleLinkAction("", "disc", "/Coll/cardtower.sis"), LinkAction::Ignore);
}

}  // namespace
