#pragma once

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
    NotAHandheldFile,  // note: a program for the PC, an archive or a document a list opens
    MissingRequisite,  // note: a program an installer requires that no installer of the disc is
};

inline constexpr FindingKind kFindingKinds[] = {
    FindingKind::UnreadableList, FindingKind::MissingInstaller, FindingKind::DamagedInstaller,
    FindingKind::NotAnInstaller, FindingKind::WrongPlatform,    FindingKind::BadScreenshot,
    FindingKind::OddIndex,       FindingKind::OldSoftFolder,    FindingKind::NotCp1251,
    FindingKind::UnreachedFile,  FindingKind::UnreachedList,    FindingKind::NameMismatch,
    FindingKind::SharedUid,      FindingKind::NotAHandheldFile, FindingKind::MissingRequisite,
};

// A problem is what a user of the disc would meet: it makes the check fail.
// A note is worth a publisher's look but may well be meant (a program listed
// under a name of the disc's own): it is reported and leaves the exit code.
enum class Severity { Problem, Note };

// Each kind's row of FindingKinds.cpp's table.
Severity FindingSeverity(FindingKind kind);
// "unreadable-list", "missing-installer", ...: the key in the JSON report.
const char* FindingKey(FindingKind kind);
// The heading of the group in the text report.
const char* FindingTitle(FindingKind kind);

}  // namespace checking
