#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Cp1251.h"
#include "catalogue/TextFile.h"
#include "checking/Findings.h"

namespace disc {
class DiscRoot;
}
namespace catalogue {
struct DiscWalk;
}

// The disc checker's passes (CheckDisc runs them in the order below) and
// what one run of them shares. Only the checker's own files use this.
namespace checking::passes {

// Disc text as the reports show it.
inline std::string Shown(const std::string& cp1251)
{
    return base::Cp1251ToUtf8(cp1251);
}

// Host paths compared as one text. Every one the checker meets is the
// disc's root, then names joined by '/' (DiscRoot::HostPath, a folder's
// listing), so that one file has one text.
inline const std::string& Key(const std::filesystem::path& host)
{
    return host.native();
}

struct CheckRun {
    CheckRun(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk, bool decode, installers::Hashing hashing)
        : discRoot(disc), walk(walk), decode(decode), hashing(hashing)
    {
    }

    void Add(FindingKind kind, const std::string& file, std::optional<std::size_t> line,
             std::optional<std::string> name, std::string message, std::vector<EntryRef> entries = {});
    // Every line that is not Windows-1251 text. With `list`, a line that is
    // a program's name or target line is about that program.
    void CheckText(const std::string& file, const catalogue::Lines& lines,
                   std::optional<std::size_t> list = std::nullopt);
    // The host file of a disc path, as one text; each path is resolved once.
    const std::string& HostKey(const std::string& discPath);
    // The error loading the picture would raise in the screenshot window;
    // empty when it shows. Each file is looked at once.
    std::string PictureProblem(const std::string& discPath, bool knownToExist);

    const disc::DiscRoot& discRoot;
    const catalogue::DiscWalk& walk;
    const bool decode;
    const installers::Hashing hashing;
    CheckReport report;

    // The installers, from the lists' programs (CheckLists) to one each
    // (GatherInstallers).
    std::vector<std::string> installerPaths;                       // each disc path a list opens, once
    std::unordered_map<std::string, std::size_t> installerPathAt;  // -> installerPaths
    // Each program and its installer: its path's index, then the installer's.
    std::vector<std::pair<EntryRef, std::size_t>> opened;
    std::unordered_map<std::string, std::size_t> installerAt;  // host key -> report.installers
    std::vector<std::string> installerKeys;                    // report.installers' host keys

    // What the lists and the indexes reach, for the passes that look for
    // what nothing reaches.
    std::unordered_set<std::string> reachedFiles;
    std::unordered_set<std::string> reachedLists;
    std::unordered_set<std::string> crossRootLists;
    std::unordered_map<std::string, std::string> unlistedImages;  // host key -> the index's name for it

    std::unordered_map<std::string, std::string> hostKeys;
    std::unordered_map<std::string, std::string> pictureProblems;
};

// IndexChecks.cpp: every picture the passes below decode, read once in
// the order the disc gives them fastest (the passes ask in list order).
void ReadPictures(CheckRun& run);
// ListChecks.cpp: every list's text and programs; what each opens.
void CheckLists(CheckRun& run);
// InstallerChecks.cpp: each installer read once, then checked against
// itself and against each list that opens it.
void GatherInstallers(CheckRun& run);
void ReadInstallers(CheckRun& run);
void CheckOpenedInstallers(CheckRun& run);
void CheckInstallers(CheckRun& run);
// IndexChecks.cpp: the screenshot index and the old software's index.
void CheckIndex(CheckRun& run);
void CheckOldIndex(CheckRun& run);
// ReachChecks.cpp: the files and lists on the disc that nothing reaches.
void CheckUnreachedFiles(CheckRun& run);
void CheckUnreachedLists(CheckRun& run);

}  // namespace checking::passes
