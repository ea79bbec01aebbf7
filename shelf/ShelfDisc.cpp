#include "shelf/ShelfDisc.h"

#include <algorithm>

namespace shelf {

const char* DiscKindKey(DiscKind kind)
{
    switch (kind) {
    case DiscKind::Folder: return "folder";
    case DiscKind::Iso: return "iso";
    case DiscKind::Zip: return "zip";
    case DiscKind::None: break;
    }
    return nullptr;
}

DiscKind DiscKindOfKey(const std::string& key)
{
    for (const DiscKind kind : {DiscKind::Folder, DiscKind::Iso, DiscKind::Zip}) {
        if (key == DiscKindKey(kind))
            return kind;
    }
    return DiscKind::None;
}

std::size_t ShelfDisc::Problems() const
{
    return static_cast<std::size_t>(
        std::count_if(problems.begin(), problems.end(), [](const ShelfProblem& problem) { return !problem.note; }));
}

std::size_t ShelfDisc::Notes() const
{
    return problems.size() - Problems();
}

}  // namespace shelf
