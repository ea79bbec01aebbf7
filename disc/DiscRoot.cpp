#include "disc/DiscRoot.h"

#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Cp1251.h"
#include "disc/DiscFolder.h"
#include "disc/DiscImage.h"
#include "disc/FolderNames.h"

namespace disc {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

}  // namespace

// Where a disc path led, component by component, through its folders'
// names (DiscFiles::Names).
struct DiscRoot::Step {
    enum class Found {
        Base,      // no component: the root or the current directory itself
        Entry,     // an entry of a listed folder
        Absent,    // not in its listed folder, or below something that is no folder
        Unlisted,  // in a folder that cannot be listed: the host is asked
    };
    std::filesystem::path host;
    Found found = Found::Base;
    std::shared_ptr<const FolderNames> in;  // Entry: the folder that lists it
    std::size_t entry = 0;                  // Entry: which one
};

DiscRoot::Step DiscRoot::Resolve(const std::string& discPath) const
{
    const bool rooted = !discPath.empty() && IsSeparator(discPath.front());
    // The host path grows as text, a name at a time, and becomes a path at
    // the end; each step down keeps where its name ends, so that ".." goes
    // back up one.
    std::string host = (rooted ? root_ : currentDir_).native();
    struct Down {
        std::size_t hostEnd;
        Step::Found found;
        std::shared_ptr<const FolderNames> in;
        std::size_t entry;
    };
    std::vector<Down> way{Down{host.size(), Step::Found::Base, nullptr, 0}};
    const std::string_view path = discPath;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (way.size() > 1) {
                way.pop_back();
                host.resize(way.back().hostEnd);
            }
            continue;
        }
        const Down& at = way.back();
        Down next{0, Step::Found::Absent, nullptr, 0};
        // Nothing is below what is known to be no folder.
        const bool mayHold = at.found == Step::Found::Base || at.found == Step::Found::Unlisted ||
                             (at.found == Step::Found::Entry && at.in->MayBeFolder(at.entry));
        if (mayHold) {
            if (std::shared_ptr<const FolderNames> names = files_->Names(host)) {
                if (const std::optional<std::size_t> entry = names->Match(part)) {
                    next.found = Step::Found::Entry;
                    next.in = std::move(names);
                    next.entry = *entry;
                }
            } else {
                next.found = Step::Found::Unlisted;
            }
        }
        // As fs::path's "/" joins them.
        if (!host.empty() && host.back() != '/')
            host += '/';
        host += next.found == Step::Found::Entry ? next.in->Name(next.entry) : base::Cp1251ToUtf8(std::string(part));
        next.hostEnd = host.size();
        way.push_back(std::move(next));
    }
    Down& last = way.back();
    return Step{fs::path(std::move(host)), last.found, std::move(last.in), last.entry};
}

DiscFiles::Kind DiscRoot::KindAt(const Step& step) const
{
    switch (step.found) {
    case Step::Found::Entry: return step.in->KindOf(step.entry);
    case Step::Found::Absent: return DiscFiles::Kind::Missing;
    case Step::Found::Base:
    case Step::Found::Unlisted: break;
    }
    return files_->KindOf(step.host);
}

bool DiscRoot::ExistsAt(const Step& step) const
{
    switch (step.found) {
    case Step::Found::Entry: return true;
    case Step::Found::Absent: return false;
    case Step::Found::Base:
    case Step::Found::Unlisted: break;
    }
    return files_->Exists(step.host);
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
    std::shared_ptr<const DiscFiles> files;
    if (fs::is_directory(status)) {
        files = OpenDiscFolder(root);
        // The root is listed once, and kept for the disc; why it cannot be
        // is asked only then.
        if (needs == DiscNeeds::Disc && !files->Names(root.native())) {
            fs::directory_iterator probe(root, ec);
            return refused(DiscProblem::CannotList, ec ? ec.message() : "it cannot be listed");
        }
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

fs::path DiscRoot::HostPath(const std::string& discPath) const
{
    return Resolve(discPath).host;
}

bool DiscRoot::FileExists(const std::string& discPath) const
{
    // A trailing separator names a folder, so the entry cannot be a file
    // (the components drop empty names and would lose that).
    if (!discPath.empty() && IsSeparator(discPath.back()))
        return false;
    const DiscFiles::Kind kind = KindAt(Resolve(discPath));
    return kind != DiscFiles::Kind::Missing && kind != DiscFiles::Kind::Directory;
}

std::optional<fs::path> DiscRoot::HostCopy(const std::string& discPath) const
{
    return File(discPath).HostCopy();
}

bool DiscRoot::EntryExists(const std::string& discPath) const
{
    if (!discPath.empty() && IsSeparator(discPath.back()))
        return false;
    const Step step = Resolve(discPath);
    return ExistsAt(step) && KindAt(step) != DiscFiles::Kind::Directory;
}

}  // namespace disc
