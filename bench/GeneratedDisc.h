#pragma once

// The generated disc of the benchmarks and the soak run: 20,000 programs in
// 127 lists (every category of the built-in tree, then other platforms'
// categories), each with an installer and a 1 x 1 screenshot in the index.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "catalogue/CategoryTree.h"
#include "catalogue/Cp1251.h"
#include "catalogue/DiscPaths.h"
#include "catalogue/Lookups.h"

namespace bench {

namespace fs = std::filesystem;

constexpr int kPrograms = 20000;
constexpr std::size_t kLists = 127;

// The host file of a disc path below the root.
inline fs::path Host(const fs::path& root, const std::string& discPath)
{
    fs::path host = root;
    std::string part;
    for (char c : discPath + "\\") {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                host /= Cp1251ToUtf8(part);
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

inline void CollectPaths(int32_t platform, const CategoryNode& node, std::set<std::string>& seen,
                         std::vector<ListSlot>& slots)
{
    if (!IsOldSoftNodeText(node.text)) {
        const std::string path = CategoryListPath(platform, node.text);
        if (seen.insert(path).second)
            slots.push_back({platform, path});
    }
    for (const CategoryNode& child : node.children)
        CollectPaths(platform, child, seen, slots);
}

// 127 lists: every node under its own root, then other roots' categories.
inline std::vector<ListSlot> ListSlots()
{
    std::vector<ListSlot> slots;
    std::set<std::string> seen;
    for (const CategoryNode& root : CategoryTree())
        CollectPaths(*PlatformOfNodeText(root.text), root, seen, slots);
    for (const CategoryNode& root : CategoryTree()) {
        for (int32_t platform = 1; platform <= 3 && slots.size() < kLists; ++platform) {
            if (PlatformOfNodeText(root.text) != platform)
                for (const CategoryNode& child : root.children)
                    CollectPaths(platform, child, seen, slots);
        }
    }
    slots.resize(kLists);
    return slots;
}

inline std::string ProgramName(int i)
{
    // Latin and Cyrillic names (Windows-1251), some with ё.
    static const char* const kWords[] = {
        "Space", "Chess", "\xC8\xE3\xF0\xE0", "Calc", "\xCA\xE0\xF0\xF2\xE0", "Word", "\xB8\xEB\xEA\xE0", "Budget"};
    return std::string(kWords[i % 8]) + " " + kWords[(i / 8) % 8] + " " + std::to_string(i);
}

// A 1 x 1 bitmap.
inline std::string TinyBitmap()
{
    const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0,   0, 1, 0,
                                   0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0,   0, 0, 0,
                                   0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  0, 255, 0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A disc path's prefix for the installers of a platform's lists.
inline std::string InstallerFolder(int32_t platform)
{
    return platform == 2 ? "\\Coll\\Series3\\" : "\\Coll\\";
}

inline void MakeDisc(const fs::path& root)
{
    const std::vector<ListSlot> slots = ListSlots();
    std::vector<std::string> lists(slots.size());
    std::string index;
    const std::string bitmap = TinyBitmap();
    for (int i = 0; i < kPrograms; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i) % slots.size();
        const std::string name = ProgramName(i);
        const std::string target = "p" + std::to_string(i) + ".sis";
        lists[slot] += name + "\r\n" + target + "\r\n";
        WriteFile(Host(root, InstallerFolder(slots[slot].platform) + target), "x");
        const std::string image = "p" + std::to_string(i) + ".bmp";
        index += name + "\r\n" + image + "\r\n";
        WriteFile(Host(root, "\\images\\" + image), bitmap);
    }
    for (std::size_t slot = 0; slot < slots.size(); ++slot)
        WriteFile(Host(root, slots[slot].path), lists[slot]);
    WriteFile(Host(root, kScreenshotIndexPath), index);
}

}  // namespace bench
