#include "disc/ImageIndex.h"

#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "base/CodePages.h"
#include "base/Cp1251.h"

namespace disc {

namespace fs = std::filesystem;

namespace {

using Kind = DiscFiles::Kind;

constexpr std::size_t kIsoSector = 2048;
constexpr std::size_t kIsoFirstDescriptor = 16;                                // sectors before it are the system's
constexpr std::size_t kIsoMagicOffset = kIsoFirstDescriptor * kIsoSector + 1;  // the first "CD001"

uint64_t LittleEndian(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// The ISO reader takes a volume's sizes as its descriptors claim them: it
// reads a folder ahead whole, into a buffer allocated at the folder's
// claimed size before a byte of it is read, and holds folders only to the
// claimed size of the volume. So the volume and its root folders may claim
// little more than the image holds, and no folder read can ask for much
// more memory than that. "Little more": a copy of a disc may lack the
// padding that ends the volume (300 KB of zeros) or a disc's last sectors,
// and reads well without them.
constexpr uint64_t kIsoMissingTailBytes = 1024 * 1024;

// A volume descriptor's label (32 bytes at 40): the primary volume's in
// the image's own characters, a Joliet volume's in UCS-2, high byte first
// (a surrogate pair as UTF-16); the padding's blanks (and NULs) taken off.
std::string VolumeLabelOf(const uint8_t* field, bool ucs2)
{
    std::string label;
    if (!ucs2) {
        label.assign(reinterpret_cast<const char*>(field), 32);
        if (!base::IsValidUtf8(label))
            label = base::Cp1251ToUtf8(label);
    } else {
        for (std::size_t i = 0; i + 1 < 32; i += 2) {
            char32_t unit = char32_t{field[i]} << 8 | field[i + 1];
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < 32) {
                const char32_t low = char32_t{field[i + 2]} << 8 | field[i + 3];
                if (low >= 0xDC00 && low < 0xE000) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            base::AppendUtf8(label, unit >= 0xD800 && unit < 0xE000 ? char32_t{0xFFFD} : unit);
        }
    }
    while (!label.empty() && (label.back() == ' ' || label.back() == '\0'))
        label.pop_back();
    return label;
}

// A supplementary volume is Joliet's when its escape sequences (at 88) name
// one of UCS-2's three levels.
bool IsJoliet(const uint8_t* descriptor)
{
    return descriptor[88] == '%' && descriptor[89] == '/' &&
           (descriptor[90] == '@' || descriptor[90] == 'C' || descriptor[90] == 'E');
}

bool IsoClaimsFit(int fd, uint64_t imageBytes, std::string& label, std::string& error)
{
    std::string primaryLabel;
    constexpr std::size_t kMaxDescriptors = 64;
    for (std::size_t sector = kIsoFirstDescriptor; sector < kIsoFirstDescriptor + kMaxDescriptors; ++sector) {
        std::array<uint8_t, kIsoSector> d{};
        if (::pread(fd, d.data(), d.size(), static_cast<off_t>(sector * kIsoSector)) !=
                static_cast<ssize_t>(d.size()) ||
            std::memcmp(d.data() + 1, "CD001", 5) != 0 || d[0] == 255)
            break;
        if (d[0] != 1 && d[0] != 2)
            continue;  // neither a primary nor a supplementary volume (Joliet's)
        // Both say their block size at 128, their number of blocks at 80
        // and hold the root folder's record at 156, its size at 10 in it.
        const uint64_t volume = LittleEndian(&d[80], 4) * LittleEndian(&d[128], 2);
        const uint64_t root = LittleEndian(&d[156 + 10], 4);
        if (std::max(volume, root) > imageBytes + kIsoMissingTailBytes) {
            error = "its volume claims " + std::to_string(std::max(volume, root)) + " bytes, the image holds " +
                    std::to_string(imageBytes);
            return false;
        }
        if (d[0] == 1 && primaryLabel.empty())
            primaryLabel = VolumeLabelOf(&d[40], false);
        else if (d[0] == 2 && label.empty() && IsJoliet(d.data()))
            label = VolumeLabelOf(&d[40], true);
    }
    if (label.empty())
        label = std::move(primaryLabel);
    return true;
}

// The ZIP methods read here: stored, deflated and bzip2, each inflated in
// a few megabytes. For LZMA and XZ the archive reader takes whatever
// dictionary an entry declares (up to 4 GB) and allocates it, so an image
// could make one small read claim gigabytes: those entries, like methods
// it cannot inflate at all, are not read. The reader names an entry's
// method at the end of its format name, "ZIP 2.0 (deflation)".
constexpr std::string_view kZipStored = "(uncompressed)";

bool ZipMethodIs(const char* formatName, std::string_view method)
{
    return std::string_view(formatName ? formatName : "").ends_with(method);
}

bool ZipMethodIsRead(const char* formatName)
{
    for (const std::string_view method : {kZipStored, std::string_view("(deflation)"), std::string_view("(bzip)")}) {
        if (ZipMethodIs(formatName, method))
            return true;
    }
    return false;
}

// A name the image gives (an entry's, or a hard link's target) as UTF-8
// components; nothing for a name that is missing, or would climb out with "..".
// `utf8` is libarchive's UTF-8 form of the name where it could make one.
std::optional<std::vector<std::string>> Components(const char* utf8, const char* raw)
{
    if (utf8)
        raw = utf8;
    if (!raw)
        return std::nullopt;
    std::string name = raw;
    // A name in no Unicode form is taken as the disc's code page.
    if (!base::IsValidUtf8(name))
        name = base::Cp1251ToUtf8(name);
    if (name.size() > kMaxImagePathBytes)
        return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != "." && part.find('\0') == std::string::npos)
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::string JoinImagePath(const std::vector<std::string>& parts, std::size_t count)
{
    std::string joined;
    for (std::size_t i = 0; i < count; ++i)
        joined += (i ? "/" : "") + parts[i];
    return joined;
}

ImageIndex::ImageIndex()
{
    nodes_.emplace("", ImageNode{Kind::Directory, 0, false, 0, {}});
}

bool ImageIndex::Build(const ImageFile& image, std::string& error)
{
    const uint64_t imageBytes = image.Bytes();
    if (!IsoClaimsFit(image.Descriptor(), imageBytes, volumeLabel_, error))
        return false;
    Utf8Locale utf8;
    Archive a = OpenArchive(image, error);
    if (!a)
        return false;
    std::unordered_map<std::string, std::string> links;  // path -> the path whose bytes it shares
    bool iso = false;
    for (std::size_t order = 0;; ++order) {
        archive_entry* entry = nullptr;
        const int got = archive_read_next_header(a.get(), &entry);
        if (got == ARCHIVE_EOF)
            break;
        const int format = archive_format(a.get()) & ARCHIVE_FORMAT_BASE_MASK;
        iso = format == ARCHIVE_FORMAT_ISO9660 && archive_filter_count(a.get()) == 1;
        format_ = format == ARCHIVE_FORMAT_ISO9660 ? "iso" : format == ARCHIVE_FORMAT_ZIP ? "zip" : "";
        if (got < ARCHIVE_WARN) {
            const char* why = archive_error_string(a.get());
            error = why ? why : "its directory cannot be read";
            return false;
        }
        if (order >= kMaxImageEntries) {
            error = "it holds more than " + std::to_string(kMaxImageEntries) + " entries";
            return false;
        }
        if (order >= imageBytes / kMinImageEntryBytes) {
            error = "it lists more entries than its " + std::to_string(imageBytes) + " bytes can hold";
            return false;
        }
        const std::optional<std::vector<std::string>> parts =
            Components(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry));
        if (!parts || parts->empty())
            continue;
        ImageNode node{Kind::Other, 0, false, order, {}, -1};
        const mode_t type = archive_entry_filetype(entry);
        const char* hardlink = archive_entry_hardlink(entry);
        if (type == AE_IFDIR) {
            node.kind = Kind::Directory;
        } else if (type == AE_IFREG || (hardlink && type == 0)) {
            node.kind = Kind::RegularFile;
            node.sizeKnown = archive_entry_size_is_set(entry) != 0;
            node.methodRead = format != ARCHIVE_FORMAT_ZIP || ZipMethodIsRead(archive_format_name(a.get()));
            node.size = node.sizeKnown ? static_cast<uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0)) : 0;
            if (iso && !hardlink && node.sizeKnown && node.size > 0) {
                // An ISO file's bytes follow its header where the reader
                // stands now; they are read from there, without going
                // through the directory again.
                node.offset = archive_filter_bytes(a.get(), 0);
            } else if (format == ARCHIVE_FORMAT_ZIP && node.sizeKnown && node.size > 0 &&
                       ZipMethodIs(archive_format_name(a.get()), kZipStored) && !archive_entry_is_encrypted(entry)) {
                // So do a stored ZIP entry's, past the local header the
                // reader has just read (an encrypted entry's come scrambled).
                const int64_t at = archive_filter_bytes(a.get(), 0);
                if (at >= 0 && static_cast<uint64_t>(at) <= imageBytes && node.size <= imageBytes - at)
                    node.storedAt = at;
            }
        }
        if (hardlink && node.kind == Kind::RegularFile) {
            // The same bytes under a second name: read through the first.
            const std::optional<std::vector<std::string>> targetParts =
                Components(archive_entry_hardlink_utf8(entry), hardlink);
            if (targetParts)
                links.emplace(JoinImagePath(*parts, parts->size()), JoinImagePath(*targetParts, targetParts->size()));
        }
        Add(*parts, std::move(node));
    }
    for (const auto& [path, target] : links) {
        const auto to = nodes_.find(target);
        auto from = nodes_.find(path);
        if (to != nodes_.end() && from != nodes_.end() && to->second.kind == Kind::RegularFile) {
            from->second.order = to->second.order;
            from->second.size = to->second.size;
            from->second.sizeKnown = to->second.sizeKnown;
            from->second.offset = to->second.offset;
            from->second.methodRead = to->second.methodRead;
            from->second.storedAt = to->second.storedAt;
        }
    }
    return true;
}

// Adds an entry and the directories above it that the image does not list
// itself. An entry below a file, or a second entry of one name, is left
// out: the first one stands.
void ImageIndex::Add(const std::vector<std::string>& parts, ImageNode node)
{
    // The path grows a part at a time; a node stays where it is when the map
    // grows, so the parent is held rather than looked up again.
    std::string path;
    ImageNode* parent = &nodes_.find(path)->second;
    for (std::size_t depth = 0; depth + 1 < parts.size(); ++depth) {
        if (depth)
            path += '/';
        path += parts[depth];
        auto [it, added] = nodes_.try_emplace(path, ImageNode{Kind::Directory, 0, false, 0, {}});
        if (it->second.kind != Kind::Directory)
            return;
        if (added)
            parent->children.push_back(parts[depth]);
        parent = &it->second;
    }
    if (parts.size() > 1)
        path += '/';
    path += parts.back();
    auto [it, added] = nodes_.try_emplace(std::move(path), std::move(node));
    if (added)
        parent->children.push_back(parts.back());
}

// A path below the disc's top: the image's, or its one folder that holds the disc.
const ImageNode* ImageIndex::Find(const std::string& inside) const
{
    const auto it = nodes_.find(discFolder_.empty() ? inside
                                : inside.empty()    ? discFolder_
                                                    : discFolder_ + "/" + inside);
    return it == nodes_.end() ? nullptr : &it->second;
}

std::string ImageSignature(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "";
    std::array<char, 4> zip{};
    std::array<char, 5> iso{};
    const bool isZip = ::pread(fd, zip.data(), zip.size(), 0) == static_cast<ssize_t>(zip.size()) &&
                       (std::memcmp(zip.data(), "PK\x03\x04", 4) == 0 || std::memcmp(zip.data(), "PK\x05\x06", 4) == 0);
    const bool isIso = ::pread(fd, iso.data(), iso.size(), kIsoMagicOffset) == static_cast<ssize_t>(iso.size()) &&
                       std::memcmp(iso.data(), "CD001", 5) == 0;
    ::close(fd);
    return isZip ? "zip" : isIso ? "iso" : "";
}

bool HasImageSignature(const fs::path& file)
{
    return !ImageSignature(file).empty();
}

}  // namespace disc
