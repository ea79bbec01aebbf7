#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// Disc images built by the tests: ISO 9660 by xorriso, ZIP by libarchive.
namespace disc_images {

// An ISO image of a folder, with Joliet names and, when asked, Rock Ridge
// and a volume label. xorriso runs with its arguments as they are (no
// shell); what it says is kept beside the image and reported only when it
// fails.
inline void MakeIso(const std::filesystem::path& folder, const std::filesystem::path& iso, bool rockRidge = true,
                    const std::string& volumeLabel = "")
{
    std::vector<std::string> args = {"xorriso", "-as", "mkisofs", "-quiet", "-J"};
    if (rockRidge)
        args.push_back("-R");
    if (!volumeLabel.empty())
        args.insert(args.end(), {"-V", volumeLabel});
    args.insert(args.end(), {"-o", iso.string(), folder.string()});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string talk = iso.string() + ".xorriso";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, talk.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const bool done = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream said(talk);
    const std::string words((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    std::error_code ignored;
    std::filesystem::remove(talk, ignored);
    if (!done)
        throw std::runtime_error("xorriso failed on " + folder.string() + " (status " + std::to_string(status) +
                                 "): " + words);
}

struct ZipEntry {
    std::string name;  // as stored, UTF-8, '/'-separated
    std::string bytes;
    std::uint64_t zeros = 0;  // then this many zero bytes
    bool folder = false;
    bool stored = false;  // kept as it is rather than deflated
};

// A ZIP archive of the entries, in their order, each deflated unless stored.
inline void MakeZip(const std::filesystem::path& zip, const std::vector<ZipEntry>& entries)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_filename(a, zip.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("cannot write " + zip.string());
    const std::string block(1 << 20, '\0');
    for (const ZipEntry& e : entries) {
        // The writer takes each entry's method as its header is written.
        if (e.stored)
            archive_write_zip_set_compression_store(a);
        else
            archive_write_zip_set_compression_deflate(a);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, e.folder ? 0755 : 0644);
        archive_entry_set_size(entry, e.folder ? 0 : static_cast<la_int64_t>(e.bytes.size() + e.zeros));
        archive_write_header(a, entry);
        archive_write_data(a, e.bytes.data(), e.bytes.size());
        for (std::uint64_t left = e.zeros; left > 0;) {
            const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
            archive_write_data(a, block.data(), n);
            left -= n;
        }
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// A ZIP archive of every file and folder below `folder`.
inline void ZipFolder(const std::filesystem::path& folder, const std::filesystem::path& zip)
{
    std::vector<ZipEntry> entries;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = item.path().lexically_relative(folder).generic_string();
        if (item.is_directory()) {
            entries.push_back({name + "/", "", 0, true});
        } else {
            std::ifstream in(item.path(), std::ios::binary);
            entries.push_back({name, std::string(std::istreambuf_iterator<char>(in), {}), 0, false});
        }
    }
    MakeZip(zip, entries);
}

// `value` as `count` bytes, lowest first, as ZIP and ISO 9660 write numbers
// (`count` at most 8).
inline std::string LittleEndianBytes(std::uint64_t value, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

// Rewrites the size a ZIP archive claims for an entry's inflated bytes, in
// its local header and in the central directory; the number of fields
// rewritten (2 when the entry was found).
inline int RewriteClaimedSize(std::string& zip, const std::string& name, std::uint32_t size)
{
    const std::string field = LittleEndianBytes(size, 4);
    int rewritten = 0;
    for (std::size_t at = zip.find(name); at != std::string::npos; at = zip.find(name, at + 1)) {
        if (at >= 46 && zip.compare(at - 46, 4, "PK\x01\x02") == 0) {
            zip.replace(at - 46 + 24, 4, field);
            ++rewritten;
        } else if (at >= 30 && zip.compare(at - 30, 4, "PK\x03\x04") == 0) {
            zip.replace(at - 30 + 22, 4, field);
            ++rewritten;
        }
    }
    return rewritten;
}

// A folder's record in an ISO image: its name (Joliet's UTF-16 read by its
// low bytes), where the record stands and where its tree's root record
// stands, both as offsets into the image.
struct IsoFolder {
    std::string name;
    std::size_t record;
    std::size_t root;
};

// Every folder record of the primary and the Joliet tree, outermost first.
inline std::vector<IsoFolder> IsoFolders(const std::string& iso)
{
    constexpr std::size_t kSector = 2048;
    const auto byte = [&iso](std::size_t at) { return at < iso.size() ? static_cast<unsigned char>(iso[at]) : 0u; };
    const auto le32 = [&byte](std::size_t at) {
        return std::size_t{byte(at)} | std::size_t{byte(at + 1)} << 8 | std::size_t{byte(at + 2)} << 16 |
               std::size_t{byte(at + 3)} << 24;
    };
    std::vector<IsoFolder> folders;
    for (std::size_t descriptor = 16 * kSector; byte(descriptor) != 255 && descriptor < iso.size();
         descriptor += kSector) {
        if (byte(descriptor) != 1 && byte(descriptor) != 2)
            continue;
        const bool joliet = byte(descriptor) == 2;
        const std::size_t root = descriptor + 156;
        std::vector<std::size_t> folderRecords{root};
        for (std::size_t next = 0; next < folderRecords.size() && next < 10'000; ++next) {
            const std::size_t start = le32(folderRecords[next] + 2) * kSector;
            const std::size_t end = std::min(iso.size(), start + le32(folderRecords[next] + 10));
            for (std::size_t record = start; record < end;) {
                const std::size_t length = byte(record);
                if (length == 0) {  // records do not cross sectors: on to the next one
                    record = (record / kSector + 1) * kSector;
                    continue;
                }
                const std::size_t nameLength = byte(record + 32);
                const bool self = nameLength == 1 && byte(record + 33) <= 1;  // "." and ".."
                if ((byte(record + 25) & 2) != 0 && !self) {
                    std::string name;
                    for (std::size_t i = joliet ? 1 : 0; i < nameLength; i += joliet ? 2 : 1)
                        name += static_cast<char>(byte(record + 33 + i));
                    folders.push_back({name, record, root});
                    folderRecords.push_back(record);
                }
                record += length;
            }
        }
    }
    return folders;
}

// Points a folder's record at the bytes of another folder's (their extent
// and size), as a damaged image may.
inline void PointFolderAt(std::string& iso, std::size_t record, std::size_t target)
{
    iso.replace(record + 2, 16, iso.substr(target + 2, 16));
}

// One entry of a ZIP archive written byte by byte, for the methods the
// archive writer does not offer: `packed` goes in as it is.
struct RawZipEntry {
    std::string name;
    std::uint16_t method;  // 0 stored, 12 bzip2, 14 LZMA, 95 XZ
    std::uint16_t flags;   // bit 1 with LZMA: the stream ends with a marker
    std::string packed;
    std::string plain;  // what the entry unpacks to: its size and CRC
};

inline std::string RawZip(const std::vector<RawZipEntry>& entries)
{
    const auto le = LittleEndianBytes;
    const auto crc32 = [](const std::string& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const char c : bytes) {
            crc ^= static_cast<unsigned char>(c);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    std::string zip, directory;
    for (const RawZipEntry& e : entries) {
        // version needed, flags, method, time, date, CRC, packed and plain sizes, name length
        const std::string common = le(63, 2) + le(e.flags, 2) + le(e.method, 2) + le(0, 4) + le(crc32(e.plain), 4) +
                                   le(e.packed.size(), 4) + le(e.plain.size(), 4) + le(e.name.size(), 2);
        // then no extra field, comment, disk number nor attributes
        const std::string none(2 + 2 + 2 + 2 + 4, '\0');
        directory += "PK\x01\x02" + le(63, 2) + common + none + le(zip.size(), 4) + e.name;
        zip += "PK\x03\x04" + common + le(0, 2) + e.name + e.packed;
    }
    const std::size_t at = zip.size();
    zip += directory + "PK\x05\x06" + le(0, 4) + le(entries.size(), 2) + le(entries.size(), 2) +
           le(directory.size(), 4) + le(at, 4) + le(0, 2);
    return zip;
}

// Bytes that no compressor shrinks, the same for the same size, so that a
// file's place in a ZIP is as long as the file.
inline std::string Noise(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

inline std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace disc_images
