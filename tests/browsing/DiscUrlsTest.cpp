#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "browsing/DiscUrls.h"

namespace {

TEST(DiscUrlRelativePath, NamesAPathBelowTheRootOrNothing)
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
        EXPECT_EQ(DiscUrlRelativePath(c.urlPath), c.relative) << c.urlPath;
    EXPECT_EQ(DiscUrlRelativePath(std::string("/articles/a\0.html", 17)), std::nullopt);
}

TEST(DiscFileMimeType, ByExtensionInAnyCase)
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
        EXPECT_EQ(DiscFileMimeType(c.path), c.type) << c.path;
}

}  // namespace
