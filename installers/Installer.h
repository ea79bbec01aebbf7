#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "installers/Aif.h"
#include "installers/Languages.h"

// EPOC installers (.sis) in the layout of releases 3 to 5, and of release 6
// where the header says so.
namespace installers {

inline constexpr uint32_t kInstallerUid = 0x10000419;  // third UID of every installer
inline constexpr uint32_t kRelease5Uid = 0x1000006D;   // second UID, releases 3 to 5
inline constexpr uint32_t kRelease6Uid = 0x10003A12;   // second UID, release 6
// The installer version (the least version of the handheld's installer that
// reads the file) of an installer for SIBO, and the first of release 5's.
inline constexpr uint32_t kEpoc16InstallerVersion = 0x10;
inline constexpr uint32_t kRelease5InstallerVersion = 100;
// The options' Unicode flag: release 5's Unicode build, and release 6's
// texts in UTF-16.
inline constexpr uint16_t kUnicodeOption = 0x1;

enum class Target { Epoc32, Epoc16 };

enum class FileKind : uint32_t {
    File = 0,
    Text = 1,       // shown while installing
    Installer = 2,  // an embedded installer
    Run = 3,        // run while installing or removing
    Null = 4,       // made by the program, removed with it
    Mime = 5,       // opened by its type
};

// Where one variant of a file's data lies in the installer.
struct FileData {
    uint32_t offset = 0;
    uint32_t length = 0;          // bytes in the installer
    uint32_t originalLength = 0;  // bytes once installed (release 6 may compress)
};

struct Installer;

struct FileRecord {
    uint32_t kind = 0;  // a FileKind, or an unknown code kept as read
    uint32_t details = 0;
    Text source;                 // the name on the machine that built the installer
    Text destination;            // where it installs, "!" for the drive the user picks
    uint32_t destinationAt = 0;  // where the destination's text lies in the installer
    bool perLanguage = false;
    // Inside a condition's block (IF ... ENDIF): installed only when the
    // handheld finds the condition true.
    bool conditional = false;
    // One variant, or one a language in the installer's language order.
    std::vector<FileData> data;
    // An embedded installer's contents, one a readable variant.
    std::vector<Installer> embedded;

    bool Is(FileKind k) const { return kind == static_cast<uint32_t>(k); }
};

// A program that must be on the handheld before this one installs.
struct Requisite {
    uint32_t uid = 0;
    uint16_t versionMajor = 0;
    uint16_t versionMinor = 0;
    uint32_t variant = 0;
    std::vector<Text> names;  // one a language, in the installer's language order
};

struct Installer {
    uint32_t uid = 0;          // the program's
    uint32_t uidChecksum = 0;  // as written
    uint16_t checksum = 0;     // as written
    uint32_t installerVersion = 0;
    uint16_t options = 0;  // as written: Unicode, distributable, not compressed...
    bool release6 = false;
    bool unicode = false;     // texts are UTF-16 (release 6 only)
    bool compressed = false;  // file data is deflated (release 6 only)
    Target target = Target::Epoc32;
    uint16_t type = 0;  // application, system component, option...
    uint16_t versionMajor = 0;
    uint16_t versionMinor = 0;
    uint32_t variant = 0;
    std::vector<uint16_t> languages;
    std::vector<Text> names;  // the component name, one a language in `languages` order
    std::vector<FileRecord> files;
    std::vector<Requisite> requisites;
    size_t conditions = 0;  // condition blocks (IF records) in the file list
    // Where the installer's own records end: its header, lists, names and
    // texts, without the files' data. What the handheld keeps of it once
    // installed.
    uint64_t recordEnd = 0;
    std::optional<size_t> aif;  // index in `files` of the application information file
    // An embedded installer's place in the one that carries it.
    FileData place;
    // Damage that leaves the facts above readable: a checksum that does not
    // match, file data cut short, an embedded installer that cannot be read.
    std::vector<std::string> problems;
};

// Far beyond any real installer; a larger claim is refused before anything
// is sized by it.
inline constexpr uint64_t kMaxLanguages = 256;
inline constexpr uint64_t kMaxFileRecords = 8192;
inline constexpr uint64_t kMaxRequisites = 1024;
inline constexpr int kMaxNesting = 8;
inline constexpr int kMaxEmbeddedInstallers = 64;

// Reads an installer held whole in memory; embedded installers are read
// too, nested at most kMaxNesting deep and kMaxEmbeddedInstallers in all.
// Throws base::ReadError with the reason when the facts cannot be read.
Installer ReadInstaller(const base::ByteReader& file);

// What of an installer is read from its first bytes alone.
enum class InstallerHead {
    Names,    // the header, the languages and the names: the UID and every name
    Records,  // all its records (the lists, names, texts and file records), not its files' data
};

// Reads that part of an installer from `head`, the first bytes of a file of
// `fileSize` bytes: a file's data past the head is told apart from data past
// the file's end by that size. Embedded installers are not read and the
// checksum over the whole file is not checked. Throws base::ReadPastEnd when
// the part lies beyond the head (InstallerNamesEnd says how far the names
// go), base::ReadError when the part cannot be read.
Installer ReadInstallerHead(const base::ByteReader& head, uint64_t fileSize, InstallerHead part);

// How many of an installer's first bytes hold its header, languages and
// names, as far as `head` shows: a count past the head's size means reading
// that far and asking again (at most twice: for the lists, then the texts).
// Throws base::ReadError for a file that is no installer.
uint64_t InstallerNamesEnd(const base::ByteReader& head);

// The installer's damage and that of every installer it carries, each of
// theirs after "embedded installer N: " (nested as deep as they are).
std::vector<std::string> AllProblems(const Installer& installer);

// The version as the handheld shows it: "3.07" (major, a dot, the minor in
// two digits).
std::string VersionText(const Installer& installer);
std::string VersionText(uint16_t major, uint16_t minor);

// The installer's application information file, read from its first
// language's data. Throws base::ReadError when there is none or it is unreadable.
Aif ReadInstallerAif(const base::ByteReader& file, const Installer& installer);

}  // namespace installers
