#pragma once

// The lists of the benchmarks' generated discs: 127 category lists, every
// node of the tree under its own root, then other roots' categories, and the
// host file of a disc path below the root.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "catalogue/CategoryTree.h"
#include "base/Cp1251.h"
#include "catalogue/Lookups.h"

namespace bench {

inline constexpr std::size_t kLists = 127;

// The host file of a disc path below the root.
inline std::filesystem::path Host(const std::filesystem::path& root, const std::string& discPath)
{
    std::filesystem::path host = root;
    std::string part;
    for (char c : discPath + "\\") {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                host /= base::Cp1251ToUtf8(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return host;
}

struct ListSlot {
    int32_t platform;
    std::string path;
};

inline void CollectPaths(int32_t platform, const catalogue::CategoryNode& node, std::set<std::string>& seen,
                         std::vector<ListSlot>& slots)
{
    if (!catalogue::IsOldSoftNodeText(node.text)) {
        const std::string path = catalogue::CategoryListPath(platform, node.text);
        if (seen.insert(path).second)
            slots.push_back({platform, path});
    }
    for (const catalogue::CategoryNode& child : node.children)
        CollectPaths(platform, child, seen, slots);
}

// 127 lists: every node under its own root, then other roots' categories.
inline std::vector<ListSlot> ListSlots()
{
    std::vector<ListSlot> slots;
    std::set<std::string> seen;
    for (const catalogue::CategoryNode& root : catalogue::CategoryTree())
        CollectPaths(*catalogue::PlatformOfNodeText(root.text), root, seen, slots);
    for (const catalogue::CategoryNode& root : catalogue::CategoryTree()) {
        for (int32_t platform = 1; platform <= 3 && slots.size() < kLists; ++platform) {
            if (catalogue::PlatformOfNodeText(root.text) != platform)
                for (const catalogue::CategoryNode& child : root.children)
                    CollectPaths(platform, child, seen, slots);
        }
    }
    slots.resize(kLists);
    return slots;
}

// A disc path's prefix for the installers of a platform's lists.
inline std::string InstallerFolder(int32_t platform)
{
    return platform == 2 ? "\\Coll\\Series3\\" : "\\Coll\\";
}

}  // namespace bench
