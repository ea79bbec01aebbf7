// The disc's lists and indexes read ahead of the clicks that need them: in
// the order a user meets them (the first platform's lists, the screenshot
// index, the other platforms' lists, the old programs' index), each file
// that exists read once, missing ones passed over.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "browsing/ReadAhead.h"
#include "catalogue/DiscPaths.h"
#include "catalogue/DiscWalk.h"
#include "disc/DiscRoot.h"
#include "support/RecordingFiles.h"
#include "support/TempDisc.h"

namespace {

using Strings = std::vector<std::string>;

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

TEST(ReadAheadTest, ThePathsComeInTheOrderAUserMeetsThem)
{
    const Strings paths = browsing::ReadAheadPaths();
    const auto index = std::find(paths.begin(), paths.end(), catalogue::kScreenshotIndexPath);
    ASSERT_NE(index, paths.end());
    ASSERT_NE(index, paths.begin());
    EXPECT_TRUE(std::all_of(paths.begin(), index, [](const std::string& p) { return StartsWith(p, "\\EpocList\\"); }));
    const auto siena =
        std::find_if(index, paths.end(), [](const std::string& p) { return StartsWith(p, "\\SienaList\\"); });
    ASSERT_NE(siena, paths.end());
    EXPECT_TRUE(std::all_of(index + 1, siena, [](const std::string& p) { return StartsWith(p, "\\Series3List\\"); }));
    EXPECT_GT(siena - index, 1);
    EXPECT_EQ(paths.back(), catalogue::kOldSoftIndexPath);
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size()) << "a path twice";
}

// Every list a platform's own root gives the walk is read ahead.
TEST(ReadAheadTest, EveryListOfAPlatformsOwnRootIsAmongThem)
{
    TempDisc tmp;
    const Strings paths = browsing::ReadAheadPaths();
    for (const std::string& path : paths)
        tmp.Write(path, "Program\r\nprogram.sis\r\n");
    const catalogue::DiscWalk walk = catalogue::WalkDisc(tmp.Disc());
    std::size_t own = 0;
    for (const catalogue::WalkList& list : walk.lists) {
        if (!list.underOwnRoot)
            continue;
        ++own;
        EXPECT_NE(std::find(paths.begin(), paths.end(), list.path), paths.end()) << list.path;
    }
    EXPECT_GT(own, 10u);
}

TEST(ReadAheadTest, EachFileThatExistsIsReadOnceInThatOrder)
{
    TempDisc tmp;
    const Strings paths = browsing::ReadAheadPaths();
    // The reads are recorded by file name: a folder's first list whose name no other list has.
    const auto fileName = [](const std::string& p) { return p.substr(p.rfind('\\') + 1); };
    const auto firstOf = [&](const std::string& folder) -> std::string {
        const auto found = std::find_if(paths.begin(), paths.end(), [&](const std::string& p) {
            return StartsWith(p, folder) && std::count_if(paths.begin(), paths.end(), [&](const std::string& q) {
                                                return fileName(q) == fileName(p);
                                            }) == 1;
        });
        if (found == paths.end()) {
            ADD_FAILURE() << "no list of its own name in " << folder;
            return folder + "none.txt";
        }
        return *found;
    };
    // Written in another order than the one they are read in.
    const Strings written = {catalogue::kOldSoftIndexPath, firstOf("\\SienaList\\"), catalogue::kScreenshotIndexPath,
                             firstOf("\\Series3List\\"), firstOf("\\EpocList\\")};
    for (const std::string& path : written)
        tmp.Write(path, "Program\r\nprogram.sis\r\n");
    const auto files = std::make_shared<RecordingFiles>();
    const disc::DiscRoot recorded(tmp.Root(), tmp.CurrentDir(), files);
    {
        browsing::ReadAhead ahead(recorded);
        ahead.Wait();
    }
    const auto nameOf = [&](const std::string& discPath) { return tmp.Host(discPath).filename().string(); };
    Strings existing;
    for (const std::string& name : files->reads) {
        for (const std::string& path : written)
            if (name == nameOf(path))
                existing.push_back(name);
    }
    EXPECT_EQ(existing, (Strings{nameOf(firstOf("\\EpocList\\")), "data.txt", nameOf(firstOf("\\Series3List\\")),
                                 nameOf(firstOf("\\SienaList\\")), "old.txt"}));
}

}  // namespace
