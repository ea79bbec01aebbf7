#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class DiscRoot;
struct DiscWalk;

// What a disc checker finds, in the order the report groups it.
enum class FindingKind {
    UnreadableList,    // a list or index the shell cannot read
    MissingInstaller,  // a program whose Install opens nothing or fails
    BadScreenshot,     // an indexed or old-software picture missing or failing
    OddIndex,          // the screenshot index ends in a name without a picture
    OldSoftFolder,     // an old program with no folder, or several
    NotCp1251,         // a name that is not Windows-1251 text
    UnreachedFile,     // an installer or picture that no list reaches
    UnreachedList,     // a category list that no node of the tree reaches
};

inline constexpr FindingKind kFindingKinds[] = {
    FindingKind::UnreadableList, FindingKind::MissingInstaller, FindingKind::BadScreenshot, FindingKind::OddIndex,
    FindingKind::OldSoftFolder,  FindingKind::NotCp1251,        FindingKind::UnreachedFile, FindingKind::UnreachedList,
};

// "unreadable-list", "missing-installer", ...: the key in the JSON report.
const char* FindingKey(FindingKind kind);
// The heading of the group in the text report.
const char* FindingTitle(FindingKind kind);

// One problem. All text is UTF-8 (disc text converted from Windows-1251).
struct Finding {
    FindingKind kind;
    std::string file;                 // the disc path it was found in (or of the file itself)
    std::optional<std::size_t> line;  // from 1
    std::optional<std::string> name;  // the program or index name concerned
    std::string message;              // the shell's own error text where it has one
};

struct CheckReport {
    std::size_t lists = 0;
    std::size_t programs = 0;
    std::size_t screenshotPairs = 0;
    std::size_t picturesDecoded = 0;
    std::vector<Finding> findings;  // grouped by kind, in kFindingKinds order
    std::string discFolder;         // the image's folder read as the disc's top (DiscFiles::DiscFolder)

    std::vector<Finding> OfKind(FindingKind kind) const;
};

// True for text the shell can show as Windows-1251: no control bytes but tab,
// no byte the code page leaves unassigned, and not UTF-8 (a name saved in
// UTF-8 shows as a jumble of Cyrillic letters). Plain ASCII is both.
bool IsWindows1251Text(const std::string& bytes);

// Checks a walked disc. With decodePictures, every screenshot is decoded in
// full as the screenshot window would show it; otherwise only its presence is
// checked.
CheckReport CheckDisc(const DiscRoot& disc, const DiscWalk& walk, bool decodePictures);
