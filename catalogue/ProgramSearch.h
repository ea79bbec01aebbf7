#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DiscWalk.h"

// A program found by name, with where the user finds it in the tree.
struct SearchHit {
    std::string name;         // Windows-1251, as the program list shows it
    int32_t platform = 0;     // the root to choose first
    std::string category;     // the node text of its list
    TreePath node;            // that node
    std::size_t list = 0;     // index into DiscWalk::lists
    std::size_t program = 0;  // index into that list's programs
};

// The text a name is matched by: lower case (Latin and Cyrillic), with ё as е.
std::string SearchFold(const std::string& cp1251);

// Every program of every platform, ready to be searched by part of its name.
// Built once from a walk; a search only scans the folded names.
class ProgramSearch {
public:
    explicit ProgramSearch(const DiscWalk& walk);

    // Every program whose name contains `text` (Windows-1251), ignoring letter
    // case and the difference between ё and е, in walk order: platform, then
    // list, then file order. An empty text finds nothing. The hits live as
    // long as the search.
    std::vector<const SearchHit*> Find(const std::string& text) const;

    std::size_t Size() const { return hits_.size(); }

private:
    // One text of all folded names, each followed by a line break (which no
    // name holds), so that one scan serves a keystroke.
    std::string folded_;
    std::vector<std::size_t> starts_;  // of each name in folded_
    std::vector<SearchHit> hits_;
};
