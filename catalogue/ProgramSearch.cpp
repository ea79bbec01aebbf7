#include "catalogue/ProgramSearch.h"

#include <algorithm>

#include "catalogue/Cp1251.h"

std::string SearchFold(const std::string& cp1251)
{
    constexpr char kYo = static_cast<char>(0xB8);  // ё
    constexpr char kYe = static_cast<char>(0xE5);  // е
    std::string folded(cp1251.size(), '\0');
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        const char lower = Cp1251ToLower(cp1251[i]);
        folded[i] = lower == kYo ? kYe : lower;
    }
    return folded;
}

ProgramSearch::ProgramSearch(const DiscWalk& walk)
{
    for (std::size_t l = 0; l < walk.lists.size(); ++l) {
        const WalkList& list = walk.lists[l];
        for (std::size_t p = 0; p < list.programs.size(); ++p) {
            const std::string& name = list.programs[p].name;
            starts_.push_back(folded_.size());
            folded_ += SearchFold(name);
            folded_ += '\n';
            hits_.push_back(SearchHit{name, list.platform, list.nodeText, list.node, l, p});
        }
    }
}

std::vector<const SearchHit*> ProgramSearch::Find(const std::string& text) const
{
    std::vector<const SearchHit*> found;
    // No name holds a line break.
    if (text.empty() || text.find('\n') != std::string::npos)
        return found;
    const std::string wanted = SearchFold(text);
    std::size_t at = folded_.find(wanted);
    while (at != std::string::npos) {
        // The name holding the match; the next search starts after it.
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), at);
        const std::size_t index = static_cast<std::size_t>(next - starts_.begin()) - 1;
        found.push_back(&hits_[index]);
        if (next == starts_.end())
            break;
        at = folded_.find(wanted, *next);
    }
    return found;
}
