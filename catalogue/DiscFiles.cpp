#include "catalogue/DiscFiles.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

DiscFiles::Kind KindOfStatus(const fs::file_status& status)
{
    if (!fs::exists(status))
        return DiscFiles::Kind::Missing;
    if (fs::is_directory(status))
        return DiscFiles::Kind::Directory;
    if (fs::is_regular_file(status))
        return DiscFiles::Kind::RegularFile;
    return DiscFiles::Kind::Other;
}

class HostFiles final : public DiscFiles {
public:
    Kind KindOf(const fs::path& host) const override
    {
        std::error_code ec;
        return KindOfStatus(fs::status(host, ec));
    }

    bool Exists(const fs::path& host) const override
    {
        std::error_code ec;
        return fs::exists(fs::symlink_status(host, ec));
    }

    bool List(const fs::path& dir, std::vector<Entry>& entries) const override
    {
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec)
            return false;
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec)
                break;
            // The listing's own type where it gives one (no stat a file in a
            // folder of thousands); a link is followed, as status() does.
            std::error_code statError;
            const Kind kind = it->is_directory(statError)      ? Kind::Directory
                              : it->is_regular_file(statError) ? Kind::RegularFile
                                                               : KindOfStatus(it->status(statError));
            entries.push_back(Entry{it->path().filename().string(), kind});
        }
        return true;
    }

    std::optional<uint64_t> SizeOf(const fs::path& host) const override
    {
        std::error_code ec;
        if (!fs::is_regular_file(host, ec))
            return std::nullopt;
        const uintmax_t size = fs::file_size(host, ec);
        if (ec)
            return std::nullopt;
        return size;
    }

    ReadOutcome Read(const fs::path& host, uint64_t maxBytes, std::vector<uint8_t>& bytes) const override
    {
        return ReadRegularFile(host, maxBytes, bytes);
    }

    std::optional<fs::path> HostCopy(const fs::path& host) const override { return host; }
};

}  // namespace

std::shared_ptr<const DiscFiles> FolderFiles()
{
    static const std::shared_ptr<const DiscFiles> files = std::make_shared<HostFiles>();
    return files;
}

bool HoldsDisc(const DiscFiles& files, const fs::path& dir)
{
    std::vector<DiscFiles::Entry> entries;
    if (!files.List(dir, entries))
        return false;
    return std::any_of(entries.begin(), entries.end(), [](const DiscFiles::Entry& entry) {
        return entry.kind == DiscFiles::Kind::Directory && entry.name.size() == 4 &&
               std::equal(entry.name.begin(), entry.name.end(), "coll",
                          [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
    });
}

std::string FolderHoldingTheDisc(const DiscFiles& files, const fs::path& top)
{
    std::vector<DiscFiles::Entry> entries;
    if (HoldsDisc(files, top) || !files.List(top, entries))
        return {};
    std::string found;
    for (const DiscFiles::Entry& entry : entries) {
        if (!HoldsDisc(files, top / entry.name))
            continue;
        if (!found.empty())
            return {};
        found = entry.name;
    }
    return found;
}
