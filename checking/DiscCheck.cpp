#include "checking/DiscCheck.h"

#include <algorithm>
#include <exception>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/Cp1251.h"
#include "catalogue/DiscPaths.h"
#include "catalogue/CodePages.h"
#include "catalogue/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "catalogue/Lookups.h"
#include "pictures/Picture.h"

namespace fs = std::filesystem;

namespace {

std::string Shown(const std::string& cp1251)
{
    return Cp1251ToUtf8(cp1251);
}

// Host paths compared as one text. Every one the checker meets is the
// disc's root, then names joined by '/' (DiscRoot::HostPath, a folder's
// listing), so that one file has one text.
const std::string& Key(const fs::path& host)
{
    return host.native();
}

// A host file as the disc would name it: "\Coll\x.sis".
std::string DiscName(const fs::path& root, const fs::path& host)
{
    std::string name;
    for (const fs::path& part : host.lexically_relative(root))
        name += "\\" + part.string();
    return name;
}

class Checker {
public:
    Checker(const DiscRoot& disc, const DiscWalk& walk, bool decode) : disc_(disc), walk_(walk), decode_(decode) {}

    CheckReport Run()
    {
        CheckLists();
        CheckIndex();
        CheckOldIndex();
        CheckUnreachedFiles();
        CheckUnreachedLists();
        std::stable_sort(report_.findings.begin(), report_.findings.end(),
                         [](const Finding& a, const Finding& b) { return a.kind < b.kind; });
        return std::move(report_);
    }

private:
    void Add(FindingKind kind, const std::string& file, std::optional<std::size_t> line,
             std::optional<std::string> name, std::string message)
    {
        report_.findings.push_back(Finding{kind, file, line, std::move(name), std::move(message)});
    }

    void CheckText(const std::string& file, const Lines& lines)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!IsWindows1251Text(lines[i]))
                Add(FindingKind::NotCp1251, Shown(file), i + 1, Shown(lines[i]), "not Windows-1251 text");
        }
    }

    // The host file of a disc path, as one text; each path is resolved once.
    const std::string& HostKey(const std::string& discPath)
    {
        auto [known, added] = hostKeys_.try_emplace(discPath);
        if (added)
            known->second = Key(disc_.HostPath(discPath));
        return known->second;
    }

    // The error loading the picture would raise in the screenshot window;
    // empty when it shows.
    std::string PictureProblem(const std::string& discPath, bool knownToExist)
    {
        if (knownToExist && !decode_)
            return {};
        const std::string& key = HostKey(discPath);
        auto [known, added] = pictureProblems_.try_emplace(key);
        if (!added)
            return known->second;
        if (!knownToExist && !disc_.FileExists(discPath)) {
            known->second = "Cannot open file " + discPath;
        } else if (decode_) {
            ++report_.picturesDecoded;
            try {
                std::unique_ptr<pictures::Picture> picture = pictures::LoadPicture(discPath, disc_.FileAt(key));
                // The window draws, and so decodes, only a picture with an area.
                if (!picture->Empty())
                    picture->Pixels();
            } catch (const std::exception& error) {
                known->second = error.what();
            }
        }
        return known->second;
    }

    void CheckLists()
    {
        for (const WalkList& list : walk_.lists) {
            ++report_.lists;
            reachedLists_.insert(HostKey(list.path));
            if (!list.underOwnRoot)
                crossRootLists_.insert(HostKey(list.path));
            if (!list.error.empty()) {
                Add(FindingKind::UnreadableList, Shown(list.path), std::nullopt, std::nullopt, Shown(list.error));
                continue;
            }
            CheckText(list.path, list.lines);
            for (const WalkProgram& program : list.programs) {
                ++report_.programs;
                if (list.oldSoft)
                    CheckOldProgram(list, program);
                else
                    CheckProgram(list, program);
            }
        }
    }

    void CheckProgram(const WalkList& list, const WalkProgram& program)
    {
        const std::string file = Shown(list.path);
        if (!program.installError.empty()) {
            Add(FindingKind::MissingInstaller, file, program.line + 1, Shown(program.name),
                Shown(program.installError));
        } else if (!program.installer) {
            const std::string coll = Shown(kCollDir + program.target);
            const std::string series3 = Shown(kSeries3CollDir + program.target);
            Add(FindingKind::MissingInstaller, file, program.line + 1, Shown(program.name),
                list.platform == 2 ? "no installer: neither " + series3 + " nor " + coll + " exists"
                                   : "no installer: " + coll + " does not exist");
        } else {
            reachedFiles_.insert(HostKey(*program.installer));
        }
        for (const std::string& image : program.screenshots)
            reachedFiles_.insert(HostKey(image));
    }

    void CheckOldProgram(const WalkList& list, const WalkProgram& program)
    {
        if (!walk_.oldIndexError.empty())
            return;  // reported once, for the index
        const std::string file = Shown(list.path);
        const std::string name = Shown(program.name);
        if (program.oldFolders.empty()) {
            Add(FindingKind::OldSoftFolder, file, program.line + 1, name,
                "no line of " + kOldSoftIndexPath + " holds the name");
        } else if (program.oldFolders.size() > 1) {
            std::string folders;
            for (const std::string& folder : program.oldFolders)
                folders += (folders.empty() ? "" : ", ") + Shown(folder);
            Add(FindingKind::OldSoftFolder, file, program.line + 1, name,
                std::to_string(program.oldFolders.size()) + " lines of " + kOldSoftIndexPath +
                    " hold the name: " + folders);
        }
        for (const std::string& folder : program.oldFolders) {
            const fs::path host = disc_.HostPath(kOldSoftDir + folder + "\\");
            if (IsDirectory(host))
                reachedFiles_.insert(Key(host));
            else
                Add(FindingKind::OldSoftFolder, file, program.line + 1, name,
                    "no folder " + Shown(kOldSoftDir + folder + "\\"));
            const std::string screenshot = kOldSoftScreenDir + folder + ".jpg";
            reachedFiles_.insert(HostKey(screenshot));
            const std::string problem = PictureProblem(screenshot, false);
            if (!problem.empty())
                Add(FindingKind::BadScreenshot, file, program.line + 1, name, Shown(problem));
        }
    }

    void CheckIndex()
    {
        const std::string file = Shown(kScreenshotIndexPath);
        if (!walk_.indexError.empty()) {
            Add(FindingKind::UnreadableList, file, std::nullopt, std::nullopt, Shown(walk_.indexError));
            return;
        }
        const Lines& index = walk_.screenshotIndex;
        CheckText(kScreenshotIndexPath, index);
        if (index.size() % 2 == 1)
            Add(FindingKind::OddIndex, file, index.size(), Shown(index.back()),
                std::to_string(index.size()) + " lines: the last name has no picture line");

        std::unordered_set<std::string> shown;  // names that some list shows
        for (const WalkList& list : walk_.lists) {
            if (!list.oldSoft)
                for (const WalkProgram& program : list.programs)
                    shown.insert(program.name);
        }
        const std::size_t consulted = ConsultedScreenshotLines(index);
        for (std::size_t i = 0; i < consulted; i += 2) {
            ++report_.screenshotPairs;
            const std::string image = ScreenshotPath(index[i + 1]);
            // The shell passes over a missing picture without a word.
            const std::string problem =
                walk_.indexImageExists[i / 2] ? PictureProblem(image, true) : "no picture " + image;
            if (!problem.empty())
                Add(FindingKind::BadScreenshot, file, i + 2, Shown(index[i]), Shown(problem));
            if (!shown.count(index[i]))
                unlistedImages_.emplace(HostKey(image), index[i]);
        }
    }

    void CheckOldIndex()
    {
        if (!walk_.oldIndexRead)
            return;
        if (!walk_.oldIndexError.empty())
            Add(FindingKind::UnreadableList, Shown(kOldSoftIndexPath), std::nullopt, std::nullopt,
                Shown(walk_.oldIndexError));
        else
            CheckText(kOldSoftIndexPath, walk_.oldIndex);
    }

    // Every file below a folder, and every folder directly in it when
    // `folders`, as host paths' texts.
    void Scan(const fs::path& dir, const std::set<std::string>& skip, bool folders, bool recurse,
              std::vector<std::string>& found)
    {
        std::vector<DiscFiles::Entry> entries;
        if (!disc_.Files().List(dir, entries))
            return;
        for (const DiscFiles::Entry& listed : entries) {
            // As fs::path's "/" joins them.
            std::string entry = Key(dir);
            if (!entry.empty() && entry.back() != '/')
                entry += '/';
            entry += listed.name;
            if (skip.count(entry))
                continue;
            // A name the code page cannot spell: the shell can never ask for it.
            if (!Cp1251CanSpell(listed.name))
                Add(FindingKind::NotCp1251, DiscName(disc_.Root(), entry), std::nullopt, std::nullopt,
                    "the name cannot be written in Windows-1251, so the shell cannot name it");
            const bool isDir = listed.kind == DiscFiles::Kind::Directory;
            if (isDir && folders)
                found.push_back(std::move(entry));
            else if (isDir && recurse)
                Scan(fs::path(entry), skip, false, true, found);
            else if (listed.kind == DiscFiles::Kind::RegularFile)
                found.push_back(std::move(entry));
        }
    }

    void CheckUnreachedFiles()
    {
        const fs::path oldDir = disc_.HostPath(kOldSoftDir);
        const fs::path screenDir = disc_.HostPath(kOldSoftScreenDir);
        std::vector<std::string> files;
        // Installers: everything under \Coll but the index and the old software.
        Scan(disc_.HostPath(kCollDir), {Key(oldDir), Key(disc_.HostPath(kScreenshotIndexPath))}, false, true, files);
        // Without its index, what a folder's files are for cannot be told.
        if (walk_.indexError.empty())
            Scan(disc_.HostPath(kImagesDir), {}, false, true, files);
        // Old software: its folders and their screenshots.
        if (walk_.oldIndexError.empty()) {
            Scan(oldDir, {Key(screenDir), Key(disc_.HostPath(kOldSoftIndexPath))}, true, false, files);
            Scan(screenDir, {}, false, true, files);
        }
        for (const std::string& file : files) {
            if (reachedFiles_.count(file))
                continue;
            std::string why = "no list reaches it";
            if (const auto unlisted = unlistedImages_.find(file); unlisted != unlistedImages_.end())
                why = "indexed for \"" + Shown(unlisted->second) + "\", which no list shows";
            Add(FindingKind::UnreachedFile, DiscName(disc_.Root(), file), std::nullopt, std::nullopt, why);
        }
    }

    void CheckUnreachedLists()
    {
        for (int32_t platform = 1; platform <= 3; ++platform) {
            std::vector<std::string> files;
            std::string dir = PlatformListDir(platform);
            dir.pop_back();
            Scan(disc_.HostPath(dir), {}, false, true, files);
            for (const std::string& key : files) {
                const fs::path file(key);
                if (crossRootLists_.count(key))
                    Add(FindingKind::UnreachedList, DiscName(disc_.Root(), file), std::nullopt, std::nullopt,
                        "only a category of another platform's tree names it");
                else if (!reachedLists_.count(key))
                    Add(FindingKind::UnreachedList, DiscName(disc_.Root(), file), std::nullopt, std::nullopt,
                        "no node of the tree reaches it");
            }
        }
    }

    bool IsDirectory(const fs::path& host) const { return disc_.Files().KindOf(host) == DiscFiles::Kind::Directory; }

    const DiscRoot& disc_;
    const DiscWalk& walk_;
    const bool decode_;
    CheckReport report_;
    std::unordered_map<std::string, std::string> hostKeys_;
    std::unordered_map<std::string, std::string> pictureProblems_;
    std::unordered_set<std::string> reachedFiles_;
    std::unordered_set<std::string> reachedLists_;
    std::unordered_set<std::string> crossRootLists_;
    std::unordered_map<std::string, std::string> unlistedImages_;
};

}  // namespace

const char* FindingKey(FindingKind kind)
{
    switch (kind) {
    case FindingKind::UnreadableList: return "unreadable-list";
    case FindingKind::MissingInstaller: return "missing-installer";
    case FindingKind::BadScreenshot: return "bad-screenshot";
    case FindingKind::OddIndex: return "odd-index";
    case FindingKind::OldSoftFolder: return "old-soft-folder";
    case FindingKind::NotCp1251: return "not-windows-1251";
    case FindingKind::UnreachedFile: return "unreached-file";
    case FindingKind::UnreachedList: return "unreached-list";
    }
    return "";
}

const char* FindingTitle(FindingKind kind)
{
    switch (kind) {
    case FindingKind::UnreadableList: return "Lists that cannot be read or are over the limits";
    case FindingKind::MissingInstaller: return "Programs whose installer is missing";
    case FindingKind::BadScreenshot: return "Screenshots missing or failing";
    case FindingKind::OddIndex: return "Screenshot index with an odd number of lines";
    case FindingKind::OldSoftFolder: return "Old Soft entries without a folder or with several";
    case FindingKind::NotCp1251: return "Names that are not Windows-1251 text";
    case FindingKind::UnreachedFile: return "Installers and pictures that no list reaches";
    case FindingKind::UnreachedList: return "Category lists that no node of the tree reaches";
    }
    return "";
}

std::vector<Finding> CheckReport::OfKind(FindingKind kind) const
{
    std::vector<Finding> found;
    for (const Finding& finding : findings) {
        if (finding.kind == kind)
            found.push_back(finding);
    }
    return found;
}

bool IsWindows1251Text(const std::string& bytes)
{
    bool high = false;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t') || b == 0x7F || b == 0x98)
            return false;
        high = high || b >= 0x80;
    }
    return !high || !IsValidUtf8(bytes);
}

CheckReport CheckDisc(const DiscRoot& disc, const DiscWalk& walk, bool decodePictures)
{
    return Checker(disc, walk, decodePictures).Run();
}
