/*
 * Goes through the lists of the walk in order, counts them and their programs, and adds findings
 * for unreadable lists, missing installers and old programs whose folder or screenshot is wrong.
 * CheckLists hands a program to CheckOldProgram or CheckProgram by its list's kind. Both note the
 * files they reach in the run, and CheckProgram also fills installerPaths and opened.
 * GatherInstallers takes those two up afterwards, so this pass has to come before it.
 */
#include "checking/CheckPasses.h"

#include <string>
#include <vector>

#include "catalogue/DiscPaths.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"

namespace checking::passes {

namespace fs = std::filesystem;

namespace {

// A program Install opens an installer for: the installer it opens, noted
// for the installers' passes, or why it opens none.
void CheckProgram(CheckRun& run, const catalogue::WalkList& list, const catalogue::WalkProgram& program, EntryRef entry)
{
    const std::string file = Shown(list.path);
    if (!program.installError.empty()) {
        run.Add(FindingKind::MissingInstaller, file, program.line + 1, Shown(program.name), program.installError,
                {entry});
    } else if (!program.installer) {
        const std::string coll = Shown(catalogue::kCollDir + program.target);
        const std::string series3 = Shown(catalogue::kSeries3CollDir + program.target);
        // For platform 2 the text names both folders tried; for other platforms it names the
        // common one alone.
        run.Add(FindingKind::MissingInstaller, file, program.line + 1, Shown(program.name),
                list.platform == 2 ? "no installer: neither " + series3 + " nor " + coll + " exists"
                                   : "no installer: " + coll + " does not exist",
                {entry});
    } else {
        // The number offered is the size before the push, so it is the place the path is about to
        // take: the first path gets 0, a second one 1, and a later program with the first path
        // gets 0 again. Paths are told apart here by spelling; GatherInstallers joins those that
        // lead to one file.
        const auto [known, added] = run.installerPathAt.try_emplace(*program.installer, run.installerPaths.size());
        if (added)
            run.installerPaths.push_back(*program.installer);
        run.opened.push_back({entry, known->second});
    }
    // Screenshots count as reached even when the installer is missing.
    for (const std::string& image : program.screenshots)
        run.reachedFiles.insert(run.HostKey(image));
}

// An old program: the one folder the old software's index gives it, and
// that folder's screenshot.
void CheckOldProgram(CheckRun& run, const catalogue::WalkList& list, const catalogue::WalkProgram& program,
                     EntryRef entry)
{
    if (!run.walk.oldIndexError.empty())
        return;  // reported once, for the index
    const std::string file = Shown(list.path);
    const std::string name = Shown(program.name);
    if (program.oldFolders.empty()) {
        run.Add(FindingKind::OldSoftFolder, file, program.line + 1, name,
                "no line of " + catalogue::kOldSoftIndexPath + " holds the name", {entry});
    } else if (program.oldFolders.size() > 1) {
        std::string folders;
        for (const std::string& folder : program.oldFolders)
            folders += (folders.empty() ? "" : ", ") + Shown(folder);
        run.Add(FindingKind::OldSoftFolder, file, program.line + 1, name,
                std::to_string(program.oldFolders.size()) + " lines of " + catalogue::kOldSoftIndexPath +
                    " hold the name: " + folders,
                {entry});
    }
    // With several matching lines the folders are still checked one by one; with none the loop
    // does nothing.
    for (const std::string& folder : program.oldFolders) {
        const fs::path host = run.discRoot.HostPath(catalogue::kOldSoftDir + folder + "\\");
        if (run.discRoot.Files().KindOf(host) == disc::DiscFiles::Kind::Directory)
            run.reachedFiles.insert(Key(host));
        else
            run.Add(FindingKind::OldSoftFolder, file, program.line + 1, name,
                    "no folder " + Shown(catalogue::kOldSoftDir + folder + "\\"), {entry});
        const std::string screenshot = catalogue::kOldSoftScreenDir + folder + ".jpg";
        // Noted before the picture is looked at, so a bad screenshot is still a reached file.
        run.reachedFiles.insert(run.HostKey(screenshot));
        const std::string problem = run.PictureProblem(screenshot, false);
        if (!problem.empty())
            run.Add(FindingKind::BadScreenshot, file, program.line + 1, name, problem, {entry});
    }
}

}  // namespace

void CheckLists(CheckRun& run)
{
    for (std::size_t l = 0; l < run.walk.lists.size(); ++l) {
        const catalogue::WalkList& list = run.walk.lists[l];
        ++run.report.lists;
        run.reachedLists.insert(run.HostKey(list.path));
        if (!list.underOwnRoot)
            run.crossRootLists.insert(run.HostKey(list.path));
        if (!list.error.empty()) {
            run.Add(FindingKind::UnreadableList, Shown(list.path), std::nullopt, std::nullopt, list.error);
            // An unreadable list has been counted and marked as reached by now; its text and
            // programs are passed over.
            continue;
        }
        run.CheckText(list.path, list.lines, l);
        // The pair {l, p} is how later passes find the program again, as
        // walk.lists[l].programs[p], so neither vector may be reordered between passes.
        for (std::size_t p = 0; p < list.programs.size(); ++p) {
            ++run.report.programs;
            if (list.oldSoft)
                CheckOldProgram(run, list, list.programs[p], {l, p});
            else
                CheckProgram(run, list, list.programs[p], {l, p});
        }
    }
}

}  // namespace checking::passes
