#include "shelf/ShelfCatalogue.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/CodePages.h"
#include "base/HexText.h"
#include "base/ParallelFor.h"
#include "catalogue/ProgramSearch.h"
#include "checking/ExitCodes.h"
#include "checking/JsonOutput.h"
#include "shelf/Library.h"
#include "shelf/Versions.h"

namespace shelf {

namespace fs = std::filesystem;
using checking::json_output::Json;

namespace {

// A name as two installers are taken to share it: letter case aside
// (SearchFoldUnicode's), and the blanks around it.
std::string Folded(const std::string& utf8)
{
    std::string folded;
    std::size_t at = 0;
    char32_t c = 0;
    while (at < utf8.size()) {
        if (base::DecodeUtf8(utf8, at, c))
            base::AppendUtf8(folded, catalogue::SearchFoldUnicode(c));
    }
    const std::size_t first = folded.find_first_not_of(" \t");
    const std::size_t last = folded.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : folded.substr(first, last - first + 1);
}

// Sets of releases joined as they are found to be one program.
class Joined {
public:
    explicit Joined(std::size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0); }
    std::size_t Of(std::size_t i)
    {
        while (parent_[i] != i)
            i = parent_[i] = parent_[parent_[i]];
        return i;
    }
    void Join(std::size_t a, std::size_t b)
    {
        a = Of(a);
        b = Of(b);
        if (a != b)
            parent_[std::max(a, b)] = std::min(a, b);  // the first found stands for the set
    }

private:
    std::vector<std::size_t> parent_;
};

// The groups of one UID's releases (in the order found): two are one
// program when a name of one (in any language) is a name of the other, and
// a release that names nothing goes with the first. A UID of one set is one
// program.
std::vector<std::vector<std::size_t>> SplitByNames(const std::vector<Release>& releases,
                                                   const std::vector<std::size_t>& ofUid)
{
    Joined joined(ofUid.size());
    std::unordered_map<std::string, std::size_t> firstNaming;
    for (std::size_t i = 0; i < ofUid.size(); ++i) {
        const ShelfProgram& facts = *releases[ofUid[i]].first;
        if (facts.names.empty())
            joined.Join(0, i);
        for (const auto& [locale, name] : facts.names) {
            const auto [known, added] = firstNaming.try_emplace(Folded(name), i);
            if (!added)
                joined.Join(known->second, i);
        }
    }
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<std::size_t, std::size_t> groupOf;
    for (std::size_t i = 0; i < ofUid.size(); ++i) {
        const auto [group, added] = groupOf.try_emplace(joined.Of(i), groups.size());
        if (added)
            groups.emplace_back();
        groups[group->second].push_back(ofUid[i]);
    }
    return groups;
}

// Newest first; releases of one version in the order found.
void OrderReleases(const std::vector<Release>& releases, std::vector<std::size_t>& group)
{
    std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
        return CompareVersions(releases[a].first->version, releases[b].first->version) > 0;
    });
}

Json OptionalText(const std::string& text)
{
    return text.empty() ? Json(nullptr) : Json(text);
}

Json DiscJson(const ShelfDisc& disc)
{
    Json problems = Json::array();
    for (const ShelfProblem& problem : disc.problems)
        problems.push_back(Json{{"kind", problem.kind},
                                {"note", problem.note},
                                {"file", problem.file},
                                {"line", checking::json_output::OrNull(problem.line)},
                                {"name", checking::json_output::OrNull(problem.name)},
                                {"message", problem.message}});
    const char* kind = DiscKindKey(disc.kind);
    const bool read = disc.error.empty();
    return Json{{"path", disc.path},
                {"kind", kind ? Json(kind) : Json(nullptr)},
                {"size", disc.kind == DiscKind::None ? Json(nullptr) : Json(disc.fingerprint.size)},
                {"sha256", OptionalText(disc.sha256)},
                {"volumeLabel", OptionalText(disc.volumeLabel)},
                {"discFolder", OptionalText(disc.discFolder)},
                {"fileCount", read ? Json(disc.fileCount) : Json(nullptr)},
                {"programCount", read ? Json(disc.programCount) : Json(nullptr)},
                {"problemCount", disc.Problems()},
                {"noteCount", disc.Notes()},
                {"error", OptionalText(disc.error)},
                {"problems", std::move(problems)}};
}

Json ProgramJson(const std::vector<ShelfDisc>& discs, const ShelfReleases& shelf, const ProgramGroup& group)
{
    // Every language's names, each once in the order found, newest release first.
    Json names = Json::object();
    Json listNames = Json::array();
    Json releases = Json::array();
    for (std::size_t r : group.releases) {
        const Release& release = shelf.releases[r];
        const ShelfProgram& facts = *release.first;
        for (const auto& [locale, name] : facts.names) {
            Json& ofLocale = names[locale];
            if (ofLocale.is_null())
                ofLocale = Json::array();
            if (std::find(ofLocale.begin(), ofLocale.end(), name) == ofLocale.end())
                ofLocale.push_back(name);
        }
        Json places = Json::array();
        for (const Place& place : release.places) {
            const ShelfProgram& program = discs[place.disc].programs[place.program];
            if (std::find(listNames.begin(), listNames.end(), program.name) == listNames.end())
                listNames.push_back(program.name);
            places.push_back(Json{{"disc", discs[place.disc].path},
                                  {"platform", program.platform},
                                  {"category", program.category},
                                  {"list", program.list},
                                  {"line", program.line},
                                  {"name", program.name},
                                  {"installer", checking::json_output::OrNull(program.installer)}});
        }
        releases.push_back(Json{{"version", OptionalText(facts.version)},
                                {"sha256", facts.sha256},
                                {"size", checking::json_output::OrNull(facts.size)},
                                {"kind", facts.kind},
                                {"target", OptionalText(facts.target)},
                                {"languages", facts.languages},
                                {"places", std::move(places)}});
    }
    return Json{{"key", group.key},          {"uid", group.uid ? Json(base::UidText(*group.uid)) : Json(nullptr)},
                {"names", std::move(names)}, {"listNames", std::move(listNames)},
                {"notes", group.notes},      {"releases", std::move(releases)}};
}

// Writes `"key": [` and each element as `element(i)` gives it, two blanks
// in: made and printed several at a time, written in order a batch at a
// time, so that a large shelf's text is never held whole.
template <typename Element>
void WriteArray(std::ostream& out, const char* key, std::size_t count, Element element)
{
    constexpr std::size_t kBatch = 1024;
    out << "  \"" << key << "\": [";
    std::vector<std::string> texts;
    for (std::size_t from = 0; from < count; from += kBatch) {
        const std::size_t batch = std::min(kBatch, count - from);
        texts.assign(batch, std::string());
        base::ParallelFor(
            batch, [&](std::size_t i) { texts[i] = checking::json_output::DumpIndented(element(from + i), 4); }, 16);
        for (std::size_t i = 0; i < batch; ++i)
            out << (from + i ? ",\n" : "\n") << texts[i];
    }
    out << (count ? "\n  ]" : "]");
}

}  // namespace

ShelfReleases GroupReleases(const std::vector<ShelfDisc>& discs)
{
    ShelfReleases shelf;
    std::unordered_map<std::string, std::size_t> releaseOf;  // sha256 ->
    for (std::size_t d = 0; d < discs.size(); ++d) {
        for (std::size_t p = 0; p < discs[d].programs.size(); ++p) {
            const ShelfProgram& program = discs[d].programs[p];
            // A file read: what has no checksum (a missing installer, an
            // old program's folder) is no release of anything.
            if (program.sha256.empty())
                continue;
            const auto [known, added] = releaseOf.try_emplace(program.sha256, shelf.releases.size());
            if (added)
                shelf.releases.push_back(Release{&program, {}});
            shelf.releases[known->second].places.push_back({d, p});
        }
    }
    // By UID in the order first found; a release of none is a program of its own.
    std::unordered_map<uint32_t, std::size_t> uidAt;
    std::vector<std::pair<uint32_t, std::vector<std::size_t>>> byUid;
    std::vector<std::size_t> ofNone;
    for (std::size_t r = 0; r < shelf.releases.size(); ++r) {
        const std::optional<uint32_t>& uid = shelf.releases[r].first->uid;
        if (!uid) {
            ofNone.push_back(r);
            continue;
        }
        const auto [at, added] = uidAt.try_emplace(*uid, byUid.size());
        if (added)
            byUid.emplace_back(*uid, std::vector<std::size_t>{});
        byUid[at->second].second.push_back(r);
    }
    std::sort(byUid.begin(), byUid.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [uid, ofUid] : byUid) {
        std::vector<std::vector<std::size_t>> groups = SplitByNames(shelf.releases, ofUid);
        const std::string uidText = base::UidText(uid);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            ProgramGroup group{"uid:" + uidText, uid, std::move(groups[g]), {}};
            if (groups.size() > 1) {
                group.key += "#" + std::to_string(g + 1);
                const std::size_t others = groups.size() - 1;
                group.notes.push_back("UID " + uidText + " is also that of " + std::to_string(others) +
                                      (others == 1 ? " other program" : " other programs") +
                                      " whose names are none of this one's: kept apart");
            }
            OrderReleases(shelf.releases, group.releases);
            shelf.programs.push_back(std::move(group));
        }
    }
    for (std::size_t r : ofNone)
        shelf.programs.push_back(ProgramGroup{"sha256:" + shelf.releases[r].first->sha256, std::nullopt, {r}, {}});
    return shelf;
}

int ShelfExitCode(const std::vector<ShelfDisc>& discs)
{
    const bool clean = std::all_of(discs.begin(), discs.end(),
                                   [](const ShelfDisc& disc) { return disc.error.empty() && disc.Problems() == 0; });
    return clean ? checking::kNoProblems : checking::kProblemsFound;
}

void WriteShelfCatalogue(const std::optional<fs::path>& folder, const std::vector<ShelfDisc>& discs, std::ostream& out)
{
    std::size_t problems = 0;
    std::size_t notes = 0;
    for (const ShelfDisc& disc : discs) {
        problems += disc.Problems() + (disc.error.empty() ? 0 : 1);
        notes += disc.Notes();
    }
    const ShelfReleases shelf = GroupReleases(discs);
    // The top object printed without its end, the arrays written in after it.
    std::string top = checking::json_output::Dump(Json{{"shelf", folder ? Json(folder->string()) : Json(nullptr)},
                                                       {"discCount", discs.size()},
                                                       {"programCount", shelf.programs.size()},
                                                       {"releaseCount", shelf.releases.size()},
                                                       {"problems", problems},
                                                       {"noteCount", notes}});
    top.erase(top.rfind('\n'));
    out << top << ",\n";
    WriteArray(out, "discs", discs.size(), [&](std::size_t i) { return DiscJson(discs[i]); });
    out << ",\n";
    WriteArray(out, "programs", shelf.programs.size(),
               [&](std::size_t i) { return ProgramJson(discs, shelf, shelf.programs[i]); });
    out << "\n}\n";
}

int RunShelfCatalogue(const fs::path& folder, const fs::path& libraryFile, std::ostream& out, std::ostream& err,
                      const ProgressFn& progress)
{
    Library library(libraryFile);
    std::string error;
    const std::optional<Shelf> shelf = ReadShelf(folder, &library, progress, error);
    if (!shelf) {
        checking::json_output::Write(Json{{"shelf", folder.string()}, {"error", error}}, out);
        return checking::kCannotCheck;
    }
    if (!shelf->libraryProblem.empty())
        err << "The shelf is read without keeping it: " << shelf->libraryProblem << "\n";
    WriteShelfCatalogue(shelf->folder, shelf->discs, out);
    return ShelfExitCode(shelf->discs);
}

int RunRootsCatalogue(const std::vector<fs::path>& roots, std::ostream& out, const ProgressFn& progress)
{
    const std::vector<ShelfDisc> discs = ReadRoots(roots, progress);
    WriteShelfCatalogue(std::nullopt, discs, out);
    return ShelfExitCode(discs);
}

}  // namespace shelf
