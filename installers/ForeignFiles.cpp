/*
 * Tells PC programs, archives and documents apart by their bytes, and walks an archive to hand out
 * the handheld programs in it. ForeignFormatOf tries signatures first, then the looser test for
 * text, and last a trial opening by libarchive; the first match decides. ReadArchive goes through
 * the entries once, front to back, judges a file by its first bytes and passes accepted ones to a
 * callback. Both ways into libarchive share OpenArchive, and both hold a disc::Utf8Locale while
 * they work.
 */
#include "installers/ForeignFiles.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

#include "disc/ImageArchive.h"

namespace installers {

namespace {

using base::ByteReader;

// How much of the start a document or text is told by.
constexpr uint64_t kLookBytes = 1024;
constexpr uint64_t kTextLookBytes = 4096;

constexpr std::array<uint8_t, 8> kCompoundMagic = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// The root entry's class of a Windows Installer package {000C1084-...-46},
// and of a patch {000C1086-...}, as the directory stores it.
constexpr std::array<uint8_t, 16> kInstallerPackageClass = {0x84, 0x10, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                            0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::array<uint8_t, 16> kInstallerPatchClass = {0x86, 0x10, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// An offset past the end is simply no match, so callers may pass one straight from the file. A
// signature with zero bytes in it needs its length given, since a plain literal would end at the
// first zero.
bool HoldsAt(const ByteReader& file, uint64_t at, std::string_view magic)
{
    return file.Has(at, magic.size()) && std::memcmp(file.Data() + at, magic.data(), magic.size()) == 0;
}

// The start, lower case, past a UTF-8 byte order mark and blanks.
std::string LowerStart(const ByteReader& file, uint64_t bytes)
{
    const size_t size = static_cast<size_t>(std::min<uint64_t>(file.Size(), bytes));
    size_t at = HoldsAt(file, 0, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < size && std::isspace(file.Data()[at]))
        ++at;
    std::string start(reinterpret_cast<const char*>(file.Data()) + at, size - at);
    for (char& c : start)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return start;
}

// A PE ("PE\0\0") or NE header where the DOS header's last field points.
bool WindowsHeader(const ByteReader& file)
{
    // A file too short for the pointer at 0x3C is a plain DOS program to the caller; a pointer
    // past the end comes to the same in HoldsAt.
    if (!file.Has(0x3C, 4))
        return false;
    const uint32_t at = file.U32(0x3C);
    return HoldsAt(file, at, std::string_view("PE\0\0", 4)) || HoldsAt(file, at, "NE");
}

// The compound file's root entry: the first of the first directory sector.
ForeignFormat CompoundKind(const ByteReader& file)
{
    // The signature has already shown a compound file, so one with a header too short or an odd
    // sector size still counts as a document.
    if (!file.Has(0x30, 4))
        return ForeignFormat::OfficeDocument;
    const uint16_t shift = file.U16(0x1E);
    if (shift < 7 || shift > 16)
        return ForeignFormat::OfficeDocument;
    // Sector sizes are powers of two, and the header takes the place of one sector, hence the 1
    // added, in 64 bits so that it cannot wrap. With a shift of 9 and first directory sector 1,
    // the root entry is at 2 << 9 = 1024 and its class 0x50 further, at 1104.
    const uint64_t root = (uint64_t{file.U32(0x30)} + 1) << shift;
    for (const auto& installer : {kInstallerPackageClass, kInstallerPatchClass}) {
        if (file.Has(root + 0x50, installer.size()) &&
            std::memcmp(file.Data() + root + 0x50, installer.data(), installer.size()) == 0)
            return ForeignFormat::WindowsInstaller;
    }
    return ForeignFormat::OfficeDocument;
}

// Text: UTF-16 with its byte order mark, or bytes of which none is a
// control character but a tab, a line end, a page break or DOS's end of file.
bool LooksLikeText(const ByteReader& file)
{
    if (file.Size() == 0)
        return false;
    // With the mark, only an even size is asked for; the characters themselves are not looked at.
    if (HoldsAt(file, 0, "\xFF\xFE") || HoldsAt(file, 0, "\xFE\xFF"))
        return file.Size() % 2 == 0;
    const size_t size = static_cast<size_t>(std::min<uint64_t>(file.Size(), kTextLookBytes));
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = file.Data()[i];
        // Bytes from 0x80 up pass, so text in UTF-8 or an 8-bit code page counts too. Nothing
        // after the first 4096 bytes is seen.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) || c == 0x7F)
            return false;
    }
    return true;
}

// A reader of the archive formats a disc's companion software comes in,
// packed by any filter libarchive knows (a tar in gzip...).
disc::Archive OpenArchive(const ByteReader& file)
{
    disc::Archive a(archive_read_new());
    if (!a)
        return a;
    archive_read_support_filter_all(a.get());
    archive_read_support_format_zip(a.get());
    archive_read_support_format_7zip(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_cab(a.get());
    archive_read_support_format_lha(a.get());
    // libarchive reads from these bytes in place, so they must outlive the archive handle. On
    // failure the result is null, which both callers test.
    if (archive_read_open_memory(a.get(), file.Data(), file.Size()) != ARCHIVE_OK)
        a.reset();
    return a;
}

std::string FormatKey(archive* a)
{
    // The mask drops the bits for a format's variants, so ustar, pax and GNU tar all give "tar".
    switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP: return "zip";
    case ARCHIVE_FORMAT_7ZIP: return "7z";
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5: return "rar";
    case ARCHIVE_FORMAT_TAR: return "tar";
    case ARCHIVE_FORMAT_CAB: return "cab";
    case ARCHIVE_FORMAT_LHA: return "lha";
    default: return "archive";
    }
}

bool ArchiveReads(const ByteReader& file)
{
    const disc::Utf8Locale utf8;
    disc::Archive a = OpenArchive(file);
    archive_entry* entry = nullptr;
    // An archive with no entries, or whose first header gives a warning, does not count here,
    // though ReadArchive goes on after a warning.
    return a && archive_read_next_header(a.get(), &entry) == ARCHIVE_OK;
}

// Reads up to `want` more bytes of the entry onto `bytes`; false when the
// entry cannot be read.
bool ReadOn(archive* a, std::vector<uint8_t>& bytes, uint64_t want)
{
    // `bytes` is grown by all of `want`, then cut back to what came, also on failure. libarchive
    // may return less than asked before the entry ends, hence the loop; true with fewer than
    // `want` new bytes means the entry is finished.
    const size_t start = bytes.size();
    bytes.resize(start + static_cast<size_t>(want));
    size_t got = 0;
    while (got < want) {
        const la_ssize_t n = archive_read_data(a, bytes.data() + start + got, static_cast<size_t>(want - got));
        if (n < 0) {
            bytes.resize(start + got);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(start + got);
    return true;
}

std::string EntryPath(archive_entry* entry)
{
    // When the name cannot be had as UTF-8, its raw form is used; with no name at all the path is
    // empty.
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    if (const char* raw = archive_entry_pathname(entry))
        return raw;
    return "";
}

}  // namespace

const char* ForeignFormatKey(ForeignFormat format)
{
    switch (format) {
    case ForeignFormat::DosProgram: return "dos-program";
    case ForeignFormat::WindowsProgram: return "windows-program";
    case ForeignFormat::WindowsInstaller: return "windows-installer";
    case ForeignFormat::Zip: return "zip";
    case ForeignFormat::Archive: return "archive";
    case ForeignFormat::Pdf: return "pdf";
    case ForeignFormat::Html: return "html";
    case ForeignFormat::Rtf: return "rtf";
    case ForeignFormat::Text: return "text";
    case ForeignFormat::OfficeDocument: return "office-document";
    }
    return "";
}

std::optional<ForeignFormat> ForeignFormatOf(const ByteReader& file)
{
    try {
        // The order matters: a self-extracting archive that starts with "MZ" is a program here,
        // whatever follows.
        if (HoldsAt(file, 0, "MZ"))
            return WindowsHeader(file) ? ForeignFormat::WindowsProgram : ForeignFormat::DosProgram;
        if (HoldsAt(file, 0, std::string_view(reinterpret_cast<const char*>(kCompoundMagic.data()), 8)))
            return CompoundKind(file);
        // The second signature is the end record, with which a zip holding no files starts.
        if (HoldsAt(file, 0, "PK\x03\x04") || HoldsAt(file, 0, "PK\x05\x06"))
            return ForeignFormat::Zip;
        if (HoldsAt(file, 0, "{\\rtf"))
            return ForeignFormat::Rtf;
        const ByteReader look = file.Slice(0, std::min<uint64_t>(file.Size(), kLookBytes));
        if (std::string_view(reinterpret_cast<const char*>(look.Data()), look.Size()).find("%PDF-") !=
            std::string_view::npos)
            return ForeignFormat::Pdf;
        if (LooksLikeText(file)) {
            const std::string start = LowerStart(file, kLookBytes);
            // An XML or other doctype start needs "<html" within the first 1024 bytes as well:
            // XHTML becomes Html, other XML Text.
            if (start.starts_with("<!doctype html") || start.starts_with("<html") ||
                ((start.starts_with("<?xml") || start.starts_with("<!doctype")) &&
                 start.find("<html") != std::string::npos))
                return ForeignFormat::Html;
            return ForeignFormat::Text;
        }
        if (ArchiveReads(file))
            return ForeignFormat::Archive;
    } catch (const base::ReadError&) {
        // Every read above is checked first; nothing of these kinds.
    }
    return std::nullopt;
}

ArchiveListing ReadArchive(const ByteReader& file, uint64_t maxEntryBytes,
                           const std::function<bool(const ByteReader& prefix)>& isProgram,
                           const std::function<void(const std::string& path, std::vector<uint8_t> bytes)>& program)
{
    const disc::Utf8Locale utf8;
    disc::Archive a = OpenArchive(file);
    if (!a)
        throw base::ReadError("archive cannot be read");
    ArchiveListing listing;
    uint64_t programs = 0;
    uint64_t inflated = 0;
    archive_entry* entry = nullptr;
    bool first = true;
    for (;;) {
        const int next = archive_read_next_header(a.get(), &entry);
        if (next == ARCHIVE_EOF)
            break;
        // A warning leaves the entry usable. Any other failure at the first header means nothing
        // was listed, so it throws; a later one keeps what was listed so far.
        if (next != ARCHIVE_OK && next != ARCHIVE_WARN) {
            const char* why = archive_error_string(a.get());
            const std::string reason = why ? why : "damaged";
            if (first)
                throw base::ReadError("archive cannot be read: " + reason);
            listing.problems.push_back("the archive is damaged after " + std::to_string(listing.entries) +
                                       " files: " + reason);
            break;
        }
        if (first)
            listing.format = FormatKey(a.get());
        first = false;
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        // Tested before counting, so exactly kMaxArchiveEntries files raise no problem; the next
        // one ends the listing.
        if (listing.entries == kMaxArchiveEntries) {
            listing.problems.push_back("the archive lists more than " + std::to_string(kMaxArchiveEntries) +
                                       " files; the rest are not read");
            break;
        }
        ++listing.entries;
        const std::string path = EntryPath(entry);
        std::vector<uint8_t> bytes;
        if (!ReadOn(a.get(), bytes, kArchiveKindBytes)) {
            listing.problems.push_back(path + " cannot be read from the archive");
            continue;
        }
        if (!isProgram(ByteReader(bytes)))
            continue;
        // The size is only the archive's claim, and 0 when it gives none. `inflated` counts just
        // the programs handed over, so a smaller entry can still be read after one is refused
        // here: of the 256 MiB in all, with 200 used, a claim of 100 is refused and one of 50
        // fits.
        const uint64_t claimed =
            archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
        if (programs == kMaxArchivePrograms || claimed > maxEntryBytes ||
            inflated + std::max<uint64_t>(claimed, bytes.size()) > kMaxArchiveInflatedBytes) {
            listing.problems.push_back(path + " is past the limits of an archive's reading");
            continue;
        }
        // The rest in blocks, never beyond the entry's own limit.
        constexpr uint64_t kBlock = 1 << 16;
        bool ended = false;
        while (!ended) {
            const size_t before = bytes.size();
            if (!ReadOn(a.get(), bytes, kBlock)) {
                listing.problems.push_back(path + " cannot be read from the archive");
                break;
            }
            // A block shorter than asked ends the entry. One of 64 + 65536 bytes fills the first
            // block exactly, so it takes a second, empty one to tell.
            ended = bytes.size() - before < kBlock;
            if (bytes.size() > maxEntryBytes || inflated + bytes.size() > kMaxArchiveInflatedBytes) {
                listing.problems.push_back(path + " is past the limits of an archive's reading");
                break;
            }
        }
        if (!ended)
            continue;
        ++programs;
        inflated += bytes.size();
        program(path, std::move(bytes));
    }
    // No header came at all: an archive with no entries.
    if (listing.format.empty())
        listing.format = FormatKey(a.get());
    return listing;
}

}  // namespace installers
