#include "disc/DiscFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "disc/PrivateCopies.h"
#include "disc/RegularFile.h"

namespace disc {

namespace fs = std::filesystem;

namespace {

using Kind = DiscFiles::Kind;

Kind KindOfStatus(const fs::file_status& status)
{
    if (!fs::exists(status))
        return Kind::Missing;
    if (fs::is_directory(status))
        return Kind::Directory;
    if (fs::is_regular_file(status))
        return Kind::RegularFile;
    return Kind::Other;
}

// The kind a directory entry gives; nothing for a link (whose target it
// does not give) and where the file system gives none (DT_UNKNOWN, as an
// ISO 9660 mount does).
std::optional<Kind> KindOfEntryType(unsigned char type)
{
    switch (type) {
    case DT_DIR: return Kind::Directory;
    case DT_REG: return Kind::RegularFile;
    case DT_LNK:
    case DT_UNKNOWN: return std::nullopt;
    default: return Kind::Other;
    }
}

const std::shared_ptr<const FolderHost>& TheHost()
{
    static const std::shared_ptr<const FolderHost> host = std::make_shared<FolderHost>();
    return host;
}

// A folder's names, listed for the asking.
std::shared_ptr<const FolderNames> ListNames(const std::shared_ptr<const FolderHost>& host, const fs::path& dir)
{
    std::vector<FolderNames::Listed> entries;
    if (!host->List(dir, entries))
        return nullptr;
    return std::make_shared<const FolderNames>(dir, std::move(entries),
                                               [host](const fs::path& path) { return host->KindOf(path); });
}

// Which folder a path is: its device and inode, links followed; nothing
// when it is gone.
using Identity = std::pair<dev_t, ino_t>;

std::optional<Identity> IdentityOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return Identity{info.st_dev, info.st_ino};
}

// A regular file's size, links followed; nothing for anything else.
std::optional<uint64_t> HostFileSize(const fs::path& host)
{
    std::error_code ec;
    if (!fs::is_regular_file(host, ec))
        return std::nullopt;
    const uintmax_t size = fs::file_size(host, ec);
    if (ec)
        return std::nullopt;
    return size;
}

// A regular file of the host copied into a new file at `target`, within
// kMaxPrivateCopyBytes.
bool CopyHostFile(const fs::path& from, const fs::path& target)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info {};
    bool ok =
        ::fstat(in, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= kMaxPrivateCopyBytes;
    const int out = ok ? CreatePrivateFile(target) : -1;
    ok = ok && out >= 0;
    std::vector<uint8_t> block(64 * 1024);
    for (uint64_t copied = 0; ok;) {
        const ssize_t got = ::read(in, block.data(), block.size());
        if (got == 0)
            break;
        copied += static_cast<uint64_t>(got);
        ok = got > 0 && copied <= kMaxPrivateCopyBytes && WriteAll(out, block.data(), static_cast<std::size_t>(got));
    }
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    ::close(in);
    return ok;
}

// The host's file system, each question asked anew.
class HostFiles final : public DiscFiles {
public:
    Kind KindOf(const fs::path& host) const override { return TheHost()->KindOf(host); }
    bool Exists(const fs::path& host) const override { return TheHost()->Exists(host); }

    bool List(const fs::path& dir, std::vector<Entry>& entries) const override
    {
        std::vector<FolderNames::Listed> listed;
        if (!TheHost()->List(dir, listed))
            return false;
        for (FolderNames::Listed& entry : listed) {
            const Kind kind = entry.kind ? *entry.kind : TheHost()->KindOf(dir / entry.name);
            entries.push_back(Entry{std::move(entry.name), kind});
        }
        return true;
    }

    std::shared_ptr<const FolderNames> Names(std::string_view dir) const override
    {
        return ListNames(TheHost(), fs::path(dir));
    }

    std::optional<uint64_t> SizeOf(const fs::path& host) const override { return HostFileSize(host); }

    ReadOutcome Read(const fs::path& host, uint64_t maxBytes, std::vector<uint8_t>& bytes) const override
    {
        return ReadRegularFile(host, maxBytes, bytes);
    }

    RangeOutcome StreamRange(const fs::path& host, uint64_t offset, uint64_t length,
                             const ByteSink& sink) const override
    {
        return ReadRegularRange(host, offset, length, sink);
    }

    std::optional<fs::path> HostCopy(const fs::path& host) const override { return host; }
    bool WritableBeside(const fs::path& host) const override { return CanWriteIn(host.parent_path()); }
};

// The disc in a folder: every folder at or below the root listed once and
// kept, under its host path's text.
class DiscFolderFiles final : public DiscFiles {
public:
    DiscFolderFiles(const fs::path& root, std::shared_ptr<const FolderHost> host)
        : host_(std::move(host)), rootKey_(root.native())
    {
        while (rootKey_.size() > 1 && rootKey_.back() == '/')
            rootKey_.pop_back();
    }

    Kind KindOf(const fs::path& host) const override
    {
        if (const std::optional<Place> place = PlaceOf(host))
            return place->entry ? place->in->KindOf(*place->entry) : Kind::Missing;
        return host_->KindOf(host);
    }

    bool Exists(const fs::path& host) const override
    {
        if (const std::optional<Place> place = PlaceOf(host))
            return place->entry.has_value();
        return host_->Exists(host);
    }

    bool List(const fs::path& dir, std::vector<Entry>& entries) const override
    {
        const std::shared_ptr<const FolderNames> names = Names(dir.native());
        if (!names)
            return false;
        names->AppendTo(entries);
        return true;
    }

    std::shared_ptr<const FolderNames> Names(std::string_view dir) const override
    {
        const std::optional<std::string_view> key = KeyOf(dir);
        if (!key)
            return ListNames(host_, fs::path(dir));
        bool failed = false;
        std::shared_ptr<const FolderNames> names = cache_.Get(*key, [&]() -> std::shared_ptr<const FolderNames> {
            // A folder that its own folder's listing does not hold is not listed.
            if (KnownAbsent(*key))
                return nullptr;
            std::shared_ptr<const FolderNames> listed = ListNames(host_, fs::path(*key));
            failed = !listed;
            if (listed && key->size() == rootKey_.size()) {
                const std::lock_guard<std::mutex> lock(rootMutex_);
                rootListed_ = IdentityOf(rootKey_);
            }
            return listed;
        });
        // A folder that is there but cannot be listed (no right to) is
        // kept as such; the root, or a folder the listing above holds, gone
        // is the disc gone from under the shell.
        if (failed && Held(*key) && host_->KindOf(fs::path(*key)) != Kind::Directory)
            Vanished();
        return names;
    }

    std::optional<uint64_t> SizeOf(const fs::path& host) const override { return HostFileSize(host); }

    ReadOutcome Read(const fs::path& host, uint64_t maxBytes, std::vector<uint8_t>& bytes) const override
    {
        const ReadOutcome outcome = ReadRegularFile(host, maxBytes, bytes);
        if (outcome == ReadOutcome::CannotOpen)
            CouldNotRead(host);
        return outcome;
    }

    RangeOutcome StreamRange(const fs::path& host, uint64_t offset, uint64_t length,
                             const ByteSink& sink) const override
    {
        const RangeOutcome outcome = ReadRegularRange(host, offset, length, sink);
        if (outcome == RangeOutcome::CannotOpen)
            CouldNotRead(host);
        return outcome;
    }

    std::optional<fs::path> HostCopy(const fs::path& host) const override { return host; }

    bool WritableBeside(const fs::path& host) const override { return CanWriteIn(host.parent_path()); }

    // A file of the disc, copied under its path below the root.
    std::optional<fs::path> PrivateCopy(const fs::path& host) const override
    {
        const std::optional<std::string_view> key = KeyOf(host.native());
        if (!key || key->size() == rootKey_.size() || KindOf(host) != Kind::RegularFile)
            return std::nullopt;
        std::string_view inside = key->substr(rootKey_.size());
        if (inside.starts_with('/'))
            inside.remove_prefix(1);
        return copies_.Of(std::string(inside), [&host](const fs::path& target) { return CopyHostFile(host, target); });
    }

    void Forget() const override { cache_.Forget(); }

    void Recheck() const override
    {
        // Only a disc back in place: while the top is gone, or an empty
        // mount point stands there, the disc's own listing stays, and reading
        // from it fails as it should.
        if (RootChanged() && HoldsDisc(*FolderFiles(), fs::path(rootKey_)))
            Vanished();
    }

private:
    // What was listed no longer holds: a file it holds cannot be read, or a
    // folder it holds is gone (the disc unmounted, its folder moved or
    // deleted, the file removed). Everything listed is dropped, so that the
    // next question lists afresh and a disc back in its place reads again
    // without a restart; until then each read fails as a missing file does.
    // The one place that decides it.
    void Vanished() const { cache_.Forget(); }

    // A file that the listing holds as a regular file could not be read: the
    // disc may have gone (Vanished), as it has when its top is another folder now.
    void CouldNotRead(const fs::path& host) const
    {
        const std::optional<Place> place = PlaceOf(host);
        if (place && place->entry && place->in->KindOf(*place->entry) == Kind::RegularFile)
            Vanished();
        else if (KeyOf(host.native()) && RootChanged())
            Vanished();
    }

    // True when the root is no longer the folder that was listed: a disc
    // mounted again where its empty mount point was listed, or the other
    // way round. A file missing from a listing made there says nothing else.
    bool RootChanged() const
    {
        const std::optional<Identity> now = IdentityOf(rootKey_);
        const std::lock_guard<std::mutex> lock(rootMutex_);
        return rootListed_ && now != rootListed_;
    }

    // Where a path's entry is listed: its folder's names, and the entry
    // there (nothing: no such entry, also when the listings above say that
    // its folder is not there).
    struct Place {
        std::shared_ptr<const FolderNames> in;
        std::optional<std::size_t> entry;
    };

    // Nothing when no listing answers: the root itself, a path outside it,
    // or in a folder that cannot be listed.
    std::optional<Place> PlaceOf(const fs::path& host) const
    {
        const std::optional<std::string_view> key = KeyOf(host.native());
        if (!key)
            return std::nullopt;
        return PlaceOfKey(*key);
    }

    std::optional<Place> PlaceOfKey(std::string_view key) const
    {
        if (key.size() == rootKey_.size())
            return std::nullopt;
        const std::size_t slash = key.rfind('/');
        const std::string_view folder = key.substr(0, slash == 0 ? 1 : slash);
        std::shared_ptr<const FolderNames> names = Names(folder);
        if (!names) {
            if (KnownAbsent(folder))
                return Place{nullptr, std::nullopt};
            return std::nullopt;
        }
        const std::optional<std::size_t> entry = names->Find(key.substr(slash + 1));
        return Place{std::move(names), entry};
    }

    // True for the root, and for a path that its folder's listing holds.
    bool Held(std::string_view key) const
    {
        if (key.size() == rootKey_.size())
            return true;
        const std::optional<Place> place = PlaceOfKey(key);
        return place && place->entry;
    }

    // True when the listings above a path below the root say that it is
    // no folder: not there, or something else.
    bool KnownAbsent(std::string_view key) const
    {
        const std::optional<Place> place = PlaceOfKey(key);
        return place && (!place->entry || !place->in->MayBeFolder(*place->entry));
    }

    // The text a path at or below the root is kept under: the root's, then
    // one '/' before each name. Nothing for any other path, and for one
    // written with an empty name, "." or "..", which the host resolves in
    // its own way.
    std::optional<std::string_view> KeyOf(std::string_view text) const
    {
        if (rootKey_.empty() || !text.starts_with(rootKey_))
            return std::nullopt;
        std::size_t at = rootKey_.size();
        if (at == text.size() || text.substr(at) == "/")
            return std::string_view(rootKey_);
        // The root "/" holds its own separator.
        if (rootKey_.back() != '/') {
            if (text[at] != '/')
                return std::nullopt;
            ++at;
        }
        while (at <= text.size()) {
            std::size_t end = text.find('/', at);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view name = text.substr(at, end - at);
            if (name.empty() || name == "." || name == "..")
                return std::nullopt;
            at = end + 1;
        }
        return text;
    }

    const std::shared_ptr<const FolderHost> host_;
    std::string rootKey_;
    FolderNamesCache cache_;
    mutable std::mutex rootMutex_;
    mutable std::optional<Identity> rootListed_;  // the root when it was last listed
    // Copies for programs that write beside a file where the disc's folder is read-only.
    PrivateCopies copies_{"disc-"};
};

}  // namespace

bool FolderHost::List(const fs::path& dir, std::vector<FolderNames::Listed>& entries) const
{
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return false;
    // A failure midway ends the listing as its end would: what was listed stands.
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            entries.push_back(FolderNames::Listed{std::string(name), KindOfEntryType(entry->d_type)});
    }
    ::closedir(folder);
    return true;
}

Kind FolderHost::KindOf(const fs::path& path) const
{
    std::error_code ec;
    return KindOfStatus(fs::status(path, ec));
}

bool FolderHost::Exists(const fs::path& path) const
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::shared_ptr<const DiscFiles> FolderFiles()
{
    static const std::shared_ptr<const DiscFiles> files = std::make_shared<HostFiles>();
    return files;
}

std::shared_ptr<const DiscFiles> OpenDiscFolder(const fs::path& root, std::shared_ptr<const FolderHost> host)
{
    return std::make_shared<DiscFolderFiles>(root, host ? std::move(host) : TheHost());
}

}  // namespace disc
