#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/ByteReader.h"

// What a program needs of the machine it goes to, as codes: the kind of its
// code, told by the headers of the files it installs; the release its
// installer is for, told by the installer's header; and from the two the
// machines it can go to, with the rules that decided. The words for all of
// it are the card's (browsing/ProgramCard.cpp).
namespace installers {

struct Installer;

// The first UIDs the code's headers are told by.
inline constexpr uint32_t kExecutableUid = 0x1000007A;  // UID1 of an EPOC32 executable (.exe)
inline constexpr uint32_t kLibraryUid = 0x10000079;     // UID1 of an EPOC32 library (.app, .dll, .opx)
inline constexpr uint32_t kApp8Uid = 0x1000006C;        // UID2 of an application, 8-bit releases
inline constexpr uint32_t kApp16Uid = 0x100039CE;       // UID2 of an application, Unicode releases
// A translated OPL file is a direct file store (kDirectFileStoreUid) of these.
inline constexpr uint32_t kOplModule8Uid = 0x10000073;   // UID2 of an OPL module (.opo), 8-bit
inline constexpr uint32_t kOplApp8Uid = 0x10000074;      // UID2 of an OPL application (.app), 8-bit
inline constexpr uint32_t kOplModule16Uid = 0x100055C0;  // the same, Unicode
inline constexpr uint32_t kOplApp16Uid = 0x100055C1;

// Which text width a file's code was built for: the 8-bit releases (3 to 5),
// the Unicode ones (5 Unicode, 6), or SIBO's; Unknown where its header
// does not say (a library, an OPL extension).
enum class Build { Unknown, EightBit, Unicode, Sibo };

// The OPL runtime a translated module names: an EPOC module the
// interpreter's UID, every module the least runtime version it runs on.
struct OplRuntime {
    std::optional<uint32_t> uid;
    uint16_t version = 0;

    bool operator==(const OplRuntime&) const = default;
};

// What one file is, by its header alone.
struct FileCode {
    bool opl = false;     // a translated OPL module or application
    bool native = false;  // machine code: an EPOC32 image, a SIBO image
    Build build = Build::Unknown;
    std::optional<OplRuntime> runtime;  // OPL only, where its header names one
};

// Reads only the headers: the UIDs with their checksum and the image's
// signature, or the SIBO magic; for OPL the root stream's or the module
// header's first fields. A file of any other kind is no code. Never throws.
FileCode CodeOfFile(const base::ByteReader& file);

// For reading a file's code without reading the file: CodeOfFile looks at
// its first kCodeHeadBytes and, where CodeLooksAt says (an OPL module's root
// stream, a SIBO module's header), at kCodeFieldBytes more; nowhere else.
inline constexpr uint64_t kCodeHeadBytes = 32;
inline constexpr uint64_t kCodeFieldBytes = 8;
// Where past its head a file's code is read, from the head; nothing when the
// head says all.
std::optional<uint64_t> CodeLooksAt(const base::ByteReader& head);

// What a program's files hold, all of them together (an embedded
// installer's too).
struct ProgramCode {
    bool opl = false;
    bool native = false;
    bool eightBit = false;                 // some file built for the 8-bit releases
    bool unicode = false;                  // some file built for the Unicode releases
    std::optional<OplRuntime> oplRuntime;  // the first module's that names one

    void Add(const FileCode& file);
    bool Any() const { return opl || native; }
};

// The code of what an installer installs, each file's header read from
// its first language's data (inflated as far as the header when the
// installer packs its files), embedded installers' files too. Never throws.
ProgramCode CodeOfInstaller(const base::ByteReader& file, const Installer& installer);

// The release an installer (or a SIBO program) is for.
enum class Release {
    Epoc16,     // SIBO
    R3,         // EPOC releases 3 and 4: every 8-bit release installs it
    R5,         // EPOC release 5's installer
    R5Unicode,  // the Unicode build of release 5
    R6,         // EPOC release 6
};

// "epoc16", "r3-r4", "r5", "r5u", "r6".
const char* ReleaseKey(Release release);

// From the header: a second UID of 0x10003A12 is release 6's layout; in the
// layout of releases 3 to 5 (0x1000006D) the Unicode option makes it release
// 5 Unicode, and the installer version (the least version of the handheld's
// installer that reads the file) 100 or more release 5, 0x10 a SIBO
// installer, anything else releases 3 and 4.
Release ReleaseOf(const Installer& installer);

// Why the machines are what they are, each rule a code; the card words them.
enum class ReachRule {
    SiboInstaller,    // installer version 0x10: an installer for SIBO
    SiboProgram,      // a SIBO program's own file
    Release3,         // 8-bit layout, installer version below 100
    Release5,         // 8-bit layout, installer version 100 or more
    Release5Unicode,  // 8-bit layout with the Unicode option
    Release6,         // release 6's layout
    OplAnyRuntime,    // OPL alone: every OPL runtime of its family runs it
    NativeHandheld,   // native code: only the handheld itself runs it
    NoCode,           // none of its files is code read here
    UnicodeCode,      // code built for the Unicode releases in an 8-bit installer
    EightBitCode,     // code built for the 8-bit releases in a Unicode installer
};

// "sibo-installer", "sibo-program", "release-3", "release-5",
// "release-5-unicode", "release-6", "opl-any-runtime", "native-handheld",
// "no-code", "unicode-code", "8-bit-code".
const char* ReachRuleKey(ReachRule rule);

// The machines a program can go to.
struct MachineReach {
    enum class Family { Sibo, EightBit, Unicode };
    Family family = Family::EightBit;
    Release from = Release::R3;  // the earliest release of the family it goes to
    // OPL alone: any OPL runtime of the family runs it, on the handheld or
    // off it; false for native code, which needs the handheld itself.
    bool anyOplRuntime = false;
    std::vector<ReachRule> rules;  // the release's rule first, then the code's
};

// "sibo", "8-bit", "unicode".
const char* FamilyKey(MachineReach::Family family);

MachineReach ReachOf(Release release, const ProgramCode& code, bool siboProgram = false);

}  // namespace installers
