#pragma once

#include <string>
#include <vector>

#include "base/Cp1251.h"
#include "catalogue/ProgramSearch.h"

namespace test_support {

// The programs `search` finds for a Windows-1251 text typed into the search
// field (ProgramSearch::Matches), in its order.
inline std::vector<const catalogue::SearchHit*> HitsFor(const catalogue::ProgramSearch& search,
                                                        const std::string& cp1251)
{
    std::vector<const catalogue::SearchHit*> hits;
    for (const catalogue::SearchMatch& match : search.Matches(base::Cp1251ToUtf8(cp1251)))
        hits.push_back(match.hit);
    return hits;
}

}  // namespace test_support
