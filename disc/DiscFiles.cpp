#include "disc/DiscFiles.h"

#include <algorithm>

namespace disc {

namespace fs = std::filesystem;

bool HoldsDisc(const DiscFiles& files, const fs::path& dir)
{
    std::vector<DiscFiles::Entry> entries;
    if (!files.List(dir, entries))
        return false;
    return std::any_of(entries.begin(), entries.end(), [](const DiscFiles::Entry& entry) {
        return entry.kind == DiscFiles::Kind::Directory && entry.name.size() == 4 &&
               std::equal(entry.name.begin(), entry.name.end(), "coll",
                          [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
    });
}

std::string FolderHoldingTheDisc(const DiscFiles& files, const fs::path& top)
{
    std::vector<DiscFiles::Entry> entries;
    if (HoldsDisc(files, top) || !files.List(top, entries))
        return {};
    std::string found;
    for (const DiscFiles::Entry& entry : entries) {
        if (!HoldsDisc(files, top / entry.name))
            continue;
        if (!found.empty())
            return {};
        found = entry.name;
    }
    return found;
}

}  // namespace disc
