#include "checking/CheckPasses.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "catalogue/DiscPaths.h"
#include "catalogue/DiscWalk.h"
#include "disc/DiscRoot.h"

namespace checking::passes {

namespace fs = std::filesystem;

namespace {

// A host file as the disc would name it: "\Coll\x.sis".
std::string DiscName(const fs::path& root, const fs::path& host)
{
    std::string name;
    for (const fs::path& part : host.lexically_relative(root))
        name += "\\" + part.string();
    return name;
}

// Every file below a folder, and every folder directly in it when
// `folders`, as host paths' texts.
void Scan(CheckRun& run, const fs::path& dir, const std::set<std::string>& skip, bool folders, bool recurse,
          std::vector<std::string>& found)
{
    std::vector<disc::DiscFiles::Entry> entries;
    if (!run.discRoot.Files().List(dir, entries))
        return;
    for (const disc::DiscFiles::Entry& listed : entries) {
        // As fs::path's "/" joins them.
        std::string entry = Key(dir);
        if (!entry.empty() && entry.back() != '/')
            entry += '/';
        entry += listed.name;
        if (skip.count(entry))
            continue;
        // A name the code page cannot spell: the shell can never ask for it.
        if (!base::Cp1251CanSpell(listed.name))
            run.Add(FindingKind::NotCp1251, DiscName(run.discRoot.Root(), entry), std::nullopt, std::nullopt,
                    "the name cannot be written in Windows-1251, so the shell cannot name it");
        const bool isDir = listed.kind == disc::DiscFiles::Kind::Directory;
        if (isDir && folders)
            found.push_back(std::move(entry));
        else if (isDir && recurse)
            Scan(run, fs::path(entry), skip, false, true, found);
        else if (listed.kind == disc::DiscFiles::Kind::RegularFile)
            found.push_back(std::move(entry));
    }
}

}  // namespace

void CheckUnreachedFiles(CheckRun& run)
{
    const disc::DiscRoot& disc = run.discRoot;
    const fs::path oldDir = disc.HostPath(catalogue::kOldSoftDir);
    const fs::path screenDir = disc.HostPath(catalogue::kOldSoftScreenDir);
    std::vector<std::string> files;
    // Installers: everything under \Coll but the index and the old software.
    Scan(run, disc.HostPath(catalogue::kCollDir), {Key(oldDir), Key(disc.HostPath(catalogue::kScreenshotIndexPath))},
         false, true, files);
    // Without its index, what a folder's files are for cannot be told.
    if (run.walk.indexError.empty())
        Scan(run, disc.HostPath(catalogue::kImagesDir), {}, false, true, files);
    // Old software: its folders and their screenshots.
    if (run.walk.oldIndexError.empty()) {
        Scan(run, oldDir, {Key(screenDir), Key(disc.HostPath(catalogue::kOldSoftIndexPath))}, true, false, files);
        Scan(run, screenDir, {}, false, true, files);
    }
    for (const std::string& file : files) {
        if (run.reachedFiles.count(file))
            continue;
        std::string why = "no list reaches it";
        if (const auto unlisted = run.unlistedImages.find(file); unlisted != run.unlistedImages.end())
            why = "indexed for \"" + Shown(unlisted->second) + "\", which no list shows";
        run.Add(FindingKind::UnreachedFile, DiscName(disc.Root(), file), std::nullopt, std::nullopt, why);
    }
}

void CheckUnreachedLists(CheckRun& run)
{
    for (int32_t platform = 1; platform <= 3; ++platform) {
        std::vector<std::string> files;
        std::string dir = catalogue::PlatformListDir(platform);
        dir.pop_back();
        Scan(run, run.discRoot.HostPath(dir), {}, false, true, files);
        for (const std::string& key : files) {
            const fs::path file(key);
            if (run.crossRootLists.count(key))
                run.Add(FindingKind::UnreachedList, DiscName(run.discRoot.Root(), file), std::nullopt, std::nullopt,
                        "only a category of another platform's tree names it");
            else if (!run.reachedLists.count(key))
                run.Add(FindingKind::UnreachedList, DiscName(run.discRoot.Root(), file), std::nullopt, std::nullopt,
                        "no node of the tree reaches it");
        }
    }
}

}  // namespace checking::passes
