// The program search across a shelf's discs, beside the disc's own
// (ProgramFinderLogic.cpp).
#include <utility>

#include "browsing/ProgramFinderLogic.h"

namespace browsing {

void ProgramFinderLogic::SetShelf(ShelfFinding shelf)
{
    shelf_ = std::move(shelf);
}

void ProgramFinderLogic::AddShelfMatches(const std::string& typedUtf8, std::vector<Result>& results) const
{
    if (!shelf_.search)
        return;
    // The window's own disc is answered by its own index, built from the
    // disc itself as a search without a shelf is.
    const std::vector<catalogue::ShelfMatch> found = shelf_.search->Matches(typedUtf8, shelf_.current);
    results.reserve(results.size() + found.size());
    for (const catalogue::ShelfMatch& match : found)
        results.push_back(Result{match.match, match.disc});
}

void ProgramFinderLogic::AppendDiscName(const Result& result, std::string& text) const
{
    const std::optional<std::size_t> disc = result.otherDisc ? result.otherDisc : shelf_.current;
    if (disc && *disc < shelf_.search->Size()) {
        text += " [";
        text += shelf_.search->Disc(*disc).shown;
        text += ']';
    }
}

std::optional<std::size_t> ProgramFinderLogic::OtherDiscAt(std::size_t row) const
{
    return row < shown_.size() ? shown_[row].otherDisc : std::nullopt;
}

void ProgramFinderLogic::ChooseOnOtherDisc(std::size_t disc, const catalogue::SearchHit& result)
{
    // A copy: giving the list back drops the results.
    const catalogue::SearchHit hit = result;
    RestoreList();
    if (shelf_.open)
        shelf_.open(disc, hit);
}

}  // namespace browsing
