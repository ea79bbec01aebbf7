#include "disc/DiscFiles.h"

#include <algorithm>

#include "disc/DiscTop.h"

namespace disc {

namespace fs = std::filesystem;

bool HoldsDisc(const DiscFiles& files, const fs::path& dir)
{
    std::vector<DiscFiles::Entry> entries;
    if (!files.List(dir, entries))
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::any_of(entries.begin(), entries.end(), [&](const DiscFiles::Entry& entry) {
        return entry.kind == DiscFiles::Kind::Directory &&
               std::equal(entry.name.begin(), entry.name.end(), kCollFolder.begin(), kCollFolder.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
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
