#include "catalogue/DiscRoot.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "catalogue/Cp1251.h"
#include "catalogue/DiscImage.h"

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::vector<std::string> SplitComponents(const std::string& discPath)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : discPath) {
        if (IsSeparator(c)) {
            parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(std::move(part));
    return parts;
}

// The host name of `name` (Windows-1251 bytes) inside `dir`: the exact name
// when such an entry exists, else the first entry, in name order, that
// differs only in letter case, else the name as written.
std::string HostComponent(const DiscFiles& files, const fs::path& dir, const std::string& name)
{
    const std::string exact = Cp1251ToUtf8(name);
    if (files.Exists(dir / exact))
        return exact;

    std::vector<std::string> matches;
    std::vector<DiscFiles::Entry> entries;
    if (!files.List(dir, entries))
        return exact;
    for (const DiscFiles::Entry& entry : entries) {
        const std::string& hostName = entry.name;
        const std::string bytes = Utf8ToCp1251(hostName);
        // A host name the code page cannot spell cannot be meant.
        if (Cp1251ToUtf8(bytes) != hostName)
            continue;
        if (Cp1251EqualIgnoringCase(bytes, name))
            matches.push_back(hostName);
    }
    if (matches.empty())
        return exact;
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

DiscRoot::DiscRoot(fs::path root, fs::path currentDir) : DiscRoot(std::move(root), std::move(currentDir), FolderFiles())
{
}

DiscRoot::DiscRoot(fs::path root, fs::path currentDir, std::shared_ptr<const DiscFiles> files)
    : root_(std::move(root)), currentDir_(std::move(currentDir)), files_(std::move(files))
{
}

DiscOpening DiscRoot::Open(const fs::path& root, const fs::path& currentDir, DiscNeeds needs)
{
    const auto refused = [](DiscProblem problem, std::string why = {}) {
        return DiscOpening{std::nullopt, problem, why};
    };
    std::error_code ec;
    const fs::file_status status = fs::status(root, ec);
    std::shared_ptr<const DiscFiles> files = FolderFiles();
    if (fs::is_directory(status)) {
        fs::directory_iterator probe(root, ec);
        if (ec && needs == DiscNeeds::Disc)
            return refused(DiscProblem::CannotList, ec.message());
    } else if (!fs::exists(status)) {
        return refused(DiscProblem::Missing);
    } else if (!fs::is_regular_file(status) || !LooksLikeDiscImage(root)) {
        return refused(DiscProblem::NotAnImage);
    } else {
        std::string error;
        files = OpenDiscImage(root, error);
        if (!files)
            return refused(DiscProblem::UnreadableImage, error);
    }
    if (needs == DiscNeeds::Disc && !HoldsDisc(*files, root))
        return refused(DiscProblem::NoDisc);
    return DiscOpening{DiscRoot(root, currentDir, std::move(files)), DiscProblem::None, {}};
}

std::optional<DiscRoot> DiscRoot::Open(const fs::path& root, const fs::path& currentDir, std::string& error)
{
    DiscOpening opening = Open(root, currentDir);
    switch (opening.problem) {
    case DiscProblem::None: break;
    case DiscProblem::Missing: error = "no such folder or disc image"; break;
    case DiscProblem::NotAnImage: error = "neither a folder nor a disc image (ISO 9660 or ZIP)"; break;
    case DiscProblem::UnreadableImage: error = std::string(kUnreadableImage) + opening.why; break;
    case DiscProblem::CannotList:
    case DiscProblem::NoDisc: break;  // not asked for
    }
    return std::move(opening.disc);
}

fs::path DiscRoot::HostPath(const std::string& discPath) const
{
    const bool rooted = !discPath.empty() && IsSeparator(discPath.front());
    const fs::path& base = rooted ? root_ : currentDir_;

    std::vector<std::string> resolved;
    for (const std::string& part : SplitComponents(discPath)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!resolved.empty())
                resolved.pop_back();
            continue;
        }
        fs::path dir = base;
        for (const std::string& done : resolved)
            dir /= done;
        resolved.push_back(HostComponent(*files_, dir, part));
    }

    fs::path host = base;
    for (const std::string& done : resolved)
        host /= done;
    return host;
}

bool DiscRoot::FileExists(const std::string& discPath) const
{
    // A trailing separator names a folder, so the entry cannot be a file
    // (HostPath drops empty components and would lose that).
    if (!discPath.empty() && IsSeparator(discPath.back()))
        return false;
    const DiscFiles::Kind kind = files_->KindOf(HostPath(discPath));
    return kind != DiscFiles::Kind::Missing && kind != DiscFiles::Kind::Directory;
}

ReadOutcome DiscRoot::Read(const fs::path& host, uint64_t maxBytes, std::vector<uint8_t>& bytes) const
{
    return files_->Read(host, maxBytes, bytes);
}

fs::path DiscRoot::HostCopy(const std::string& discPath) const
{
    return File(discPath).HostCopy();
}

bool DiscRoot::EntryExists(const std::string& discPath) const
{
    if (!discPath.empty() && IsSeparator(discPath.back()))
        return false;
    const fs::path host = HostPath(discPath);
    return files_->Exists(host) && files_->KindOf(host) != DiscFiles::Kind::Directory;
}
