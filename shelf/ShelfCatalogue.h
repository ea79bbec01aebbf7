#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shelf/ReadShelf.h"
#include "shelf/ShelfDisc.h"

// The catalogue of several discs as one JSON document (--catalogue with
// several roots, or --catalogue --shelf DIR): every disc with what the
// checker found on it, and every program once, however many discs carry it.
namespace shelf {

// One program of the shelf: the installers of one UID, or one installer
// file where it carries no UID; a UID whose installers have no name in
// common (programs built from one template, a placeholder UID) is as many
// programs as it has sets of names in common, each with a note.
struct ProgramGroup {
    std::string key;  // "uid:0x10005a03", "uid:0x10005a03#2" for one of a UID kept apart, "sha256:..."
    std::optional<uint32_t> uid;
    std::vector<std::size_t> releases;  // into ShelfReleases::releases, newest first
    std::vector<std::string> notes;
};

// One installer file: its checksum, what it says, and where it is.
struct Place {
    std::size_t disc;
    std::size_t program;  // into the disc's programs
};
struct Release {
    const ShelfProgram* first = nullptr;  // the first program found opening it: its facts
    std::vector<Place> places;
};
struct ShelfReleases {
    std::vector<Release> releases;
    std::vector<ProgramGroup> programs;  // ordered: by UID, then those of none, each in the order first found
};

// The discs' programs grouped; time and memory grow with the programs
// (a UID shared by thousands costs what thousands of UIDs do).
ShelfReleases GroupReleases(const std::vector<ShelfDisc>& discs);

// The document: "shelf" (its folder, or null for roots given), the counts,
// "discs" and "programs" (docs/schema/shelf-catalogue.schema.json).
void WriteShelfCatalogue(const std::optional<std::filesystem::path>& shelf, const std::vector<ShelfDisc>& discs,
                         std::ostream& out);

// 1 when a disc has problems or could not be read, else 0 (notes aside).
int ShelfExitCode(const std::vector<ShelfDisc>& discs);

// --catalogue --shelf DIR: the shelf read through the library in
// `libraryFile`, its document to `out`. A shelf folder that cannot be read
// gives {"shelf", "error"} and 2; a library that cannot be used or kept is
// said on `err`, and the shelf is read all the same.
int RunShelfCatalogue(const std::filesystem::path& folder, const std::filesystem::path& libraryFile, std::ostream& out,
                      std::ostream& err, const ProgressFn& progress = {});

// --catalogue ROOT ROOT...: each root read afresh, without the library.
int RunRootsCatalogue(const std::vector<std::filesystem::path>& roots, std::ostream& out,
                      const ProgressFn& progress = {});

}  // namespace shelf
