#include "checking/DiscCheck.h"

#include <algorithm>
#include <utility>

#include "checking/CheckPasses.h"

namespace checking {

CheckReport CheckDisc(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk, bool decodePictures,
                      installers::Hashing hashing)
{
    passes::CheckRun run(disc, walk, decodePictures, hashing);
    passes::ReadPictures(run);
    passes::CheckLists(run);
    passes::GatherInstallers(run);
    passes::ReadInstallers(run);
    passes::CheckOpenedInstallers(run);
    passes::CheckInstallers(run);
    passes::CheckIndex(run);
    passes::CheckOldIndex(run);
    passes::CheckUnreachedFiles(run);
    passes::CheckUnreachedLists(run);
    std::stable_sort(run.report.findings.begin(), run.report.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.kind < b.kind; });
    return std::move(run.report);
}

}  // namespace checking
