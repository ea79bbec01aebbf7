#include "catalogue/ShelfSearch.h"

#include <utility>

namespace catalogue {

void ShelfSearch::Add(std::string path, std::string shown, const DiscWalk& walk, const InstallerNamesByPath& installers)
{
    discs_.push_back(std::make_unique<ShelfSearchDisc>(
        ShelfSearchDisc{std::move(path), std::move(shown), ProgramSearch(walk, installers)}));
}

std::vector<ShelfMatch> ShelfSearch::Matches(const std::string& typedUtf8, std::optional<std::size_t> except) const
{
    std::vector<ShelfMatch> found;
    for (std::size_t disc = 0; disc < discs_.size(); ++disc) {
        if (except && *except == disc)
            continue;
        const std::vector<SearchMatch> matches = discs_[disc]->search.Matches(typedUtf8);
        found.reserve(found.size() + matches.size());
        for (const SearchMatch& match : matches)
            found.push_back(ShelfMatch{disc, match});
    }
    return found;
}

std::optional<std::size_t> ShelfSearch::DiscAt(const std::string& path) const
{
    for (std::size_t disc = 0; disc < discs_.size(); ++disc) {
        if (discs_[disc]->path == path)
            return disc;
    }
    return std::nullopt;
}

}  // namespace catalogue
