#include "browsing/ReadAhead.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "catalogue/CategoryTree.h"
#include "catalogue/DiscPaths.h"
#include "catalogue/Lookups.h"
#include "catalogue/TextFile.h"
#include "disc/DiscRoot.h"

namespace browsing {

namespace {

void AddLists(int32_t platform, const catalogue::CategoryNode& node, std::vector<std::string>& paths)
{
    // A category the tree shows in two places has one list.
    std::string path = catalogue::CategoryListPath(platform, node.text);
    if (std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.push_back(std::move(path));
    for (const catalogue::CategoryNode& child : node.children)
        AddLists(platform, child, paths);
}

void AddPlatform(int32_t platform, std::vector<std::string>& paths)
{
    for (const catalogue::CategoryNode& root : catalogue::CategoryTree()) {
        if (catalogue::PlatformOfNodeText(root.text) == platform) {
            for (const catalogue::CategoryNode& child : root.children)
                AddLists(platform, child, paths);
        }
    }
}

}  // namespace

std::vector<std::string> ReadAheadPaths()
{
    std::vector<std::string> paths;
    AddPlatform(1, paths);
    paths.push_back(catalogue::kScreenshotIndexPath);
    AddPlatform(2, paths);
    AddPlatform(3, paths);
    paths.push_back(catalogue::kOldSoftIndexPath);
    return paths;
}

ReadAhead::ReadAhead(const disc::DiscRoot& disc)
    : thread_([&disc](std::stop_token stop) {
          for (const std::string& path : ReadAheadPaths()) {
              if (stop.stop_requested())
                  return;
              try {
                  const disc::DiscFile file = disc.File(path);
                  // As far as a list is ever read; the bytes go at once.
                  file.StreamRange(0, catalogue::kMaxTextFileBytes, [](const uint8_t*, std::size_t) {});
              } catch (const std::exception&) {
                  // Passed over: the click that reads it meets its error.
              }
          }
      })
{
}

}  // namespace browsing
