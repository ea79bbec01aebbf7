#include "checking/CatalogueExport.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Base64.h"
#include "base/HexText.h"
#include "catalogue/CategoryTree.h"
#include "base/Cp1251.h"
#include "catalogue/DiscPaths.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "checking/ExitCodes.h"
#include "checking/JsonOutput.h"
#include "checking/OpenDiscToCheck.h"
#include "base/ParallelFor.h"
#include "pictures/PngImage.h"

namespace checking {

namespace fs = std::filesystem;
using installers::ProgramDetails;
using json_output::Json;

namespace {

std::string Shown(const std::string& cp1251)
{
    return base::Cp1251ToUtf8(cp1251);
}

// The node texts from the root down to the node, as the tree shows them.
std::vector<std::string> CategoryTexts(const catalogue::TreePath& path)
{
    std::vector<std::string> texts;
    for (std::size_t depth = 1; depth <= path.size(); ++depth) {
        if (const catalogue::CategoryNode* node =
                catalogue::TreeNodeAt(catalogue::TreePath(path.begin(), path.begin() + depth)))
            texts.push_back(Shown(node->text));
    }
    return texts;
}

Json CategoryPath(const catalogue::TreePath& path)
{
    Json texts = Json::array();
    for (std::string& text : CategoryTexts(path))
        texts.push_back(std::move(text));
    return texts;
}

// The nodes under the list's own root, where a user of the platform finds
// it; a list only another root's node reaches keeps those.
std::vector<catalogue::TreePath> ListNodes(const catalogue::WalkList& list)
{
    std::vector<catalogue::TreePath> nodes;
    for (const catalogue::TreePath& node : list.nodes) {
        const catalogue::CategoryNode* root = node.empty() ? nullptr : catalogue::TreeNodeAt({node.front()});
        if (root && catalogue::PlatformOfNodeText(root->text) == list.platform)
            nodes.push_back(node);
    }
    if (nodes.empty())
        nodes = list.nodes.empty() ? std::vector<catalogue::TreePath>{list.node} : list.nodes;
    return nodes;
}

std::string LocaleOf(uint16_t language)
{
    const std::string locale = installers::LanguageLocale(language);
    return locale.empty() ? "und" : locale;
}

// "data:image/png;base64,..."; empty for no icon.
std::string IconUrl(const pictures::Image& icon)
{
    const std::vector<uint8_t> png = pictures::EncodePng(icon);
    if (png.empty())
        return "";
    return "data:image/png;base64," + base::Base64(png.data(), png.size());
}

// The disc paths of the installers (or the archives holding them) of each UID.
using HoldersByUid = std::map<uint32_t, std::vector<std::string>>;

// A locale named twice (two codes no handheld knows) keeps its first name.
Json NamesJson(const std::vector<installers::ProgramName>& programNames)
{
    Json names = Json::object();
    for (const installers::ProgramName& name : programNames) {
        const std::string locale = installers::NameLocale(name);
        if (!names.contains(locale))
            names[locale] = name.utf8;
    }
    return names;
}

// "opl", "native", "opl-and-native", "none" (its files hold no code read
// here); null for a file that is no handheld's.
Json CodeJson(const ProgramDetails& details)
{
    if (!details.release)
        return nullptr;
    const installers::ProgramCode& code = details.code;
    return code.opl && code.native ? "opl-and-native" : code.opl ? "opl" : code.native ? "native" : "none";
}

Json OplRuntimeJson(const ProgramDetails& details)
{
    const std::optional<installers::OplRuntime>& runtime = details.code.oplRuntime;
    if (!runtime)
        return nullptr;
    return Json{{"uid", runtime->uid ? Json(base::UidText(*runtime->uid)) : Json(nullptr)},
                {"version", runtime->version}};
}

Json MachinesJson(const ProgramDetails& details)
{
    if (!details.machines)
        return nullptr;
    const installers::MachineReach& reach = *details.machines;
    Json rules = Json::array();
    for (installers::ReachRule rule : reach.rules)
        rules.push_back(installers::ReachRuleKey(rule));
    return Json{{"family", installers::FamilyKey(reach.family)},
                {"from", installers::ReleaseKey(reach.from)},
                {"anyOplRuntime", reach.anyOplRuntime},
                {"rules", std::move(rules)}};
}

Json RequisitesJson(const ProgramDetails& details, const HoldersByUid& holders)
{
    Json requisites = Json::array();
    for (const installers::RequiredProgram& required : details.requisites) {
        const auto held = holders.find(required.uid);
        requisites.push_back(Json{{"uid", base::UidText(required.uid)},
                                  {"version", required.version},
                                  {"names", NamesJson(required.names)},
                                  {"onDisc", held == holders.end() ? Json::array() : Json(held->second)}});
    }
    return requisites;
}

Json DetailsJson(const ProgramDetails& details, Json icon, const HoldersByUid& holders);

// An archive's programs, each with what its own file says.
Json ArchiveJson(const ProgramDetails& details, const HoldersByUid& holders)
{
    if (details.kind != installers::ProgramKind::Archive)
        return nullptr;
    Json programs = Json::array();
    for (const installers::ArchivedProgram& program : details.archive.programs) {
        const std::string icon = IconUrl(program.details.icon);
        programs.push_back(
            Json{{"path", program.path},
                 {"kind", installers::ProgramKindKey(program.details.kind)},
                 {"size", program.details.size},
                 {"details", DetailsJson(program.details, icon.empty() ? Json(nullptr) : Json(icon), holders)}});
    }
    return Json{
        {"format", details.archive.format}, {"entries", details.archive.entries}, {"programs", std::move(programs)}};
}

Json DetailsJson(const ProgramDetails& details, Json icon, const HoldersByUid& holders)
{
    if (!details.HasFacts())
        return nullptr;
    Json names = NamesJson(details.names);
    Json languages = Json::array();
    for (uint16_t language : details.languages)
        languages.push_back(LocaleOf(language));
    Json files = Json::array();
    for (const installers::InstalledFile& file : details.files)
        files.push_back(Json{{"destination", file.destination}, {"length", file.length}});
    Json uid = nullptr;
    if (details.uid)
        uid = base::UidText(*details.uid);
    Json target = nullptr;
    if (details.target)
        target = *details.target == installers::Target::Epoc32 ? "epoc32" : "epoc16";
    return Json{{"names", std::move(names)},
                {"version", details.version.empty() ? Json(nullptr) : Json(details.version)},
                {"uid", std::move(uid)},
                {"languages", std::move(languages)},
                {"target", std::move(target)},
                {"files", std::move(files)},
                {"embeddedInstallers", json_output::OrNull(details.embeddedInstallers)},
                {"icon", std::move(icon)},
                {"code", CodeJson(details)},
                {"oplRuntime", OplRuntimeJson(details)},
                {"release", details.release ? Json(installers::ReleaseKey(*details.release)) : Json(nullptr)},
                {"machines", MachinesJson(details)},
                {"requisites", RequisitesJson(details, holders)},
                {"format", details.foreign ? Json(installers::ForeignFormatKey(*details.foreign)) : Json(nullptr)},
                {"archive", ArchiveJson(details, holders)}};
}

class Exporter {
public:
    Exporter(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk, const CheckReport& report)
        : disc_(disc), walk_(walk), report_(report)
    {
        for (std::size_t i = 0; i < report.installers.size(); ++i) {
            for (const EntryRef& entry : report.installers[i].entries)
                installerOf_[entry] = i;
        }
        for (const Finding& finding : report.findings) {
            for (const EntryRef& entry : finding.entries)
                findingsOf_[entry].push_back(&finding);
            if (!finding.summary.empty())
                sharedAt_.emplace(&finding, sharedAt_.size());
        }
        for (const CheckedInstaller& installer : report.installers) {
            const ProgramDetails& details = installer.details;
            if (details.error.empty() && details.uid)
                holders_[*details.uid].push_back(Shown(installer.path));
            for (const installers::ArchivedProgram& archived : details.archive.programs)
                if (archived.details.error.empty() && archived.details.uid)
                    holders_[*archived.details.uid].push_back(Shown(installer.path));
        }
        // Encoding the icons is most of the writing: several at a time.
        icons_.resize(report.installers.size());
        base::ParallelFor(icons_.size(),
                          [&](std::size_t i) { icons_[i] = IconUrl(report.installers[i].details.icon); });
    }

    // The programs' objects as the "programs" array of the top object
    // prints them (four blanks in), each made and printed on its own,
    // several at a time, and written in list order a batch at a time, so
    // that the text of a large disc is never held whole.
    void WritePrograms(std::ostream& out) const
    {
        std::vector<EntryRef> entries;
        for (std::size_t l = 0; l < walk_.lists.size(); ++l) {
            for (std::size_t p = 0; p < walk_.lists[l].programs.size(); ++p)
                entries.push_back({l, p});
        }
        if (entries.empty()) {
            out << "[]";
            return;
        }
        constexpr std::size_t kBatch = 2048;
        std::vector<std::string> texts;
        out << "[\n";
        for (std::size_t from = 0; from < entries.size(); from += kBatch) {
            const std::size_t count = std::min(kBatch, entries.size() - from);
            texts.assign(count, std::string());
            base::ParallelFor(
                count, [&](std::size_t i) { texts[i] = json_output::DumpIndented(Program(entries[from + i]), 4); });
            for (std::size_t i = 0; i < count; ++i)
                out << texts[i] << (from + i + 1 < entries.size() ? ",\n" : "\n");
        }
        out << "  ]";
    }

    // The notes that name many programs, each once, in the order of the
    // report; a program's problem names its note by its place here.
    Json SharedNotes() const
    {
        Json notes = Json::array();
        for (const Finding& finding : report_.findings) {
            if (finding.summary.empty())
                continue;
            notes.push_back(Json{{"kind", FindingKey(finding.kind)},
                                 {"note", FindingSeverity(finding.kind) == Severity::Note},
                                 {"message", finding.message},
                                 {"files", finding.files},
                                 {"programs", json_output::ProgramsJson(walk_, finding.entries)}});
        }
        return notes;
    }

private:
    Json Program(EntryRef entry) const
    {
        const catalogue::WalkList& list = walk_.lists[entry.list];
        const catalogue::WalkProgram& program = list.programs[entry.program];
        Json categories = Json::array();
        for (const catalogue::TreePath& node : ListNodes(list))
            categories.push_back(CategoryPath(node));
        Json json{{"platform", list.platform}, {"category", categories.front()}, {"categories", std::move(categories)},
                  {"list", Shown(list.path)},  {"line", program.line + 1},       {"name", Shown(program.name)}};
        if (list.oldSoft)
            OldProgram(program, json);
        else
            Installed(entry, json);
        json["problems"] = Problems(entry);
        return json;
    }

    // An installer: what the checker read of it.
    void Installed(EntryRef entry, Json& json) const
    {
        const auto found = installerOf_.find(entry);
        const CheckedInstaller* installer = found == installerOf_.end() ? nullptr : &report_.installers[found->second];
        const ProgramDetails* details = installer ? &installer->details : nullptr;
        // A file that could not be opened has no size to give.
        const bool read = details && (details->error.empty() || details->size > 0);
        json["installer"] = installer ? Json(Shown(installer->path)) : Json(nullptr);
        json["folders"] = Json::array();
        json["kind"] = installers::ProgramKindKey(details ? details->kind : installers::ProgramKind::Unknown);
        json["size"] = read ? Json(details->size) : Json(nullptr);
        json["fileCount"] = nullptr;
        json["sha256"] = details && !details->sha256.empty() ? Json(details->sha256) : Json(nullptr);
        json["details"] =
            details ? DetailsJson(*details, icons_[found->second].empty() ? Json(nullptr) : Json(icons_[found->second]),
                                  holders_)
                    : Json(nullptr);
    }

    // An old program: the folders the shell opens, in turn, and what they hold.
    void OldProgram(const catalogue::WalkProgram& program, Json& json) const
    {
        Json folders = Json::array();
        uint64_t size = 0;
        uint64_t files = 0;
        bool any = false;
        for (const std::string& folder : program.oldFolders) {
            const std::string path = catalogue::kOldSoftDir + folder + "\\";
            folders.push_back(Shown(path));
            const disc::DiscFile file = disc_.File(path);
            if (file.Kind() != disc::DiscFiles::Kind::Directory)
                continue;
            const ProgramDetails details = installers::ReadProgramDetails(path, file);
            size += details.size;
            files += details.fileCount;
            any = true;
        }
        json["installer"] = folders.empty() ? Json(nullptr) : folders.front();
        json["folders"] = std::move(folders);
        json["kind"] = installers::ProgramKindKey(installers::ProgramKind::Folder);
        json["size"] = any ? Json(size) : Json(nullptr);
        json["fileCount"] = any ? Json(files) : Json(nullptr);
        json["sha256"] = nullptr;
        json["details"] = nullptr;
    }

    Json Problems(EntryRef entry) const
    {
        Json problems = Json::array();
        if (const auto found = findingsOf_.find(entry); found != findingsOf_.end()) {
            for (const Finding* finding : found->second) {
                Json problem{{"kind", FindingKey(finding->kind)},
                             {"note", FindingSeverity(finding->kind) == Severity::Note},
                             {"message", finding->summary.empty() ? finding->message : finding->summary}};
                // A note naming many is written once, not with each of them.
                if (const auto shared = sharedAt_.find(finding); shared != sharedAt_.end())
                    problem["see"] = shared->second;
                problems.push_back(std::move(problem));
            }
        }
        return problems;
    }

    const disc::DiscRoot& disc_;
    const catalogue::DiscWalk& walk_;
    const CheckReport& report_;
    std::map<EntryRef, std::size_t> installerOf_;
    std::map<EntryRef, std::vector<const Finding*>> findingsOf_;
    std::unordered_map<const Finding*, std::size_t> sharedAt_;  // -> SharedNotes()
    std::vector<std::string> icons_;                            // each installer's icon as a data: URL
    HoldersByUid holders_;
};

}  // namespace

std::vector<std::string> ListCategory(const catalogue::WalkList& list)
{
    return CategoryTexts(ListNodes(list).front());
}

void WriteCatalogue(const fs::path& root, const disc::DiscRoot& disc, const catalogue::DiscWalk& walk,
                    const CheckReport& report, std::ostream& out)
{
    // The top object printed without its last key, which goes in as printed.
    std::string top =
        json_output::Dump(Json{{"root", root.string()},
                               {"discFolder", report.discFolder.empty() ? Json(nullptr) : Json(report.discFolder)},
                               {"problems", report.Problems()},
                               {"noteCount", report.Notes()}});
    top.erase(top.rfind('\n'));
    const Exporter exporter(disc, walk, report);
    out << top << ",\n  \"programs\": ";
    exporter.WritePrograms(out);
    // Only a disc with such a note has the key: every other disc's catalogue stays as it was.
    const Json shared = exporter.SharedNotes();
    if (!shared.empty()) {
        std::string notes = json_output::Dump(Json{{"sharedNotes", shared}});
        notes.erase(notes.rfind('\n'));
        out << "," << notes.substr(1);
    }
    out << "\n}\n";
}

int RunCatalogueExport(const fs::path& root, std::ostream& out, std::ostream& err)
{
    const std::optional<disc::DiscRoot> opened = OpenDiscToCheck(root, true, out, err);
    if (!opened)
        return kCannotCheck;
    const disc::DiscRoot& disc = *opened;
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    CheckReport report = CheckDisc(disc, walk, true, installers::Hashing::Sha256);
    report.discFolder = disc.Files().DiscFolder();
    WriteCatalogue(root, disc, walk, report, out);
    return CheckExitCode(report);
}

}  // namespace checking
