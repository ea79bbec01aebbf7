#include "checking/CheckReports.h"

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/DiscImage.h"
#include "catalogue/DiscRoot.h"
#include "catalogue/DiscWalk.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json OrNull(const std::optional<T>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

void Write(const Json& json, std::ostream& out)
{
    out << json.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace

void WriteTextReport(const fs::path& root, const CheckReport& report, std::ostream& out)
{
    out << "Disc " << root.string() << ": " << report.lists << " lists, " << report.programs << " programs, "
        << report.screenshotPairs << " screenshot index pairs";
    if (report.picturesDecoded > 0)
        out << ", " << report.picturesDecoded << " pictures decoded";
    out << ".\n";
    if (!report.discFolder.empty())
        out << "The disc is one folder down in the image: " << report.discFolder << "/ is read as its top.\n";
    for (FindingKind kind : kFindingKinds) {
        const std::vector<Finding> findings = report.OfKind(kind);
        if (findings.empty())
            continue;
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
    if (report.findings.empty())
        out << "No problems found.\n";
    else
        out << "\n"
            << report.findings.size() << (report.findings.size() == 1 ? " problem" : " problems") << " found.\n";
}

void WriteJsonReport(const fs::path& root, const CheckReport& report, std::ostream& out)
{
    Json findings = Json::object();
    for (FindingKind kind : kFindingKinds) {
        Json ofKind = Json::array();
        for (const Finding& finding : report.OfKind(kind))
            ofKind.push_back(Json{{"file", finding.file},
                                  {"line", OrNull(finding.line)},
                                  {"name", OrNull(finding.name)},
                                  {"message", finding.message}});
        findings[FindingKey(kind)] = std::move(ofKind);
    }
    Write(Json{{"root", root.string()},
               {"discFolder", report.discFolder.empty() ? Json(nullptr) : Json(report.discFolder)},
               {"lists", report.lists},
               {"programs", report.programs},
               {"screenshotPairs", report.screenshotPairs},
               {"picturesDecoded", report.picturesDecoded},
               {"problems", report.findings.size()},
               {"findings", std::move(findings)}},
          out);
}

void WriteJsonError(const fs::path& root, const std::string& why, std::ostream& out)
{
    Write(Json{{"root", root.string()}, {"error", why}}, out);
}

namespace {

// A root that cannot be checked: a line on standard error, or with JSON a
// report that holds the error instead of findings.
int CannotCheck(const fs::path& root, const std::string& why, bool json, std::ostream& out, std::ostream& err)
{
    if (json)
        WriteJsonError(root, why, out);
    else
        err << "Cannot check " << root.string() << ": " << why << "\n";
    return 2;
}

}  // namespace

int RunDiscCheck(const fs::path& root, bool json, bool decodePictures, std::ostream& out, std::ostream& err)
{
    DiscOpening opening = DiscRoot::Open(root, root, DiscNeeds::Disc);
    switch (opening.problem) {
    case DiscProblem::None: break;
    case DiscProblem::Missing: return CannotCheck(root, "no such folder or file", json, out, err);
    case DiscProblem::CannotList: return CannotCheck(root, opening.why, json, out, err);
    case DiscProblem::NotAnImage: return CannotCheck(root, "not a folder or a disc image", json, out, err);
    case DiscProblem::UnreadableImage:
        return CannotCheck(root, std::string(kUnreadableImage) + opening.why, json, out, err);
    // A folder without the disc's Coll folder is no disc: the shell would
    // show nothing from it.
    case DiscProblem::NoDisc: return CannotCheck(root, "no disc there: it holds no Coll folder", json, out, err);
    }
    const DiscRoot& disc = *opening.disc;
    const DiscWalk walk = WalkDisc(disc);
    CheckReport report = CheckDisc(disc, walk, decodePictures);
    report.discFolder = disc.Files().DiscFolder();
    if (json)
        WriteJsonReport(root, report, out);
    else
        WriteTextReport(root, report, out);
    return report.findings.empty() ? 0 : 1;
}
