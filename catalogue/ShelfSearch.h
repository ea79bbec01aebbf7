#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ProgramSearch.h"

namespace catalogue {

// One disc of a shelf, ready to be searched as the disc's own search
// searches it, from what a library keeps of it (no disc is read).
struct ShelfSearchDisc {
    std::string path;   // the image's or folder's host path, as the shelf found it
    std::string shown;  // how a result names it, Windows-1251
    ProgramSearch search;
};

// A program found on one of the shelf's discs.
struct ShelfMatch {
    std::size_t disc = 0;  // index into ShelfSearch's discs
    SearchMatch match;
};

// The programs of every disc of a shelf: one search across them, each disc
// matched by ProgramSearch's own rules.
class ShelfSearch {
public:
    void Add(std::string path, std::string shown, const DiscWalk& walk, const InstallerNamesByPath& installers);

    // Every disc's matches (ProgramSearch::Matches), disc after disc in the
    // shelf's order, but those of `except` (the disc the window has open,
    // which its own search answers for).
    std::vector<ShelfMatch> Matches(const std::string& typedUtf8, std::optional<std::size_t> except) const;

    // The disc at a host path; nothing when the shelf has none there.
    std::optional<std::size_t> DiscAt(const std::string& path) const;
    std::size_t Size() const { return discs_.size(); }
    const ShelfSearchDisc& Disc(std::size_t index) const { return *discs_[index]; }

private:
    // Held apart, so that a match's hit stays where it is as discs are added.
    std::vector<std::unique_ptr<ShelfSearchDisc>> discs_;
};

}  // namespace catalogue
