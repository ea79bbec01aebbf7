#pragma once

#include <string>

#include "catalogue/ShelfSearch.h"
#include "shelf/ReadShelf.h"

// The search across a shelf's discs, made from what the library keeps of
// them: their lists' names, their installers' names in every language and
// UIDs. No disc is read for it.
namespace shelf {

// Each disc that could be read, in the shelf's order, named in results by
// its path below the shelf's folder. A program's place (its category's node
// and its row in the list) is the one the disc's own search gives it.
catalogue::ShelfSearch ShelfSearchOf(const Shelf& shelf);
// The same, letting go of each disc's programs and findings as soon as its
// part is made, so that the shelf's memory goes back as the search grows
// (the window keeps the search alone); the discs' paths and errors stay.
catalogue::ShelfSearch TakeShelfSearch(Shelf& shelf);

// How the window names a disc of the shelf (UTF-8): its path below the
// shelf's folder, or its own name when it is the folder.
std::string NameOnShelf(const Shelf& shelf, const ShelfDisc& disc);

// The disc's programs as the disc's own walk would list them for the search.
catalogue::DiscWalk SearchWalkOf(const ShelfDisc& disc, catalogue::InstallerNamesByPath& installers);

}  // namespace shelf
