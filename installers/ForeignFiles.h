#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteReader.h"

// Files a disc for handhelds carries beside their programs and that are no
// handheld file: programs for the PC, archives, documents. Each is told by
// its content, never by its name.
namespace installers {

enum class ForeignFormat {
    DosProgram,        // "MZ" without a Windows header after it
    WindowsProgram,    // "MZ" with a PE or NE header where it points
    WindowsInstaller,  // a compound file whose root is a Windows Installer package or patch
    Zip,               // "PK"
    Archive,           // another archive libarchive reads (7z, RAR, tar, CAB, LHA)
    Pdf,               // "%PDF-" in its first kilobyte
    Html,              // "<!DOCTYPE html" or "<html" at its start
    Rtf,               // "{\rtf"
    Text,              // plain text: no control characters but line ends, tabs and page breaks
    OfficeDocument,    // any other compound file (a word processor's or spreadsheet's document)
};

// "dos-program", "windows-program", "windows-installer", "zip", "archive",
// "pdf", "html", "rtf", "text", "office-document".
const char* ForeignFormatKey(ForeignFormat format);

// The kind of foreign file, by its content; nothing for a file of none of
// these kinds (and for an empty one). Reads the first bytes, an archive's
// first header, a compound file's root entry. Never throws.
std::optional<ForeignFormat> ForeignFormatOf(const base::ByteReader& file);

// Bounds of an archive's reading, far beyond any disc's archive of
// installers: entries listed, programs read, bytes inflated for them in all.
inline constexpr uint64_t kMaxArchiveEntries = 10000;
inline constexpr uint64_t kMaxArchivePrograms = 64;
inline constexpr uint64_t kMaxArchiveInflatedBytes = uint64_t{256} << 20;
// The first bytes of an entry that tell whether it is a handheld program.
inline constexpr uint64_t kArchiveKindBytes = 64;

struct ArchiveListing {
    std::string format;                 // "zip", "7z", "rar", "tar", "cab", "lha"
    uint64_t entries = 0;               // files in it (folders aside)
    std::vector<std::string> problems;  // entries that could not be read, a listing cut short
};

// Lists the archive's files, once, in its order. Each file whose first
// kArchiveKindBytes `isProgram` takes is read whole (within `maxEntryBytes`
// and the bounds above) and given to `program` with its path in the archive
// (UTF-8); an archive inside is never opened. Throws base::ReadError when
// the archive cannot be read at all.
ArchiveListing ReadArchive(const base::ByteReader& file, uint64_t maxEntryBytes,
                           const std::function<bool(const base::ByteReader& prefix)>& isProgram,
                           const std::function<void(const std::string& path, std::vector<uint8_t> bytes)>& program);

}  // namespace installers
