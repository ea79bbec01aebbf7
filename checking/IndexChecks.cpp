#include "checking/CheckPasses.h"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogue/DiscPaths.h"
#include "catalogue/DiscWalk.h"
#include "catalogue/Lookups.h"
#include "disc/DiscFiles.h"
#include "disc/DiscRoot.h"

namespace checking::passes {

void ReadPictures(CheckRun& run)
{
    if (!run.decode)
        return;
    // Each picture the later passes look at, and whether the walk saw it.
    std::vector<std::pair<std::string, bool>> pictures;
    for (const catalogue::WalkList& list : run.walk.lists) {
        if (!list.oldSoft || !list.error.empty())
            continue;
        for (const catalogue::WalkProgram& program : list.programs)
            for (const std::string& folder : program.oldFolders)
                pictures.emplace_back(catalogue::kOldSoftScreenDir + folder + ".jpg", false);
    }
    const catalogue::Lines& index = run.walk.screenshotIndex;
    const std::size_t consulted = run.walk.indexError.empty() ? catalogue::ConsultedScreenshotLines(index) : 0;
    for (std::size_t i = 0; i < consulted; i += 2)
        if (run.walk.indexImageExists[i / 2])
            pictures.emplace_back(catalogue::ScreenshotPath(index[i + 1]), true);
    std::vector<std::filesystem::path> hosts;
    hosts.reserve(pictures.size());
    for (const auto& picture : pictures)
        hosts.emplace_back(run.HostKey(picture.first));
    // A picture's problem does not depend on when it is looked at, so the
    // passes then find each one known, whatever order they ask in.
    for (const std::size_t i : disc::ReadOrder(run.discRoot.Files(), hosts))
        run.PictureProblem(pictures[i].first, pictures[i].second);
}

void CheckIndex(CheckRun& run)
{
    const catalogue::DiscWalk& walk = run.walk;
    const std::string file = Shown(catalogue::kScreenshotIndexPath);
    if (!walk.indexError.empty()) {
        run.Add(FindingKind::UnreadableList, file, std::nullopt, std::nullopt, walk.indexError);
        return;
    }
    const catalogue::Lines& index = walk.screenshotIndex;
    run.CheckText(catalogue::kScreenshotIndexPath, index);
    if (index.size() % 2 == 1)
        run.Add(FindingKind::OddIndex, file, index.size(), Shown(index.back()),
                std::to_string(index.size()) + " lines: the last name has no picture line");

    // The programs each name stands for in the lists (the index is looked up by name).
    std::unordered_map<std::string, std::vector<EntryRef>> shown;
    for (std::size_t l = 0; l < walk.lists.size(); ++l) {
        if (!walk.lists[l].oldSoft)
            for (std::size_t p = 0; p < walk.lists[l].programs.size(); ++p)
                shown[walk.lists[l].programs[p].name].push_back({l, p});
    }
    const std::size_t consulted = catalogue::ConsultedScreenshotLines(index);
    for (std::size_t i = 0; i < consulted; i += 2) {
        ++run.report.screenshotPairs;
        const std::string image = catalogue::ScreenshotPath(index[i + 1]);
        // The shell passes over a missing picture without a word.
        const std::string problem =
            walk.indexImageExists[i / 2] ? run.PictureProblem(image, true) : "no picture " + Shown(image);
        const auto programs = shown.find(index[i]);
        if (!problem.empty())
            run.Add(FindingKind::BadScreenshot, file, i + 2, Shown(index[i]), problem,
                    programs == shown.end() ? std::vector<EntryRef>{} : programs->second);
        if (programs == shown.end())
            run.unlistedImages.emplace(run.HostKey(image), index[i]);
    }
}

void CheckOldIndex(CheckRun& run)
{
    if (!run.walk.oldIndexRead)
        return;
    if (!run.walk.oldIndexError.empty())
        run.Add(FindingKind::UnreadableList, Shown(catalogue::kOldSoftIndexPath), std::nullopt, std::nullopt,
                run.walk.oldIndexError);
    else
        run.CheckText(catalogue::kOldSoftIndexPath, run.walk.oldIndex);
}

}  // namespace checking::passes
