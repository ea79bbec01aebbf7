#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installers/Installer.h"
#include "installing/DevicePath.h"

namespace disc {
class DiscRoot;
}  // namespace disc

// What installing a program puts on the handheld, read once from its file:
// every file with its place on the device and where its bytes come from, the
// texts shown on the way, the embedded installers, the handheld's record of
// what it installed and what must be there first. Unpacking into a folder
// and installing onto the device both follow the same plan. Nothing in it has
// been written; every destination in it has kept to DevicePath's rules.
namespace installing {

// "!:" when the user does not choose: EPOC's internal drive, and SIBO's.
inline constexpr char kDefaultEpocDrive = 'C';
inline constexpr char kDefaultSiboDrive = 'M';
// The drive and folder EPOC keeps its install records in.
inline constexpr char kInstallRecordDrive = 'C';
inline const std::vector<std::string> kInstallRecordFolder = {"System", "Install"};

// An old program's folder: at most so many files, folders deep and bytes in all.
inline constexpr std::size_t kMaxFolderFiles = 10000;
inline constexpr int kMaxFolderDepth = 16;
inline constexpr uint64_t kMaxFolderBytes = uint64_t{64} << 20;

enum class PlanKind {
    EpocInstaller,  // an EPOC installer and the installers it carries
    SiboProgram,    // one SIBO program file
    Folders,        // old programs' folders, copied as the disc holds them
};

enum class FileAction {
    Write,          // installed (FILE, FILEMIME)
    WriteAndRun,    // installed, and run by the handheld on installing or removing (FILERUN)
    MadeByProgram,  // nothing written: the program makes it, the handheld removes it with it (FILENULL)
    InstallRecord,  // the handheld's record of an installer installed, made here
};

// Bytes of one of the plan's sources.
struct ByteRange {
    std::size_t source = 0;  // in InstallPlan::sources
    uint64_t offset = 0;
    uint64_t length = 0;
};

struct PlannedFile {
    FileAction action = FileAction::Write;
    DevicePath destination;
    ByteRange bytes;            // Write and WriteAndRun: the file's own bytes
    std::vector<uint8_t> made;  // InstallRecord: the record's bytes
    std::size_t installer = 0;  // in InstallPlan::installers (0 for a SIBO program or a folder)
    std::size_t record = 0;     // its number in its installer's file list, from 1; 0 for none
    uint32_t details = 0;       // WriteAndRun: when the handheld runs it, as the installer says
};

// A text the handheld shows while installing (FILETEXT), never written.
struct ShownText {
    std::size_t installer = 0;
    std::size_t record = 0;
    ByteRange bytes;       // the chosen language's text, in its code page
    uint32_t details = 0;  // 0 continue; 1 the user may skip the next file; 2, 3 the user may stop
};

struct PlannedRequisite {
    uint32_t uid = 0;
    std::string version;  // "1.02"
    std::string name;     // UTF-8, in the installer's chosen language
};

struct PlannedInstaller {
    std::string shownName;  // UTF-8: "\Coll\faxrelay.sis", "\Coll\faxrelay.sis, embedded installer 3"
    std::string name;       // its own name in its chosen language, UTF-8
    uint32_t uid = 0;
    std::string version;
    // Its languages, the preferred ones first (LanguageChoices), and the one chosen.
    std::vector<uint16_t> languages;
    uint16_t language = 0;
    char drive = 0;     // what "!:" stands for
    bool sibo = false;  // made for SIBO machines (EPOC16), which keep no install records
    ByteRange bytes;
    std::optional<std::size_t> parent;  // the installer that carries it
    std::vector<PlannedRequisite> requisites;
};

struct PlanSource {
    std::string discPath;  // as the disc names it (Windows-1251)
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

struct InstallPlan {
    PlanKind kind = PlanKind::EpocInstaller;
    std::string shownName;  // UTF-8, for messages: the disc path read
    std::vector<PlanSource> sources;
    std::vector<PlannedInstaller> installers;  // EPOC: the installer first, then those it carries
    // In the order the handheld writes them; a destination at most once.
    std::vector<PlannedFile> files;
    std::vector<ShownText> texts;  // in the order the handheld shows them
    // A file of it goes to "!:", the drive the handheld asks the user for.
    bool choosesDrive = false;

    // The bytes a range names; null for an empty one.
    const uint8_t* Data(const ByteRange& range) const;
};

// What the user chose, or the defaults.
struct PlanChoices {
    // The languages wanted, best first: an installer's language is the
    // first of these it has, else its first.
    std::vector<uint16_t> languages;
    // Refuse an installer that has none of `languages` (asked for by name),
    // rather than take its first.
    bool languageRequired = false;
    // What "!:" stands for, or a SIBO program's drive; 0 for the default.
    char drive = 0;
};

struct Planned {
    std::optional<InstallPlan> plan;
    std::string refusal;  // UTF-8, naming the file and why; empty when planned
};

// The installer's languages with the preferred ones it has first (in
// `preferred`'s order), then the rest in its own order.
std::vector<uint16_t> LanguageChoices(const installers::Installer& installer, const std::vector<uint16_t>& preferred);

// The plan for a program's file, held whole: an EPOC installer or a SIBO
// program, told by its content. `discPath` names it (Windows-1251).
// Refused, before anything is written, for a file of no kind read here,
// damage of any kind (the reader's reason, as the checker gives it), a
// destination that breaks DevicePath's rules, a file both written and a
// folder of another, compressed data, a file list chosen by conditions, a
// file kind unknown here, and a required language it lacks.
Planned PlanProgramFile(const std::string& discPath, std::shared_ptr<const std::vector<uint8_t>> bytes,
                        const PlanChoices& choices);

// The same for the file at `discPath` on the disc, read first: refused
// too when it cannot be read ("Cannot open file ...", as the readers say)
// or is beyond installers::kMaxProgramFileBytes.
Planned PlanDiscProgram(const disc::DiscRoot& disc, const std::string& discPath, const PlanChoices& choices);

// Old programs' folders (disc paths, Windows-1251), each copied with all
// below it as the disc holds it: "<folder>\<names>..." with no drive.
// Refused for a folder that cannot be listed or read, one beyond the
// kMaxFolder limits, and a name that breaks NameRefusal's rules.
Planned PlanFolders(const disc::DiscRoot& disc, const std::vector<std::string>& discPaths);

// EPOC's record of an installed installer (`bytes`, read as `installer`):
// the installer's own records without its files' data, the language chosen
// (its place in the installer's list), the number of file records installed
// and the drive chosen in the header, "!" in the destinations turned into
// the drive, and the checksum made anew. What the handheld's uninstall reads.
std::vector<uint8_t> InstallRecordBytes(const uint8_t* bytes, const installers::Installer& installer,
                                        std::size_t languageIndex, char drive);

// C:\System\Install\<name>.sis: the installer's name in its chosen language,
// each character a file name may not hold made '_'; the UID in hex when the
// name is unusable even then.
DevicePath InstallRecordPath(const std::string& name, uint32_t uid);

}  // namespace installing
