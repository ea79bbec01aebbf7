#include "checking/OpenDiscToCheck.h"

#include "checking/JsonOutput.h"
#include "disc/DiscImage.h"

namespace checking {

namespace fs = std::filesystem;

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

void WriteJsonError(const fs::path& root, const std::string& why, std::ostream& out)
{
    json_output::Write(json_output::Json{{"root", root.string()}, {"error", why}}, out);
}

std::string WhyNotChecked(const disc::DiscOpening& opening)
{
    switch (opening.problem) {
    case disc::DiscProblem::None: return {};
    case disc::DiscProblem::Missing: return "no such folder or file";
    case disc::DiscProblem::CannotList: return opening.why;
    case disc::DiscProblem::NotAnImage: return "not a folder or a disc image";
    case disc::DiscProblem::UnreadableImage: return std::string(disc::kUnreadableImage) + opening.why;
    // A folder without the disc's Coll folder is no disc: the shell would
    // show nothing from it.
    case disc::DiscProblem::NoDisc: return "no disc there: it holds no Coll folder";
    }
    return {};
}

std::optional<disc::DiscRoot> OpenDiscToCheck(const fs::path& root, bool json, std::ostream& out, std::ostream& err)
{
    disc::DiscOpening opening = disc::DiscRoot::Open(root, root, disc::DiscNeeds::Disc);
    if (opening.problem == disc::DiscProblem::None)
        return std::move(opening.disc);
    CannotCheck(root, WhyNotChecked(opening), json, out, err);
    return std::nullopt;
}

}  // namespace checking
