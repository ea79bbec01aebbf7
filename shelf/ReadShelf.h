#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shelf/ShelfDisc.h"

// A shelf: a folder of disc images (ISO 9660, ZIP, told by their content)
// and disc folders (a folder holding a Coll folder), and the folders below
// it that hold no disc, looked through in turn (links to folders are taken
// for a disc folder, never looked through), read through the library. A
// shelf folder that is a disc folder itself is that one disc.
namespace shelf {

class Library;

// How far the reading is, given on the thread that reads the shelf: the
// discs done of all, and the one whose reading started last (empty before
// the first and once all are done). The discs the library keeps unchanged
// are done at once.
struct ShelfProgress {
    std::size_t done = 0;
    std::size_t total = 0;
    std::string current;
};
using ProgressFn = std::function<void(const ShelfProgress&)>;

struct Shelf {
    std::filesystem::path folder;
    std::vector<ShelfDisc> discs;  // in the order of their paths
    std::size_t read = 0;          // discs read this time: new, changed, or not kept
    std::size_t kept = 0;          // discs taken from the library unchanged
    // Why the library could not be used or could not keep a disc; empty
    // when it did. The shelf is read all the same.
    std::string libraryProblem;
    bool libraryRebuilt = false;
};

// The deepest a folder below the shelf's is looked through.
inline constexpr int kMaxShelfDepth = 16;

// Reads the shelf in `folder` (made absolute): a disc the library keeps
// with the same fingerprint (its size and times, ShelfDisc.h) is taken from
// it without a byte of it read; every other is read (ReadDisc), several at
// a time, and kept in the library, which is written from the calling thread
// alone. A file found to be no disc image is kept as such (kind None), so
// that it is not looked into again while unchanged; the library forgets
// what is kept below the folder and gone from it. A
// disc that cannot be read is listed with its reason and the rest go on.
// Nothing, with `error`, when the folder itself cannot be listed.
// `library` may be null: the shelf is then read whole.
// Once `stop` is set, no disc is started (those under way are finished):
// the shelf comes back with the discs done so far.
std::optional<Shelf> ReadShelf(const std::filesystem::path& folder, Library* library, const ProgressFn& progress,
                               std::string& error, const std::atomic<bool>* stop = nullptr);

// The shelf's discs as ReadShelf finds them, in its order (their paths),
// told by their first bytes and not read: for the window, which opens the
// first of them at once. Nothing, with `error`, when the folder cannot be listed.
std::optional<std::vector<std::pair<std::filesystem::path, DiscKind>>> FindShelfDiscs(
    const std::filesystem::path& folder, std::string& error);

// Reads each root given (a disc folder or image), without the library, in
// the order given: for the catalogue of several discs. A root that is no
// disc is listed with its reason.
std::vector<ShelfDisc> ReadRoots(const std::vector<std::filesystem::path>& roots, const ProgressFn& progress);

}  // namespace shelf
