#include "checking/CheckReports.h"

#include <optional>
#include <vector>

#include "base/Cp1251.h"
#include "disc/DiscImage.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "checking/JsonOutput.h"

namespace checking {

namespace fs = std::filesystem;

using json_output::Json;
using json_output::OrNull;
using json_output::ProgramsJson;
using json_output::Write;

std::string json_output::Dump(const Json& json)
{
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

void json_output::Write(const Json& json, std::ostream& out)
{
    out << Dump(json) << "\n";
}

Json json_output::ProgramsJson(const catalogue::DiscWalk& walk, const std::vector<EntryRef>& entries)
{
    Json programs = Json::array();
    for (const EntryRef& entry : entries) {
        const catalogue::WalkList& list = walk.lists[entry.list];
        programs.push_back(
            Json{{"list", base::Cp1251ToUtf8(list.path)}, {"line", list.programs[entry.program].line + 1}});
    }
    return programs;
}

void WriteTextReport(const fs::path& root, const CheckReport& report, std::ostream& out)
{
    out << "Disc " << root.string() << ": " << report.lists << " lists, " << report.programs << " programs, "
        << report.screenshotPairs << " screenshot index pairs";
    if (report.picturesDecoded > 0)
        out << ", " << report.picturesDecoded << " pictures decoded";
    out << ".\n";
    if (!report.discFolder.empty())
        out << "The disc is one folder down in the image: " << report.discFolder << "/ is read as its top.\n";
    bool notesHeaded = false;
    for (FindingKind kind : kFindingKinds) {
        const std::vector<Finding> findings = report.OfKind(kind);
        if (findings.empty())
            continue;
        if (FindingSeverity(kind) == Severity::Note && !notesHeaded) {
            out << "\nNotes (they leave the exit status at 0):\n";
            notesHeaded = true;
        }
        out << "\n" << FindingTitle(kind) << " (" << findings.size() << "):\n";
        for (const Finding& finding : findings) {
            out << "  " << finding.file;
            if (finding.line)
                out << ", line " << *finding.line;
            if (finding.name)
                out << ", \"" << *finding.name << "\"";
            out << ": " << finding.message << "\n";
        }
    }
    const std::size_t problems = report.Problems();
    const std::size_t notes = report.Notes();
    const std::string notesText = std::to_string(notes) + (notes == 1 ? " note" : " notes");
    if (problems == 0)
        out << (report.findings.empty() ? "" : "\n") << "No problems found" << (notes > 0 ? " (" + notesText + ")" : "")
            << ".\n";
    else
        out << "\n"
            << problems << (problems == 1 ? " problem" : " problems") << " found"
            << (notes > 0 ? ", and " + notesText : "") << ".\n";
}

namespace {

Json FindingsOf(const CheckReport& report, Severity severity, const catalogue::DiscWalk* walk)
{
    Json groups = Json::object();
    for (FindingKind kind : kFindingKinds) {
        if (FindingSeverity(kind) != severity)
            continue;
        Json ofKind = Json::array();
        for (const Finding& finding : report.OfKind(kind)) {
            Json json{{"file", finding.file},
                      {"line", OrNull(finding.line)},
                      {"name", OrNull(finding.name)},
                      {"message", finding.message}};
            if (walk)
                json["programs"] = ProgramsJson(*walk, finding.entries);
            ofKind.push_back(std::move(json));
        }
        groups[FindingKey(kind)] = std::move(ofKind);
    }
    return groups;
}

}  // namespace

void WriteJsonReport(const fs::path& root, const CheckReport& report, std::ostream& out,
                     const catalogue::DiscWalk* walk)
{
    Write(Json{{"root", root.string()},
               {"discFolder", report.discFolder.empty() ? Json(nullptr) : Json(report.discFolder)},
               {"lists", report.lists},
               {"programs", report.programs},
               {"screenshotPairs", report.screenshotPairs},
               {"picturesDecoded", report.picturesDecoded},
               {"problems", report.Problems()},
               {"noteCount", report.Notes()},
               {"findings", FindingsOf(report, Severity::Problem, walk)},
               {"notes", FindingsOf(report, Severity::Note, walk)}},
          out);
}

void WriteJsonError(const fs::path& root, const std::string& why, std::ostream& out)
{
    Write(Json{{"root", root.string()}, {"error", why}}, out);
}

namespace {

// A root that cannot be checked: a line on standard error, or with JSON a
// report that holds the error instead of findings.
void CannotCheck(const fs::path& root, const std::string& why, bool json, std::ostream& out, std::ostream& err)
{
    if (json)
        WriteJsonError(root, why, out);
    else
        err << "Cannot check " << root.string() << ": " << why << "\n";
}

}  // namespace

std::optional<disc::DiscRoot> OpenDiscToCheck(const fs::path& root, bool json, std::ostream& out, std::ostream& err)
{
    disc::DiscOpening opening = disc::DiscRoot::Open(root, root, disc::DiscNeeds::Disc);
    switch (opening.problem) {
    case disc::DiscProblem::None: return std::move(opening.disc);
    case disc::DiscProblem::Missing: CannotCheck(root, "no such folder or file", json, out, err); break;
    case disc::DiscProblem::CannotList: CannotCheck(root, opening.why, json, out, err); break;
    case disc::DiscProblem::NotAnImage: CannotCheck(root, "not a folder or a disc image", json, out, err); break;
    case disc::DiscProblem::UnreadableImage:
        CannotCheck(root, std::string(disc::kUnreadableImage) + opening.why, json, out, err);
        break;
    // A folder without the disc's Coll folder is no disc: the shell would
    // show nothing from it.
    case disc::DiscProblem::NoDisc: CannotCheck(root, "no disc there: it holds no Coll folder", json, out, err); break;
    }
    return std::nullopt;
}

int RunDiscCheck(const fs::path& root, bool json, bool decodePictures, std::ostream& out, std::ostream& err)
{
    const std::optional<disc::DiscRoot> opened = OpenDiscToCheck(root, json, out, err);
    if (!opened)
        return kCannotCheck;
    const disc::DiscRoot& disc = *opened;
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    CheckReport report = CheckDisc(disc, walk, decodePictures);
    report.discFolder = disc.Files().DiscFolder();
    if (json)
        WriteJsonReport(root, report, out, &walk);
    else
        WriteTextReport(root, report, out);
    return CheckExitCode(report);
}

int CheckExitCode(const CheckReport& report)
{
    return report.Problems() == 0 ? 0 : 1;
}

}  // namespace checking
