#include <gtest/gtest.h>

#include <string>

#include "browsing/ArticleLinks.h"

namespace {

const char* Name(browsing::LinkAction action)
{
    switch (action) {
    case browsing::LinkAction::ShowInside: return "ShowInside";
    case browsing::LinkAction::OpenInBrowser: return "OpenInBrowser";
    case browsing::LinkAction::OpenAsInstaller: return "OpenAsInstaller";
    case browsing::LinkAction::OpenAsFolder: return "OpenAsFolder";
    case browsing::LinkAction::Ignore: return "Ignore";
    }
    return "?";
}

TEST(ArticleLinksTest, PagesStayInsideOtherFilesOpenOutsideTheRestIsIgnored)
{
    const std::string root = "/media/ann/DISC";
    const struct {
        const char* scheme;
        const char* path;
        browsing::LinkAction action;
    } cases[] = {
        // Pages on the disc, in any letter case of their extension.
        {"file", "/media/ann/DISC/articles/art-01.html", browsing::LinkAction::ShowInside},
        {"file", "/media/ann/DISC/ARTICLES/ART-01.HTM", browsing::LinkAction::ShowInside},
        {"file", "/media/ann/DISC/news.shtml", browsing::LinkAction::ShowInside},
        {"file", "/media/ann/DISC/Coll/data.txt", browsing::LinkAction::ShowInside},
        {"file", "/media/ann/DISC/images/shot.JPG", browsing::LinkAction::ShowInside},
        {"file", "/media/ann/DISC/images/shot.png", browsing::LinkAction::ShowInside},
        {"file", "/media/ann/DISC/images/shot.gif", browsing::LinkAction::ShowInside},
        {"FILE", "/media/ann/DISC/articles/about.html", browsing::LinkAction::ShowInside},
        {"file", "/media/ann/DISC/articles/../Coll/readme.txt", browsing::LinkAction::ShowInside},
        // Everything else on the disc opens as Install opens an installer.
        {"file", "/media/ann/DISC/Coll/cardtower.sis", browsing::LinkAction::OpenAsInstaller},
        {"file", "/media/ann/DISC/Coll/chess3.APP", browsing::LinkAction::OpenAsInstaller},
        {"file", "/media/ann/DISC/Coll/tools.zip", browsing::LinkAction::OpenAsInstaller},
        {"file", "/media/ann/DISC/Coll/README", browsing::LinkAction::OpenAsInstaller},
        {"file", "/media/ann/DISC/Coll/page.html.sis", browsing::LinkAction::OpenAsInstaller},
        {"file", "/media/ann/DISC/Coll/метро.sis", browsing::LinkAction::OpenAsInstaller},
        // Folders (their URLs end with a slash) open as a folder.
        {"file", "/media/ann/DISC/Coll/Old/0042/", browsing::LinkAction::OpenAsFolder},
        {"file", "/media/ann/DISC/", browsing::LinkAction::OpenAsFolder},
        // Outside the disc nothing opens, pages or not, however it is reached.
        {"file", "/etc/passwd", browsing::LinkAction::Ignore},
        {"file", "/home/ann/page.html", browsing::LinkAction::Ignore},
        {"file", "/media/ann/DISC/../other/page.html", browsing::LinkAction::Ignore},
        {"file", "/media/ann/DISC/articles/../../setup.sis", browsing::LinkAction::Ignore},
        {"file", "/media/ann/DISC2/articles/art-00.html", browsing::LinkAction::Ignore},
        {"file", "/media/ann", browsing::LinkAction::Ignore},
        {"file", "", browsing::LinkAction::Ignore},
        {"file", "relative/art-00.html", browsing::LinkAction::Ignore},
        // A disc image's own URLs name files below the root, decided alike.
        {"disc", "/articles/art-01.html", browsing::LinkAction::ShowInside},
        {"DISC", "/IMAGES/shot.JPG", browsing::LinkAction::ShowInside},
        {"disc", "/articles/../Coll/data.txt", browsing::LinkAction::ShowInside},
        {"disc", "/Coll/cardtower.sis", browsing::LinkAction::OpenAsInstaller},
        {"disc", "/Coll/метро.sis", browsing::LinkAction::OpenAsInstaller},
        {"disc", "/Coll/Old/0042/", browsing::LinkAction::OpenAsFolder},
        {"disc", "/", browsing::LinkAction::OpenAsFolder},
        {"disc", "/../etc/passwd", browsing::LinkAction::Ignore},
        {"disc", "/articles/../../setup.sis", browsing::LinkAction::Ignore},
        {"disc", "/articles/../../DISC/articles/art-00.html", browsing::LinkAction::Ignore},
        {"disc", "articles/art-00.html", browsing::LinkAction::Ignore},
        {"disc", "", browsing::LinkAction::Ignore},
        // Any other scheme goes to the user's browser, whatever the path.
        {"http", "", browsing::LinkAction::OpenInBrowser},
        {"https", "", browsing::LinkAction::OpenInBrowser},
        {"HTTPS", "", browsing::LinkAction::OpenInBrowser},
        {"ftp", "", browsing::LinkAction::OpenInBrowser},
        {"mailto", "", browsing::LinkAction::OpenInBrowser},
        {"https", "/media/ann/DISC/articles/art-00.html", browsing::LinkAction::OpenInBrowser},
        // Schemes that mean something only inside the page.
        {"about", "", browsing::LinkAction::Ignore},
        {"data", "", browsing::LinkAction::Ignore},
        {"blob", "", browsing::LinkAction::Ignore},
        {"javascript", "", browsing::LinkAction::Ignore},
        {"", "/media/ann/DISC/articles/art-00.html", browsing::LinkAction::Ignore},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Name(browsing::ArticleLinkAction(root, c.scheme, c.path)), Name(c.action))
            << c.scheme << ": " << c.path;
}

TEST(ArticleLinksTest, TheRootMayEndWithASlashOrBeTheFileSystemRoot)
{
    EXPECT_EQ(browsing::ArticleLinkAction("/media/ann/DISC/", "file", "/media/ann/DISC/articles/art-00.html"),
              browsing::LinkAction::ShowInside);
    EXPECT_EQ(browsing::ArticleLinkAction("/media/ann/DISC/", "file", "/media/ann/DISC2/articles/art-00.html"),
              browsing::LinkAction::Ignore);
    EXPECT_EQ(browsing::ArticleLinkAction("/", "file", "/Coll/cardtower.sis"), browsing::LinkAction::OpenAsInstaller);
    EXPECT_EQ(browsing::ArticleLinkAction("", "file", "/Coll/cardtower.sis"), browsing::LinkAction::Ignore);
    EXPECT_EQ(browsing::ArticleLinkAction("/media/ann/DISC/", "disc", "/articles/art-00.html"),
              browsing::LinkAction::ShowInside);
    EXPECT_EQ(browsing::ArticleLinkAction("/", "disc", "/Coll/cardtower.sis"), browsing::LinkAction::OpenAsInstaller);
    EXPECT_EQ(browsing::ArticleLinkAction("", "disc", "/Coll/cardtower.sis"), browsing::LinkAction::Ignore);
}

}  // namespace
