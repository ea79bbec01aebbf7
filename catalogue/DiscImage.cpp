#include "catalogue/DiscImage.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "catalogue/CodePages.h"
#include "catalogue/Cp1251.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kIsoSector = 2048;
constexpr std::size_t kIsoFirstDescriptor = 16;                                // sectors before it are the system's
constexpr std::size_t kIsoMagicOffset = kIsoFirstDescriptor * kIsoSector + 1;  // the first "CD001"
constexpr std::size_t kReadBlock = 64 * 1024;

// libarchive converts names through the calling thread's locale; the
// program's may be plain "C", which spells no Cyrillic. UTF-8 is asked for
// while it works, whatever the rest of the program uses.
class Utf8Locale {
public:
    Utf8Locale()
    {
        static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        previous_ = utf8 ? uselocale(utf8) : static_cast<locale_t>(nullptr);
    }
    ~Utf8Locale()
    {
        if (previous_)
            uselocale(previous_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t previous_;
};

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveCloser>;

// An image opened for reading from its start. The ZIP reader is the one
// that seeks to the central directory, so a file's bytes are found without
// reading what comes before them.
Archive OpenArchive(const fs::path& image, std::string& error)
{
    Archive a(archive_read_new());
    if (!a) {
        error = "out of memory";
        return nullptr;
    }
    archive_read_support_format_iso9660(a.get());
    archive_read_support_format_zip_seekable(a.get());
    if (archive_read_open_filename(a.get(), image.c_str(), kReadBlock) != ARCHIVE_OK) {
        const char* why = archive_error_string(a.get());
        error = why ? why : "cannot be opened";
        return nullptr;
    }
    return a;
}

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

bool IsoClaimsFit(int fd, uint64_t imageBytes, std::string& error)
{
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
    }
    return true;
}

// The ZIP methods read here: stored, deflated and bzip2, each inflated in
// a few megabytes. For LZMA and XZ the archive reader takes whatever
// dictionary an entry declares (up to 4 GB) and allocates it, so an image
// could make one small read claim gigabytes: those entries, like methods
// it cannot inflate at all, are not read. The reader names an entry's
// method at the end of its format name, "ZIP 2.0 (deflation)".
bool ZipMethodIsRead(const char* formatName)
{
    const std::string_view name = formatName ? formatName : "";
    for (const std::string_view method : {"(uncompressed)", "(deflation)", "(bzip)"}) {
        if (name.ends_with(method))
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
    if (!IsValidUtf8(name))
        name = Cp1251ToUtf8(name);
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

std::string Join(const std::vector<std::string>& parts, std::size_t count)
{
    std::string joined;
    for (std::size_t i = 0; i < count; ++i)
        joined += (i ? "/" : "") + parts[i];
    return joined;
}

class ImageFiles final : public DiscFiles {
public:
    explicit ImageFiles(fs::path image) : image_(std::move(image)), prefix_(image_.generic_string())
    {
        nodes_.emplace("", Node{Kind::Directory, 0, false, 0, {}});
    }

    bool Index(std::string& error)
    {
        fd_ = ::open(image_.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
            error = "cannot be opened";
            return false;
        }
        imageBytes_ = static_cast<uint64_t>(info.st_size);
        if (!IsoClaimsFit(fd_, imageBytes_, error))
            return false;
        Utf8Locale utf8;
        Archive a = OpenArchive(image_, error);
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
            if (got < ARCHIVE_WARN) {
                const char* why = archive_error_string(a.get());
                error = why ? why : "its directory cannot be read";
                return false;
            }
            if (order >= kMaxImageEntries) {
                error = "it holds more than " + std::to_string(kMaxImageEntries) + " entries";
                return false;
            }
            if (order >= imageBytes_ / kMinImageEntryBytes) {
                error = "it lists more entries than its " + std::to_string(imageBytes_) + " bytes can hold";
                return false;
            }
            const std::optional<std::vector<std::string>> parts =
                Components(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry));
            if (!parts || parts->empty())
                continue;
            Node node{Kind::Other, 0, false, order, {}, -1};
            const mode_t type = archive_entry_filetype(entry);
            const char* hardlink = archive_entry_hardlink(entry);
            if (type == AE_IFDIR) {
                node.kind = Kind::Directory;
            } else if (type == AE_IFREG || (hardlink && type == 0)) {
                node.kind = Kind::RegularFile;
                node.sizeKnown = archive_entry_size_is_set(entry) != 0;
                node.methodRead = format != ARCHIVE_FORMAT_ZIP || ZipMethodIsRead(archive_format_name(a.get()));
                node.size =
                    node.sizeKnown ? static_cast<uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0)) : 0;
                // An ISO file's bytes follow its header where the reader
                // stands now; they are read from there, without going
                // through the directory again.
                if (iso && !hardlink && node.sizeKnown && node.size > 0)
                    node.offset = archive_filter_bytes(a.get(), 0);
            }
            const std::string path = Join(*parts, parts->size());
            if (hardlink && node.kind == Kind::RegularFile) {
                // The same bytes under a second name: read through the first.
                const std::optional<std::vector<std::string>> targetParts =
                    Components(archive_entry_hardlink_utf8(entry), hardlink);
                if (targetParts)
                    links.emplace(path, Join(*targetParts, targetParts->size()));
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
            }
        }
        discFolder_ = FolderHoldingTheDisc();
        return true;
    }

    std::string DiscFolder() const override { return discFolder_; }

    Kind KindOf(const fs::path& host) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->KindOf(host);
        const Node* node = Find(*inside);
        return node ? node->kind : Kind::Missing;
    }

    bool Exists(const fs::path& host) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->Exists(host);
        return Find(*inside) != nullptr;
    }

    bool List(const fs::path& dir, std::vector<Entry>& entries) const override
    {
        const std::optional<std::string> inside = Inside(dir);
        if (!inside)
            return FolderFiles()->List(dir, entries);
        const Node* node = Find(*inside);
        if (!node || node->kind != Kind::Directory)
            return false;
        for (const std::string& child : node->children) {
            const Node* of = Find(inside->empty() ? child : *inside + "/" + child);
            entries.push_back(Entry{child, of ? of->kind : Kind::Other});
        }
        return true;
    }

    ReadOutcome Read(const fs::path& host, uint64_t maxBytes, std::vector<uint8_t>& bytes) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->Read(host, maxBytes, bytes);
        const Node* node = Find(*inside);
        if (!node || node->kind != Kind::RegularFile)
            return ReadOutcome::CannotOpen;
        // What the directory claims is refused before anything is inflated.
        if (node->sizeKnown && node->size > maxBytes)
            return ReadOutcome::TooBig;

        if (Cached(node->order, bytes))
            return bytes.size() > maxBytes ? ReadOutcome::TooBig : ReadOutcome::Read;
        if (node->offset >= 0 && ReadRun(*node, 0, node->size, bytes)) {
            Keep(node->order, bytes);
            return ReadOutcome::Read;
        }

        bytes.clear();
        uint64_t streamed = 0;
        const Streamed outcome = Stream(*node, maxBytes, streamed, [&](const uint8_t* data, std::size_t size) {
            bytes.insert(bytes.end(), data, data + size);
            return true;
        });
        if (outcome != Streamed::Whole) {
            bytes.clear();
            return outcome == Streamed::OverLimit ? ReadOutcome::TooBig : ReadOutcome::CannotOpen;
        }
        Keep(node->order, bytes);
        return ReadOutcome::Read;
    }

    std::optional<fs::path> HostCopy(const fs::path& host) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->HostCopy(host);
        const Node* node = Find(*inside);
        if (!node || inside->empty() || (node->kind != Kind::RegularFile && node->kind != Kind::Directory))
            return std::nullopt;

        std::lock_guard<std::mutex> lock(copyMutex_);
        // Already copied, itself or with a folder above it.
        for (std::string above = *inside;;) {
            if (const auto known = copies_.find(above); known != copies_.end())
                return above == *inside ? known->second : known->second / inside->substr(above.size() + 1);
            const std::size_t slash = above.rfind('/');
            if (slash == std::string::npos)
                break;
            above.resize(slash);
        }
        if (!MakeCopiesFolder())
            return std::nullopt;
        // The names come from the index: never empty, ".", ".." nor holding
        // a '/', so the copy stays below the private folder.
        fs::path target = copies_folder_ / *inside;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        uint64_t budget = kMaxImageCopyBytes;
        if (ec || !Copy(*inside, *node, target, 0, budget)) {
            fs::remove_all(target, ec);
            return std::nullopt;
        }
        copies_.emplace(*inside, target);
        return target;
    }

    ~ImageFiles() override
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!copies_folder_.empty()) {
            std::error_code ignored;
            fs::remove_all(copies_folder_, ignored);
        }
    }

private:
    struct Node {
        Kind kind;
        uint64_t size;
        bool sizeKnown;
        std::size_t order;                  // which header holds the bytes
        std::vector<std::string> children;  // a directory's names, in the image's order
        // Where an ISO image keeps the file's bytes, in one run; -1 when
        // they must come through libarchive (a ZIP entry, a compressed file).
        int64_t offset = -1;
        bool methodRead = true;  // false: packed in a way this reader leaves alone
    };

    static bool IsColl(const std::string& name)
    {
        return name.size() == 4 && std::equal(name.begin(), name.end(), "coll", [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
               });
    }

    bool HoldsColl(const std::string& folder) const
    {
        const auto it = nodes_.find(folder);
        if (it == nodes_.end() || it->second.kind != Kind::Directory)
            return false;
        for (const std::string& child : it->second.children) {
            const auto of = nodes_.find(folder.empty() ? child : folder + "/" + child);
            if (IsColl(child) && of != nodes_.end() && of->second.kind == Kind::Directory)
                return true;
        }
        return false;
    }

    // An archive made of the disc's folder ("zip -r disc.zip DISC") holds
    // the disc one folder down: when the top holds no Coll folder and
    // exactly one of its folders does, that folder is the disc.
    std::string FolderHoldingTheDisc() const
    {
        if (HoldsColl(""))
            return {};
        std::string found;
        for (const std::string& child : nodes_.at("").children) {
            if (!HoldsColl(child))
                continue;
            if (!found.empty())
                return {};
            found = child;
        }
        return found;
    }

    // Adds an entry and the directories above it that the image does not
    // list itself. An entry below a file, or a second entry of one name, is
    // left out: the first one stands.
    void Add(const std::vector<std::string>& parts, Node node)
    {
        std::string parent;
        for (std::size_t depth = 0; depth + 1 < parts.size(); ++depth) {
            const std::string path = Join(parts, depth + 1);
            auto [it, added] = nodes_.try_emplace(path, Node{Kind::Directory, 0, false, 0, {}});
            if (it->second.kind != Kind::Directory)
                return;
            if (added)
                nodes_[parent].children.push_back(parts[depth]);
            parent = path;
        }
        const std::string path = Join(parts, parts.size());
        auto [it, added] = nodes_.try_emplace(path, std::move(node));
        if (added)
            nodes_[parent].children.push_back(parts.back());
    }

    // The path below the image, '/'-separated; nothing for a host path
    // outside it.
    std::optional<std::string> Inside(const fs::path& host) const
    {
        const std::string text = host.generic_string();
        if (text.compare(0, prefix_.size(), prefix_) != 0)
            return std::nullopt;
        if (text.size() > prefix_.size() && text[prefix_.size()] != '/')
            return std::nullopt;
        std::vector<std::string> parts;
        std::size_t start = prefix_.size();
        while (start < text.size()) {
            ++start;  // the '/'
            std::size_t end = text.find('/', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string part = text.substr(start, end - start);
            if (part == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end;
        }
        return Join(parts, parts.size());
    }

    // A path below the disc's top: the image's, or its one folder that holds the disc.
    const Node* Find(const std::string& inside) const
    {
        const auto it = nodes_.find(discFolder_.empty() ? inside
                                    : inside.empty()    ? discFolder_
                                                        : discFolder_ + "/" + inside);
        return it == nodes_.end() ? nullptr : &it->second;
    }

    enum class Streamed { Whole, Failed, OverLimit };

    // Inflates the node's entry through the archive reader block by block
    // into `sink`, counting the bytes in `streamed`. The claimed size may
    // lie: what is inflated counts against `limit`. Anything but the whole
    // entry leaves the reader to be opened again.
    Streamed Stream(const Node& node, uint64_t limit, uint64_t& streamed,
                    const std::function<bool(const uint8_t*, std::size_t)>& sink) const
    {
        if (!node.methodRead)
            return Streamed::Failed;
        std::lock_guard<std::mutex> lock(readerMutex_);
        Utf8Locale utf8;
        Streamed outcome = Streamed::Whole;
        if (SeekTo(node.order)) {
            std::array<uint8_t, kReadBlock> block{};
            for (;;) {
                const la_ssize_t got = archive_read_data(reader_.get(), block.data(), block.size());
                if (got == 0)
                    break;
                if (got < 0) {
                    outcome = Streamed::Failed;
                    break;
                }
                streamed += static_cast<uint64_t>(got);
                if (streamed > limit) {
                    outcome = Streamed::OverLimit;
                    break;
                }
                if (!sink(block.data(), static_cast<std::size_t>(got))) {
                    outcome = Streamed::Failed;
                    break;
                }
            }
        } else {
            outcome = Streamed::Failed;
        }
        if (outcome != Streamed::Whole)
            Forget();
        return outcome;
    }

    // Leaves the reader just past the header of entry `order`, reopening
    // the image only when that entry lies behind it.
    bool SeekTo(std::size_t order) const
    {
        if (!reader_ || order < next_) {
            Forget();
            std::string error;
            reader_ = OpenArchive(image_, error);
            if (!reader_)
                return false;
        }
        while (next_ <= order) {
            archive_entry* entry = nullptr;
            if (archive_read_next_header(reader_.get(), &entry) < ARCHIVE_WARN) {
                Forget();
                return false;
            }
            ++next_;
        }
        return next_ == order + 1;
    }

    // A private folder of this run, made on the first copy.
    bool MakeCopiesFolder() const
    {
        if (!copies_folder_.empty())
            return true;
        const fs::path parent = ImageCopiesFolder();
        std::error_code ec;
        fs::create_directories(parent, ec);
        fs::permissions(parent, fs::perms::owner_all, ec);
        std::string pattern = (parent / ("image-" + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            return false;
        copies_folder_ = pattern;
        return true;
    }

    bool Copy(const std::string& inside, const Node& node, const fs::path& target, int depth, uint64_t& budget) const
    {
        if (node.kind == Kind::RegularFile)
            return CopyFile(node, target, budget);
        if (node.kind != Kind::Directory)
            return true;  // links and devices stay behind, as nothing reads them
        if (depth > 64 || ::mkdir(target.c_str(), 0700) != 0)
            return false;
        for (const std::string& child : node.children) {
            const std::string path = inside.empty() ? child : inside + "/" + child;
            const Node* of = Find(path);
            if (of && !Copy(path, *of, target / child, depth + 1, budget))
                return false;
        }
        return true;
    }

    bool CopyFile(const Node& node, const fs::path& target, uint64_t& budget) const
    {
        if (node.sizeKnown && node.size > budget)
            return false;
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        bool ok = true;
        if (node.offset >= 0) {
            std::vector<uint8_t> block;
            for (uint64_t at = 0; ok && at < node.size; at += kReadBlock) {
                ok = ReadRun(node, at, std::min<uint64_t>(kReadBlock, node.size - at), block) &&
                     WriteAll(fd, block.data(), block.size());
            }
            budget -= std::min(budget, node.size);
        } else {
            // No more than the entry claims, nor than the copy may take.
            const uint64_t limit = node.sizeKnown ? std::min(budget, node.size) : budget;
            uint64_t written = 0;
            ok = Stream(node, limit, written, [fd](const uint8_t* data, std::size_t size) {
                     return WriteAll(fd, data, size);
                 }) == Streamed::Whole;
            budget -= std::min(budget, written);
        }
        if (::close(fd) != 0)
            ok = false;
        return ok;
    }

    static bool WriteAll(int fd, const uint8_t* data, std::size_t size)
    {
        for (std::size_t done = 0; done < size;) {
            const ssize_t put = ::write(fd, data + done, size - done);
            if (put <= 0)
                return false;
            done += static_cast<std::size_t>(put);
        }
        return true;
    }

    // `length` bytes from `at` within an ISO file's run, read straight from
    // the image; false when the image ends before them (a cut image) or the
    // run turns out compressed.
    bool ReadRun(const Node& node, uint64_t at, uint64_t length, std::vector<uint8_t>& bytes) const
    {
        const uint64_t start = static_cast<uint64_t>(node.offset) + at;
        if (start > imageBytes_ || length > imageBytes_ - start)
            return false;
        bytes.resize(static_cast<std::size_t>(length));
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t got =
                ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        // A file kept compressed in the image (zisofs) starts with this mark.
        static const uint8_t kZisofs[] = {0x37, 0xE4, 0x53, 0x96, 0xC9, 0xDB, 0xD6, 0x07};
        return at != 0 || bytes.size() < sizeof kZisofs ||
               !std::equal(kZisofs, kZisofs + sizeof kZisofs, bytes.begin());
    }

    // Small files (lists, pages, pictures) are read often: their bytes are
    // kept, up to a budget, the oldest let go first.
    bool Cached(std::size_t order, std::vector<uint8_t>& bytes) const
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        const auto it = cache_.find(order);
        if (it == cache_.end())
            return false;
        bytes = it->second;
        return true;
    }

    void Keep(std::size_t order, const std::vector<uint8_t>& bytes) const
    {
        if (bytes.size() > kCachedFileBytes)
            return;
        std::lock_guard<std::mutex> lock(cacheMutex_);
        if (!cache_.emplace(order, bytes).second)
            return;
        cachedOrder_.push_back(order);
        cachedBytes_ += bytes.size();
        while (cachedBytes_ > kCacheBytes && !cachedOrder_.empty()) {
            const auto oldest = cache_.find(cachedOrder_.front());
            cachedBytes_ -= oldest->second.size();
            cache_.erase(oldest);
            cachedOrder_.pop_front();
        }
    }

    void Forget() const
    {
        reader_.reset();
        next_ = 0;
    }

    const fs::path image_;
    const std::string prefix_;
    std::unordered_map<std::string, Node> nodes_;
    std::string discFolder_;  // empty: the disc is the image's top

    mutable std::mutex readerMutex_;
    mutable Archive reader_;
    mutable std::size_t next_ = 0;  // the order of the header the reader gives next

    int fd_ = -1;
    uint64_t imageBytes_ = 0;

    static constexpr std::size_t kCachedFileBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kCacheBytes = 32 * 1024 * 1024;
    mutable std::mutex cacheMutex_;
    mutable std::unordered_map<std::size_t, std::vector<uint8_t>> cache_;
    mutable std::deque<std::size_t> cachedOrder_;
    mutable std::size_t cachedBytes_ = 0;

    mutable std::mutex copyMutex_;
    mutable fs::path copies_folder_;
    mutable std::unordered_map<std::string, fs::path> copies_;
};

}  // namespace

bool LooksLikeDiscImage(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::array<char, 4> zip{};
    std::array<char, 5> iso{};
    const bool isZip = ::pread(fd, zip.data(), zip.size(), 0) == static_cast<ssize_t>(zip.size()) &&
                       (std::memcmp(zip.data(), "PK\x03\x04", 4) == 0 || std::memcmp(zip.data(), "PK\x05\x06", 4) == 0);
    const bool isIso = ::pread(fd, iso.data(), iso.size(), kIsoMagicOffset) == static_cast<ssize_t>(iso.size()) &&
                       std::memcmp(iso.data(), "CD001", 5) == 0;
    ::close(fd);
    return isZip || isIso;
}

fs::path ImageCopiesFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return fs::path(cache) / "discshell";
    const char* home = std::getenv("HOME");
    return fs::path(home && home[0] ? home : "/tmp") / ".cache" / "discshell";
}

void RemoveStaleImageCopies(const fs::path& folder, const std::function<bool(long pid)>& running)
{
    const auto alive = [&running](long pid) {
        std::error_code ec;
        return running ? running(pid) : fs::exists("/proc/" + std::to_string(pid), ec) || ec;
    };
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // image-<pid>-<six characters of mkdtemp>
        const std::string name = it->path().filename().string();
        static constexpr std::string_view kPrefix = "image-";
        const std::size_t dash = name.find('-', kPrefix.size());
        if (!name.starts_with(kPrefix) || dash == std::string::npos || dash == kPrefix.size() ||
            dash - kPrefix.size() > 9 || name.size() != dash + 7)
            continue;
        const std::string digits = name.substr(kPrefix.size(), dash - kPrefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code kindError;
        if (!it->is_directory(kindError) || it->is_symlink(kindError))
            continue;
        const long pid = std::stol(digits);
        if (pid <= 0 || pid == ::getpid() || alive(pid))
            continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

std::shared_ptr<const DiscFiles> OpenDiscImage(const fs::path& image, std::string& error)
{
    // Copies of earlier runs that were killed take room in the user's cache.
    RemoveStaleImageCopies(ImageCopiesFolder());
    auto files = std::make_shared<ImageFiles>(image);
    std::string why;
    if (!files->Index(why)) {
        error = "the disc image cannot be read: " + why;
        return nullptr;
    }
    return files;
}
