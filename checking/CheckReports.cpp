#include "checking/CheckReports.h"

#include <optional>
#include <vector>

#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "checking/ExitCodes.h"
#include "checking/JsonOutput.h"
#include "checking/OpenDiscToCheck.h"

namespace checking {

namespace fs = std::filesystem;

using json_output::Json;
using json_output::OrNull;
using json_output::ProgramsJson;
using json_output::Write;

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

}  // namespace checking
