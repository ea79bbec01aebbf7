#include "shelf/ShelfSearchIndex.h"

#include <filesystem>
#include <map>
#include <utility>

#include "base/Cp1251.h"
#include "catalogue/CategoryTree.h"
#include "installers/ProgramDetails.h"

namespace shelf {

namespace {

// The node of the built-in tree whose texts, from the root down, are those
// kept (as the catalogue shows them); nothing when the tree has none.
std::optional<catalogue::TreePath> NodeOf(const std::vector<std::string>& category)
{
    catalogue::TreePath path;
    const std::vector<catalogue::CategoryNode>* level = &catalogue::CategoryTree();
    for (const std::string& text : category) {
        std::size_t at = 0;
        while (at < level->size() && base::Cp1251ToUtf8((*level)[at].text) != text)
            ++at;
        if (at == level->size())
            return std::nullopt;
        path.push_back(at);
        level = &(*level)[at].children;
    }
    if (path.empty())
        return std::nullopt;
    return path;
}

}  // namespace

std::string NameOnShelf(const Shelf& shelf, const ShelfDisc& disc)
{
    const std::filesystem::path path(disc.path);
    const std::filesystem::path below = path.lexically_relative(shelf.folder);
    return below.empty() || below == "." ? path.filename().string() : below.string();
}

catalogue::DiscWalk SearchWalkOf(const ShelfDisc& disc, catalogue::InstallerNamesByPath& installers)
{
    catalogue::DiscWalk walk;
    // A list's programs in the order kept, which is the list's own.
    std::map<std::pair<int32_t, std::string>, std::size_t> listAt;
    for (const ShelfProgram& program : disc.programs) {
        const auto [known, added] = listAt.try_emplace({program.platform, program.list}, walk.lists.size());
        if (added) {
            catalogue::WalkList list;
            list.platform = program.platform;
            list.path = base::Utf8ToCp1251(program.list);
            if (const std::optional<catalogue::TreePath> node = NodeOf(program.category)) {
                list.node = *node;
                list.nodeText = catalogue::TreeNodeAt(*node)->text;
            }
            walk.lists.push_back(std::move(list));
        }
        catalogue::WalkProgram listed;
        listed.name = base::Utf8ToCp1251(program.name);
        listed.line = program.line > 0 ? program.line - 1 : 0;
        // An old program's folder has no installer to name it.
        if (program.installer && program.kind != installers::ProgramKindKey(installers::ProgramKind::Folder)) {
            listed.installer = *program.installer;
            catalogue::InstallerNames& names = installers[*program.installer];
            if (names.names.empty() && names.uids.empty()) {
                // The installer's own names and UID, then each of its
                // archive's programs', as the disc's own search takes them.
                for (const auto& [locale, name] : program.names)
                    names.names.push_back(catalogue::InstallerName{name, true});
                if (program.uid)
                    names.uids.push_back(*program.uid);
                for (const ShelfArchived& archived : program.archived) {
                    for (const auto& [locale, name] : archived.names)
                        names.names.push_back(catalogue::InstallerName{name, true});
                    if (archived.uid)
                        names.uids.push_back(*archived.uid);
                }
            }
        }
        walk.lists[known->second].programs.push_back(std::move(listed));
    }
    return walk;
}

namespace {

void AddDisc(const Shelf& shelf, const ShelfDisc& disc, catalogue::ShelfSearch& search)
{
    if (!disc.error.empty() || disc.kind == DiscKind::None)
        return;
    catalogue::InstallerNamesByPath installers;
    const catalogue::DiscWalk walk = SearchWalkOf(disc, installers);
    search.Add(disc.path, catalogue::SearchShownCp1251(NameOnShelf(shelf, disc)), walk, installers);
}

}  // namespace

catalogue::ShelfSearch ShelfSearchOf(const Shelf& shelf)
{
    catalogue::ShelfSearch search;
    for (const ShelfDisc& disc : shelf.discs)
        AddDisc(shelf, disc, search);
    return search;
}

catalogue::ShelfSearch TakeShelfSearch(Shelf& shelf)
{
    catalogue::ShelfSearch search;
    for (ShelfDisc& disc : shelf.discs) {
        AddDisc(shelf, disc, search);
        std::vector<ShelfProgram>().swap(disc.programs);
        std::vector<ShelfProblem>().swap(disc.problems);
    }
    return search;
}

}  // namespace shelf
