#include "checking/Findings.h"

#include <algorithm>

namespace checking {

std::vector<Finding> CheckReport::OfKind(FindingKind kind) const
{
    std::vector<Finding> found;
    for (const Finding& finding : findings) {
        if (finding.kind == kind)
            found.push_back(finding);
    }
    return found;
}

std::size_t CheckReport::Problems() const
{
    return static_cast<std::size_t>(std::count_if(findings.begin(), findings.end(), [](const Finding& finding) {
        return FindingSeverity(finding.kind) == Severity::Problem;
    }));
}

std::size_t CheckReport::Notes() const
{
    return findings.size() - Problems();
}

}  // namespace checking
