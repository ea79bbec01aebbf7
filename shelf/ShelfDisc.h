#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One disc of a shelf as the library keeps it between runs: what it is,
// what the checker found on it and every program its lists name, with what
// the program's installer says of it. Text is UTF-8 (disc text converted
// from Windows-1251, as the checker's reports give it).
namespace shelf {

// What a shelf entry is: a disc in a folder, or an image of one.
enum class DiscKind { Folder, Iso, Zip, None };

// "folder", "iso", "zip"; nullptr for None (a root given that is neither).
const char* DiscKindKey(DiscKind kind);
DiscKind DiscKindOfKey(const std::string& key);

// What a disc's files were when it was read, by which a later run tells it
// unchanged without reading it. An image's: its size and its times to the
// nanosecond; its change time moves with every write, rename or change of
// its rights, whatever the file's own modification time is set to. A
// folder's: its files' bytes and every entry's latest times below it, and
// their number.
struct Fingerprint {
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    uint64_t entries = 0;  // a folder's entries below it; 0 for an image

    bool operator==(const Fingerprint&) const = default;
};

// One finding of the checker (checking::Finding), as its reports give it.
struct ShelfProblem {
    std::string kind;  // the finding's key: "missing-installer", "shared-uid", ...
    bool note = false;
    std::string file;
    std::optional<uint64_t> line;
    std::optional<std::string> name;
    std::string message;

    bool operator==(const ShelfProblem&) const = default;
};

// A program inside an archive a list entry opens, as its own file names it:
// what the search finds the entry by.
struct ShelfArchived {
    std::vector<std::pair<std::string, std::string>> names;  // locale, name; a locale once, in its order
    std::optional<uint32_t> uid;

    bool operator==(const ShelfArchived&) const = default;
};

// One program of a list (one list entry), as the catalogue export gives it.
struct ShelfProgram {
    int32_t platform = 0;
    std::vector<std::string> category;     // the node texts from the root down
    std::string list;                      // the list's disc path
    uint64_t line = 0;                     // the name's line in it, from 1
    std::string name;                      // the list's name
    std::optional<std::string> installer;  // the disc path Install opens; an old program's first folder
    std::string kind;                      // installers::ProgramKindKey
    std::optional<uint64_t> size;
    std::string sha256;  // the installer's; empty when none was read, and for a folder

    // What the installer says of the program (installers::ProgramDetails).
    std::vector<std::pair<std::string, std::string>> names;  // locale, name; a locale once, in the installer's order
    std::optional<uint32_t> uid;
    std::string version;  // "1.02"; empty when none
    std::vector<std::string> languages;
    std::string target;  // "epoc32", "epoc16"; empty when not known
    // An archive's programs that could be read, in the archive's order.
    std::vector<ShelfArchived> archived;

    bool operator==(const ShelfProgram&) const = default;
};

struct ShelfDisc {
    std::string path;  // the host path of the image or folder
    DiscKind kind = DiscKind::None;
    Fingerprint fingerprint;
    std::string sha256;       // the image file's; empty for a folder, and for an image that could not be read
    std::string volumeLabel;  // an ISO image's (disc::DiscFiles::VolumeLabel)
    std::string discFolder;   // an image's one folder read as the disc's top
    uint64_t fileCount = 0;   // every file on it
    uint64_t programCount = 0;
    std::vector<ShelfProblem> problems;  // problems and notes, as the checker orders them
    std::vector<ShelfProgram> programs;  // in the order the lists are read
    // Why the disc could not be read, in the checker's words; empty when it was.
    std::string error;

    std::size_t Problems() const;  // of `problems`, those that are not notes
    std::size_t Notes() const;

    bool operator==(const ShelfDisc&) const = default;
};

}  // namespace shelf
