// The bundled sample disc must hold together: every program its lists show
// installs, every screenshot it indexes exists, and every list is reachable
// from a node of the built-in tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "catalogue/CategoryTree.h"
#include "base/Cp1251.h"
#include "disc/DiscRoot.h"
#include "catalogue/Lookups.h"
#include "support/DiscRoots.h"

namespace {

namespace fs = std::filesystem;

struct CategoryList {
    int32_t platform;
    std::string nodeText;  // Windows-1251 bytes, as the tree holds it
};

// Every category list on the sample disc, by the platform and node text that reach it.
std::vector<CategoryList> SampleDiscLists()
{
    const fs::path disc = SAMPLE_DISC_DIR;
    const std::vector<std::pair<int32_t, std::string>> dirs = {{1, "EpocList"}, {2, "Series3List"}, {3, "SienaList"}};
    std::vector<CategoryList> lists;
    for (const auto& [platform, dir] : dirs) {
        for (const auto& entry : fs::recursive_directory_iterator(disc / dir)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".txt")
                continue;
            std::string relative = fs::relative(entry.path(), disc / dir).replace_extension().generic_string();
            lists.push_back({platform, base::Utf8ToCp1251(relative)});
        }
    }
    return lists;
}

void CollectTexts(const std::vector<catalogue::CategoryNode>& nodes, std::set<std::string>& texts)
{
    for (const catalogue::CategoryNode& node : nodes) {
        texts.insert(node.text);
        CollectTexts(node.children, texts);
    }
}

TEST(SampleDiscTest, HasListsForEveryPlatform)
{
    std::set<int32_t> platforms;
    for (const CategoryList& list : SampleDiscLists())
        platforms.insert(list.platform);
    EXPECT_EQ(platforms, (std::set<int32_t>{1, 2, 3}));
}

TEST(SampleDiscTest, EveryListIsNamedByATreeNode)
{
    std::set<std::string> texts;
    CollectTexts(catalogue::CategoryTree(), texts);
    for (const CategoryList& list : SampleDiscLists())
        EXPECT_TRUE(texts.count(list.nodeText)) << base::Cp1251ToUtf8(list.nodeText);
}

TEST(SampleDiscTest, EveryListedProgramInstalls)
{
    disc::DiscRoot disc = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    int programs = 0;
    for (const CategoryList& list : SampleDiscLists()) {
        if (catalogue::IsOldSoftNodeText(list.nodeText))
            continue;  // old programs are opened as folders, below
        const std::string path = catalogue::CategoryListPath(list.platform, list.nodeText);
        for (const std::string& name : catalogue::ProgramNamesIn(catalogue::CategoryListLines(disc, path))) {
            ++programs;
            const auto installer = catalogue::InstallTarget(disc, list.platform, path, name);
            ASSERT_TRUE(installer.has_value()) << base::Cp1251ToUtf8(path) << ": " << base::Cp1251ToUtf8(name);
            EXPECT_TRUE(fs::is_regular_file(disc.HostPath(*installer))) << base::Cp1251ToUtf8(*installer);
        }
    }
    EXPECT_GT(programs, 10);
}

TEST(SampleDiscTest, EveryOldProgramHasAFolderAndAScreenshot)
{
    disc::DiscRoot disc = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const std::string path = catalogue::CategoryListPath(1, "Old Soft");
    const catalogue::Lines names = catalogue::ProgramNamesIn(catalogue::CategoryListLines(disc, path));
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const catalogue::Lines folders = catalogue::OldSoftFolders(disc, name);
        ASSERT_FALSE(folders.empty()) << name;
        for (const std::string& folder : folders) {
            EXPECT_TRUE(fs::is_directory(disc.HostPath(catalogue::kOldSoftDir + folder))) << folder;
            EXPECT_TRUE(disc.FileExists(catalogue::kOldSoftScreenDir + folder + ".jpg")) << folder;
        }
    }
}

TEST(SampleDiscTest, EveryIndexedScreenshotExists)
{
    disc::DiscRoot disc = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    const catalogue::Lines index = catalogue::LoadLines(disc, catalogue::kScreenshotIndexPath);
    ASSERT_GE(index.size(), 2u);
    for (size_t i = 0; i + 1 < index.size(); i += 2)
        EXPECT_TRUE(disc.FileExists("\\images\\" + index[i + 1])) << base::Cp1251ToUtf8(index[i + 1]);
}

}  // namespace
