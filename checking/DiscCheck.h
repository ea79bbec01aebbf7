#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "installers/ProgramDetails.h"

namespace disc {
class DiscRoot;
}
namespace catalogue {
struct DiscWalk;
}

namespace checking {

// What a disc checker finds, in the order the report groups it: the
// problems first, then the notes.
enum class FindingKind {
    UnreadableList,    // a list or index the shell cannot read
    MissingInstaller,  // a program whose Install opens nothing or fails
    DamagedInstaller,  // an installer whose own reader finds it damaged or cannot read it
    NotAnInstaller,    // a file that a list opens as an installer but is none of any kind
    WrongPlatform,     // an installer for another platform than its list's
    BadScreenshot,     // an indexed or old-software picture missing or failing
    OddIndex,          // the screenshot index ends in a name without a picture
    OldSoftFolder,     // an old program with no folder, or several
    NotCp1251,         // a name that is not Windows-1251 text
    UnreachedFile,     // an installer or picture that no list reaches
    UnreachedList,     // a category list that no node of the tree reaches
    NameMismatch,      // note: a list name that is none of its installer's names
    SharedUid,         // note: two installer files of one UID
};

inline constexpr FindingKind kFindingKinds[] = {
    FindingKind::UnreadableList, FindingKind::MissingInstaller, FindingKind::DamagedInstaller,
    FindingKind::NotAnInstaller, FindingKind::WrongPlatform,    FindingKind::BadScreenshot,
    FindingKind::OddIndex,       FindingKind::OldSoftFolder,    FindingKind::NotCp1251,
    FindingKind::UnreachedFile,  FindingKind::UnreachedList,    FindingKind::NameMismatch,
    FindingKind::SharedUid,
};

// A problem is what a user of the disc would meet: it makes the check fail.
// A note is worth a publisher's look but may well be meant (a program listed
// under a name of the disc's own): it is reported and leaves the exit code.
enum class Severity { Problem, Note };

Severity FindingSeverity(FindingKind kind);

// "unreadable-list", "missing-installer", ...: the key in the JSON report.
const char* FindingKey(FindingKind kind);
// The heading of the group in the text report.
const char* FindingTitle(FindingKind kind);

// A program of a list: the indices of its list in DiscWalk::lists and of the
// program in that list's programs.
struct EntryRef {
    std::size_t list = 0;
    std::size_t program = 0;

    auto operator<=>(const EntryRef&) const = default;
};

// One problem. All text is UTF-8 (disc text converted from Windows-1251).
struct Finding {
    FindingKind kind;
    std::string file;                 // the disc path it was found in (or of the file itself)
    std::optional<std::size_t> line;  // from 1
    std::optional<std::string> name;  // the program or index name concerned
    std::string message;              // the shell's own error text where it has one
    // The programs it is about (none for a finding about a file or a list as
    // a whole): the catalogue export gives each of them its text.
    std::vector<EntryRef> entries = {};
};

// An installer some list opens, read once however many programs open it.
struct CheckedInstaller {
    std::string path;  // the disc path the first program opens it by (Windows-1251)
    installers::ProgramDetails details;
    std::vector<EntryRef> entries;  // the programs that open it, in list order
};

struct CheckReport {
    std::size_t lists = 0;
    std::size_t programs = 0;
    std::size_t screenshotPairs = 0;
    std::size_t picturesDecoded = 0;
    std::vector<Finding> findings;  // problems and notes, grouped by kind, in kFindingKinds order
    std::string discFolder;         // the image's folder read as the disc's top (DiscFiles::DiscFolder)
    // Every installer the lists open, in the order the lists first open them.
    std::vector<CheckedInstaller> installers;

    std::vector<Finding> OfKind(FindingKind kind) const;
    std::size_t Problems() const;  // findings of Severity::Problem
    std::size_t Notes() const;
};

// Checks a walked disc. With decodePictures, every screenshot is decoded in
// full as the screenshot window would show it; otherwise only its presence is
// checked. Every installer a list opens is read once (with its SHA-256 when
// `hashing` asks for it, for the catalogue export).
CheckReport CheckDisc(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk, bool decodePictures,
                      installers::Hashing hashing = installers::Hashing::Skip);

}  // namespace checking
