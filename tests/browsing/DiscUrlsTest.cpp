#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "browsing/DiscUrls.h"
#include "disc/DiscRoot.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/TempDisc.h"

namespace {

TEST(DiscUrlsTest, RelativePathNamesAPathBelowTheRootOrNothing)
{
    const struct {
        const char* urlPath;
        std::optional<std::string> relative;
    } cases[] = {
        {"/articles/art-01.html", "articles/art-01.html"},
        {"/ARTICLES/Art-01.HTM", "ARTICLES/Art-01.HTM"},
        {"/index.html", "index.html"},
        {"/articles/../images/shot.jpg", "images/shot.jpg"},
        {"/articles/./sub/../art-02.html", "articles/art-02.html"},
        {"//articles//art-01.html", "articles/art-01.html"},
        {"/Coll/Old/0042/", "Coll/Old/0042/"},
        {"/Coll/Old/0042/..", "Coll/Old/"},
        {"/Coll/.", "Coll/"},
        {"/Coll/метро.sis", "Coll/метро.sis"},
        {"/", ""},
        {"/articles/..", ""},
        // Climbing above the root names nothing, even to come back.
        {"/..", std::nullopt},
        {"/../etc/passwd", std::nullopt},
        {"/articles/../../etc/passwd", std::nullopt},
        {"/articles/../../articles/art-01.html", std::nullopt},
        {"/a/b/../../../a/b", std::nullopt},
        // Only absolute paths, and no NUL byte.
        {"", std::nullopt},
        {"articles/art-01.html", std::nullopt},
        {"../x.html", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browsing::DiscUrlRelativePath(c.urlPath), c.relative) << c.urlPath;
    EXPECT_EQ(browsing::DiscUrlRelativePath(std::string("/articles/a\0.html", 17)), std::nullopt);
}

TEST(DiscUrlsTest, MimeTypeByExtensionInAnyCase)
{
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"articles/art-01.html", "text/html"},
        {"articles/ART-01.HTM", "text/html"},
        {"news.shtml", "text/html"},
        {"page.xhtml", "application/xhtml+xml"},
        {"Coll/data.txt", "text/plain"},
        {"style.CSS", "text/css"},
        {"menu.js", "text/javascript"},
        {"images/shot.JPG", "image/jpeg"},
        {"images/shot.jpeg", "image/jpeg"},
        {"images/shot.gif", "image/gif"},
        {"images/shot.png", "image/png"},
        {"images/cardtower.bmp", "image/bmp"},
        {"images/logo.svg", "image/svg+xml"},
        {"favicon.ico", "image/x-icon"},
        {"Coll/cardtower.sis", "application/octet-stream"},
        {"Coll/README", "application/octet-stream"},
        {"page.html.sis", "application/octet-stream"},
        {"html", "application/octet-stream"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browsing::DiscFileMimeType(c.path), c.type) << c.path;
}

// A page's address becomes a host file on a folder and a disc URL on an
// image; a site's address stays as it is on both.
TEST(DiscUrlsTest, PagesAreHostFilesOnAFolderAndDiscUrlsOnAnImage)
{
    TempDisc temp;
    temp.Write("\\articles\\art-00.html", "first");
    temp.Write("\\articles\\sub\\page.htm", "below");
    temp.Write("\\Coll\\cardtower.sis", "installer");
    const std::filesystem::path iso = temp.Base() / "disc.iso";
    disc_images::MakeIso(temp.Root(), iso);
    setenv("XDG_CACHE_HOME", (temp.Base() / "cache").c_str(), 1);
    std::string error;
    const std::optional<disc::DiscRoot> folder = test_support::OpenDisc(temp.Root(), temp.CurrentDir(), error);
    ASSERT_TRUE(folder) << error;
    const std::optional<disc::DiscRoot> image = test_support::OpenDisc(iso, temp.CurrentDir(), error);
    ASSERT_TRUE(image) << error;
    unsetenv("XDG_CACHE_HOME");

    using Kind = browsing::PageLocation::Kind;
    const struct {
        const char* address;
        Kind onFolder;
        std::string folderText;
        std::string imageUrlPath;  // "" where the address stays a web address
    } cases[] = {
        {"\\ARTICLES\\Art-00.html", Kind::HostFile, (temp.Root() / "articles/art-00.html").string(),
         "/articles/art-00.html"},
        {"\\Articles\\SUB\\page.htm", Kind::HostFile, (temp.Root() / "articles/sub/page.htm").string(),
         "/articles/sub/page.htm"},
        {"https://www.example.com/", Kind::Web, "https://www.example.com/", ""},
    };
    for (const auto& c : cases) {
        const browsing::PageLocation onFolder = browsing::LocatePage(*folder, c.address);
        EXPECT_EQ(onFolder.kind, c.onFolder) << c.address;
        EXPECT_EQ(onFolder.text, c.folderText) << c.address;
        const browsing::PageLocation onImage = browsing::LocatePage(*image, c.address);
        EXPECT_EQ(onImage.kind, c.imageUrlPath.empty() ? Kind::Web : Kind::DiscUrl) << c.address;
        EXPECT_EQ(onImage.text, c.imageUrlPath.empty() ? c.folderText : c.imageUrlPath) << c.address;
    }
    // A relative address is below no root: on an image it names nothing.
    EXPECT_EQ(browsing::LocatePage(*image, "articles\\art-00.html").text, "/..");
    EXPECT_FALSE(browsing::ServeDiscPage(*image, browsing::LocatePage(*image, "articles\\art-00.html").text));

    // Served from the image by exact name, with the type of its extension.
    const std::optional<browsing::DiscPage> page = browsing::ServeDiscPage(*image, "/articles/sub/../art-00.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(std::string(page->bytes.begin(), page->bytes.end()), "first");
    EXPECT_EQ(page->mimeType, "text/html");
    for (const char* nothing : {"/ARTICLES/art-00.html", "/articles/", "/articles", "/", "/../disc.iso", "relative"})
        EXPECT_FALSE(browsing::ServeDiscPage(*image, nothing)) << nothing;
}

}  // namespace
