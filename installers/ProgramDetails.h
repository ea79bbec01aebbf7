#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installers/ForeignFiles.h"
#include "disc/RegularFile.h"
#include "installers/Installer.h"
#include "installers/Languages.h"
#include "installers/ProgramNeeds.h"
#include "pictures/Picture.h"

namespace disc {
class DiscFile;
}

// What a program's own file says of it, read once from the disc: the
// installer (or the old program's folder) that Install opens. The card, the
// search, the checker and the catalogue export all take their facts from here.
namespace installers {

enum class ProgramKind {
    EpocInstaller,  // an EPOC installer (.sis)
    SiboOpl,        // a SIBO OPL application or module
    SiboApp,        // a SIBO native application image
    Folder,         // an old program's folder
    PcProgram,      // no handheld file: a program for the PC (ProgramDetails::foreign says which)
    Archive,        // no handheld file: an archive, its handheld programs read
    Document,       // no handheld file: a document or a text
    Unknown,        // a file of no kind read here, or none at all
};

// "epoc-sis", "sibo-opl", "sibo-app", "folder", "pc-program", "archive",
// "document", "unknown".
const char* ProgramKindKey(ProgramKind kind);

// An installer or a SIBO program: a file a handheld takes.
bool IsHandheldKind(ProgramKind kind);

// The kind a foreign file is of: a program for the PC, an archive or a document.
ProgramKind KindOf(ForeignFormat format);

struct ProgramName {
    // The installer's language code; 0 for a SIBO program's name, which
    // carries no language.
    uint16_t language = 0;
    Text text;         // as the file holds it
    std::string utf8;  // for showing: decoded in its language's code page
};

// A program that must be on the handheld before this one installs.
struct RequiredProgram {
    uint32_t uid = 0;
    std::string version;             // the least version, "1.00", as the handheld shows it
    std::vector<ProgramName> names;  // one a language, in the installer's language order
};

struct ArchivedProgram;

// What an archive holds of the handhelds' programs.
struct ArchiveContents {
    std::string format;                     // "zip", "7z", "rar", "tar", "cab", "lha"
    uint64_t entries = 0;                   // its files, of any kind
    std::vector<ArchivedProgram> programs;  // its installers and SIBO programs, in its order
};

struct InstalledFile {
    std::string destination;  // UTF-8, as the installer writes it ("!:\System\Apps\...")
    uint64_t length = 0;      // bytes once installed, of the first language's variant
};

struct ProgramDetails {
    ProgramKind kind = ProgramKind::Unknown;
    // The file's bytes; for a folder, all files below it and their count.
    uint64_t size = 0;
    uint64_t fileCount = 0;
    // Lowercase hex of the file's bytes; empty for a folder, for a file that
    // could not be read, and when not asked for.
    std::string sha256;

    // Why nothing could be read: the shell's own "Cannot open file %s" for a
    // file that is missing or cannot be opened (UTF-8, as the shell's
    // messages are), or the reader's reason for one whose facts cannot be
    // read. Empty when the facts below were read.
    std::string error;
    // True for a file that is missing or cannot be opened: `error` is then
    // base::CannotOpenFile's message.
    bool cannotOpen = false;

    // The facts. An installer has all of them; a SIBO program a name (when
    // it writes one), its target and its icon; a folder none.
    std::vector<ProgramName> names;  // in the installer's language order
    std::optional<uint32_t> uid;
    std::string version;              // "1.02", as the handheld shows it; empty when none
    std::vector<uint16_t> languages;  // in the installer's order
    std::optional<Target> target;     // SIBO programs are EPOC16 ones
    std::vector<InstalledFile> files;
    std::optional<size_t> embeddedInstallers;  // installers it carries inside
    // The card's icon: the application information file's largest colour icon
    // with its mask's alpha, or a SIBO program's picture; empty when none.
    pictures::Image icon;

    // What the program needs, read from the same file. An installer has all
    // of it (code, release, requisites, machines), a SIBO program its code,
    // release and machines.
    ProgramCode code;
    std::optional<Release> release;
    std::vector<RequiredProgram> requisites;  // in the installer's order
    std::optional<MachineReach> machines;

    // A file that is no handheld file: which kind it is (PcProgram, Archive,
    // Document); an archive's programs besides, each read as a file of its own.
    std::optional<ForeignFormat> foreign;
    ArchiveContents archive;

    // Damage that left the facts readable: a checksum that does not match,
    // data cut short, an icon that cannot be read, an archive's program that
    // cannot be read...
    std::vector<std::string> problems;

    // True when the file said anything of the program beyond its size
    // (a foreign file what it is).
    bool HasFacts() const { return error.empty() && (!names.empty() || uid || target || foreign); }
};

// A program inside an archive: its path there (UTF-8) and what its file says.
struct ArchivedProgram {
    std::string path;
    ProgramDetails details;
};

// True when the 8-bit (Windows-1251) name is one of the program's own,
// letter case aside. A name the code page cannot spell matches none.
bool NamedAs(const ProgramDetails& details, const std::string& cp1251);

// The program an archive's card and Install are for: the first of its
// programs named as the list names it, else its first program; nullptr for
// no archive or one without programs.
const ArchivedProgram* ArchivedProgramFor(const ProgramDetails& details, const std::string& listNameCp1251);

// The kind of a program's file, told by its first bytes (an archive's by its
// first header; a folder is none of these: Unknown).
ProgramKind ProgramKindOf(const base::ByteReader& file);

// Damage as the checker and the card tell it: the problems joined by "; ".
std::string ProblemsText(const std::vector<std::string>& problems);

// The most bytes an installer may have to be read; far beyond any real one.
inline constexpr uint64_t kMaxProgramFileBytes = uint64_t{64} << 20;

enum class Hashing { Skip, Sha256 };

// Reads the facts of the file or folder at `discPath` (the text the shell
// names it by, used in messages), its kind told by its content, never by its
// name. Never throws for what is on the disc.
ProgramDetails ReadProgramDetails(const std::string& discPath, const disc::DiscFile& file,
                                  Hashing hashing = Hashing::Skip);

// The same from a read of the whole file already made (DiscFile::Read with
// kMaxProgramFileBytes): `outcome` and `bytes` as it gave them. For readers
// that read several files in turn and read their facts meanwhile.
ProgramDetails ReadProgramDetails(const std::string& discPath, const disc::DiscFile& file, disc::ReadOutcome outcome,
                                  const std::vector<uint8_t>& bytes, Hashing hashing = Hashing::Skip);

// How much of a program's file is read for its facts.
enum class Reading {
    Whole,  // every byte, as above
    // An installer's records, its application information file and the first
    // bytes of each file it installs (for its code), its size from the disc:
    // all the card shows but the checksum over the whole file, which the
    // checker and Install check. A packed installer, one carrying
    // installers and a file of any other kind are read whole.
    Card,
    // An installer's header, languages and names alone: its UID and names, its
    // version, languages, target and release (no files, code or icon). Any
    // other file is read whole.
    Names,
};

// Reads the facts of `file` reading only what `reading` needs; where a
// part cannot be read, the whole file is read, so that the error is the one
// the whole read gives.
ProgramDetails ReadProgramDetails(const std::string& discPath, const disc::DiscFile& file, Reading reading);

// The first bytes of a file read for Reading::Card and Reading::Names;
// more are read only where the installer says its records or names go further.
inline constexpr uint64_t kProgramHeadBytes = 4096;

// The same for bytes already in memory (the kind from them too).
ProgramDetails ReadProgramDetails(const std::vector<uint8_t>& bytes, Hashing hashing = Hashing::Skip);

// The name a user of this disc reads first: the Russian one when the
// installer has it, else the English one (any English), else the first;
// nullptr when there is none.
const ProgramName* PreferredName(const ProgramDetails& details);

// True when the name's bytes are in the disc's own code page, Windows-1251:
// a SIBO program's name, and an 8-bit name of a Cyrillic language. Any
// other name is compared and shown through its UTF-8.
bool InDiscCodePage(const ProgramName& name);

// "ru_RU" for a language; "und" for a name without one (a SIBO program's),
// and for a code no handheld knows.
std::string NameLocale(const ProgramName& name);

}  // namespace installers
