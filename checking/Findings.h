#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "checking/FindingKinds.h"
#include "installers/ProgramDetails.h"

// What a check of a disc finds (CheckDisc, DiscCheck.h): its findings, the
// installers it read, what it counted.
namespace checking {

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
    // A note that names many files (the installers of one UID): them, each
    // once, as `message` ends in them, and the message without them, which
    // the catalogue export gives each program, writing the note itself once.
    // Empty for every other finding.
    std::vector<std::string> files = {};
    std::string summary = {};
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

}  // namespace checking
