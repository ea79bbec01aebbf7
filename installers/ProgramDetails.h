#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installers/Installer.h"
#include "installers/Languages.h"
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
    Unknown,        // a file of no kind read here, or none at all
};

// "epoc-sis", "sibo-opl", "sibo-app", "folder", "unknown".
const char* ProgramKindKey(ProgramKind kind);

struct ProgramName {
    // The installer's language code; 0 for a SIBO program's name, which
    // carries no language.
    uint16_t language = 0;
    Text text;         // as the file holds it
    std::string utf8;  // for showing: decoded in its language's code page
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

    // Damage that left the facts readable: a checksum that does not match,
    // data cut short, an icon that cannot be read...
    std::vector<std::string> problems;

    // True when the file said anything of the program beyond its size.
    bool HasFacts() const { return error.empty() && (!names.empty() || uid || target); }
};

// The kind of a program's file, told by its first bytes (a folder is none
// of these: Unknown).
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
