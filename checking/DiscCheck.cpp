#include "checking/DiscCheck.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/CategoryTree.h"
#include "base/Cp1251.h"
#include "base/HexText.h"
#include "catalogue/DiscPaths.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "catalogue/Lookups.h"
#include "base/ParallelFor.h"
#include "pictures/Picture.h"

namespace checking {

namespace fs = std::filesystem;
using installers::ProgramDetails;
using installers::ProgramKind;

namespace {

std::string Shown(const std::string& cp1251)
{
    return base::Cp1251ToUtf8(cp1251);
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

// "EPOC", "SIBO/Series3", "SIBO/Siena": the root the user picks the platform by.
std::string PlatformName(int32_t platform)
{
    for (const catalogue::CategoryNode& root : catalogue::CategoryTree()) {
        if (catalogue::PlatformOfNodeText(root.text) == platform)
            return Shown(root.text);
    }
    return "platform " + std::to_string(platform);
}

// Why an installer that reads is for another platform than its list; empty
// when it is for the list's own. EPOC lists open EPOC32 programs, the SIBO
// lists EPOC16 ones (SIBO programs and installers built for them).
std::string OtherPlatform(const ProgramDetails& details, int32_t listPlatform)
{
    if (!details.error.empty() || !details.target)
        return "";
    const std::string list = " in " + PlatformName(listPlatform) + "'s list";
    const bool epocList = listPlatform == 1;
    if (!epocList && *details.target == installers::Target::Epoc32)
        return "an EPOC32 installer" + list;
    if (epocList && *details.target == installers::Target::Epoc16) {
        switch (details.kind) {
        case ProgramKind::SiboOpl: return "a SIBO OPL program" + list;
        case ProgramKind::SiboApp: return "a SIBO application image" + list;
        default: return "an EPOC16 installer" + list;
        }
    }
    return "";
}

// True when the list's name (Windows-1251) is one of the installer's, letter
// case aside. A name the code page cannot spell matches no list name.
bool ListNameMatches(const std::string& listName, const ProgramDetails& details)
{
    for (const installers::ProgramName& name : details.names) {
        if (base::Cp1251CanSpell(name.utf8) && base::Cp1251EqualIgnoringCase(listName, base::Utf8ToCp1251(name.utf8)))
            return true;
    }
    return false;
}

// "the installer's names are "Chess" (en_GB), "Echecs" (fr_FR)".
std::string NamesText(const ProgramDetails& details)
{
    std::string names;
    for (const installers::ProgramName& name : details.names) {
        names += names.empty() ? "" : ", ";
        names += "\"" + name.utf8 + "\"";
        if (name.language != 0)
            names += " (" + installers::NameLocale(name) + ")";
    }
    return (details.names.size() == 1 ? "the installer's name is " : "the installer's names are ") + names;
}

class Checker {
public:
    Checker(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk, bool decode, installers::Hashing hashing)
        : disc_(disc), walk_(walk), decode_(decode), hashing_(hashing)
    {
    }

    CheckReport Run()
    {
        CheckLists();
        GatherInstallers();
        ReadInstallers();
        CheckOpenedInstallers();
        CheckInstallers();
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
             std::optional<std::string> name, std::string message, std::vector<EntryRef> entries = {})
    {
        report_.findings.push_back(Finding{kind, file, line, std::move(name), std::move(message), std::move(entries)});
    }

    // With `list`, a line that is a program's name or target line is about
    // that program.
    void CheckText(const std::string& file, const catalogue::Lines& lines,
                   std::optional<std::size_t> list = std::nullopt)
    {
        std::unordered_map<std::size_t, std::size_t> programOfLine;
        if (list) {
            const std::vector<catalogue::WalkProgram>& programs = walk_.lists[*list].programs;
            for (std::size_t p = programs.size(); p-- > 0;) {
                programOfLine[programs[p].line] = p;
                programOfLine[programs[p].line + 1] = p;
            }
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (base::IsWindows1251Text(lines[i]))
                continue;
            std::vector<EntryRef> entries;
            if (const auto program = programOfLine.find(i); program != programOfLine.end())
                entries.push_back({*list, program->second});
            Add(FindingKind::NotCp1251, Shown(file), i + 1, Shown(lines[i]), "not Windows-1251 text",
                std::move(entries));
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
        for (std::size_t l = 0; l < walk_.lists.size(); ++l) {
            const catalogue::WalkList& list = walk_.lists[l];
            ++report_.lists;
            reachedLists_.insert(HostKey(list.path));
            if (!list.underOwnRoot)
                crossRootLists_.insert(HostKey(list.path));
            if (!list.error.empty()) {
                Add(FindingKind::UnreadableList, Shown(list.path), std::nullopt, std::nullopt, Shown(list.error));
                continue;
            }
            CheckText(list.path, list.lines, l);
            for (std::size_t p = 0; p < list.programs.size(); ++p) {
                ++report_.programs;
                if (list.oldSoft)
                    CheckOldProgram(list, list.programs[p], {l, p});
                else
                    CheckProgram(list, list.programs[p], {l, p});
            }
        }
    }

    void CheckProgram(const catalogue::WalkList& list, const catalogue::WalkProgram& program, EntryRef entry)
    {
        const std::string file = Shown(list.path);
        if (!program.installError.empty()) {
            Add(FindingKind::MissingInstaller, file, program.line + 1, Shown(program.name), Shown(program.installError),
                {entry});
        } else if (!program.installer) {
            const std::string coll = Shown(catalogue::kCollDir + program.target);
            const std::string series3 = Shown(catalogue::kSeries3CollDir + program.target);
            Add(FindingKind::MissingInstaller, file, program.line + 1, Shown(program.name),
                list.platform == 2 ? "no installer: neither " + series3 + " nor " + coll + " exists"
                                   : "no installer: " + coll + " does not exist",
                {entry});
        } else {
            const auto [known, added] = installerPathAt_.try_emplace(*program.installer, installerPaths_.size());
            if (added)
                installerPaths_.push_back(*program.installer);
            opened_.push_back({entry, known->second});
        }
        for (const std::string& image : program.screenshots)
            reachedFiles_.insert(HostKey(image));
    }

    // One installer for all the programs that open it, however they spell
    // its path: the paths resolved several at a time (a stat or two each),
    // then each program given its file in list order.
    void GatherInstallers()
    {
        std::vector<std::string> keys(installerPaths_.size());
        base::ParallelFor(keys.size(), [&](std::size_t i) { keys[i] = Key(disc_.HostPath(installerPaths_[i])); });
        std::vector<std::size_t> installerOfPath(installerPaths_.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            hostKeys_.emplace(installerPaths_[i], keys[i]);
            reachedFiles_.insert(keys[i]);
            const auto [known, added] = installerAt_.try_emplace(keys[i], report_.installers.size());
            if (added) {
                report_.installers.push_back(CheckedInstaller{installerPaths_[i], {}, {}});
                installerKeys_.push_back(keys[i]);
            }
            installerOfPath[i] = known->second;
        }
        for (auto& [entry, index] : opened_) {
            index = installerOfPath[index];
            report_.installers[index].entries.push_back(entry);
        }
    }

    // Every installer read once, several at a time: reading and hashing
    // them is most of the check.
    void ReadInstallers()
    {
        base::ParallelFor(report_.installers.size(), [&](std::size_t i) {
            CheckedInstaller& installer = report_.installers[i];
            installer.details =
                installers::ReadProgramDetails(installer.path, disc_.FileAt(installerKeys_[i]), hashing_);
        });
    }

    // What an installer says against each list that opens it, in list order.
    void CheckOpenedInstallers()
    {
        for (const auto& [entry, index] : opened_) {
            const catalogue::WalkList& list = walk_.lists[entry.list];
            const catalogue::WalkProgram& program = list.programs[entry.program];
            const ProgramDetails& details = report_.installers[index].details;
            const std::string file = Shown(list.path);
            const std::string otherPlatform = OtherPlatform(details, list.platform);
            if (!otherPlatform.empty())
                Add(FindingKind::WrongPlatform, file, program.line + 1, Shown(program.name), otherPlatform, {entry});
            // Only an EPOC installer names its program: a SIBO program's
            // name is its file's, eight letters at most, which a list rarely
            // repeats.
            if (details.kind == installers::ProgramKind::EpocInstaller && details.error.empty() &&
                !details.names.empty() && !ListNameMatches(program.name, details))
                Add(FindingKind::NameMismatch, file, program.line + 1, Shown(program.name), NamesText(details),
                    {entry});
        }
    }

    // What each installer says of itself, once for all the programs that open it.
    void CheckInstallers()
    {
        std::map<uint32_t, std::vector<std::size_t>> byUid;
        for (std::size_t i = 0; i < report_.installers.size(); ++i) {
            const CheckedInstaller& installer = report_.installers[i];
            const ProgramDetails& details = installer.details;
            const std::string file = Shown(installer.path);
            const std::string name = Shown(ProgramOf(installer.entries.front()).name);
            if (!details.error.empty()) {
                Add(FindingKind::DamagedInstaller, file, std::nullopt, name, Shown(details.error), installer.entries);
            } else if (details.kind == ProgramKind::Unknown) {
                // A placeholder, a document, an archive: nothing a handheld installs.
                Add(FindingKind::NotAnInstaller, file, std::nullopt, name,
                    "neither an EPOC installer nor a SIBO program (" + std::to_string(details.size) +
                        (details.size == 1 ? " byte)" : " bytes)"),
                    installer.entries);
            }
            if (!details.problems.empty()) {
                std::string why;
                for (const std::string& problem : details.problems)
                    why += (why.empty() ? "" : "; ") + problem;
                Add(FindingKind::DamagedInstaller, file, std::nullopt, name, why, installer.entries);
            }
            if (details.error.empty() && details.uid)
                byUid[*details.uid].push_back(i);
        }
        for (const auto& [uid, sharing] : byUid) {
            if (sharing.size() < 2)
                continue;
            for (std::size_t i : sharing) {
                const CheckedInstaller& installer = report_.installers[i];
                std::string others;
                for (std::size_t other : sharing) {
                    if (other != i)
                        others += (others.empty() ? "" : ", ") + Shown(report_.installers[other].path);
                }
                Add(FindingKind::SharedUid, Shown(installer.path), std::nullopt,
                    Shown(ProgramOf(installer.entries.front()).name),
                    "UID " + base::UidText(uid) + " is also that of " + others, installer.entries);
            }
        }
    }

    const catalogue::WalkProgram& ProgramOf(EntryRef entry) const
    {
        return walk_.lists[entry.list].programs[entry.program];
    }

    void CheckOldProgram(const catalogue::WalkList& list, const catalogue::WalkProgram& program, EntryRef entry)
    {
        if (!walk_.oldIndexError.empty())
            return;  // reported once, for the index
        const std::string file = Shown(list.path);
        const std::string name = Shown(program.name);
        if (program.oldFolders.empty()) {
            Add(FindingKind::OldSoftFolder, file, program.line + 1, name,
                "no line of " + catalogue::kOldSoftIndexPath + " holds the name", {entry});
        } else if (program.oldFolders.size() > 1) {
            std::string folders;
            for (const std::string& folder : program.oldFolders)
                folders += (folders.empty() ? "" : ", ") + Shown(folder);
            Add(FindingKind::OldSoftFolder, file, program.line + 1, name,
                std::to_string(program.oldFolders.size()) + " lines of " + catalogue::kOldSoftIndexPath +
                    " hold the name: " + folders,
                {entry});
        }
        for (const std::string& folder : program.oldFolders) {
            const fs::path host = disc_.HostPath(catalogue::kOldSoftDir + folder + "\\");
            if (IsDirectory(host))
                reachedFiles_.insert(Key(host));
            else
                Add(FindingKind::OldSoftFolder, file, program.line + 1, name,
                    "no folder " + Shown(catalogue::kOldSoftDir + folder + "\\"), {entry});
            const std::string screenshot = catalogue::kOldSoftScreenDir + folder + ".jpg";
            reachedFiles_.insert(HostKey(screenshot));
            const std::string problem = PictureProblem(screenshot, false);
            if (!problem.empty())
                Add(FindingKind::BadScreenshot, file, program.line + 1, name, Shown(problem), {entry});
        }
    }

    void CheckIndex()
    {
        const std::string file = Shown(catalogue::kScreenshotIndexPath);
        if (!walk_.indexError.empty()) {
            Add(FindingKind::UnreadableList, file, std::nullopt, std::nullopt, Shown(walk_.indexError));
            return;
        }
        const catalogue::Lines& index = walk_.screenshotIndex;
        CheckText(catalogue::kScreenshotIndexPath, index);
        if (index.size() % 2 == 1)
            Add(FindingKind::OddIndex, file, index.size(), Shown(index.back()),
                std::to_string(index.size()) + " lines: the last name has no picture line");

        // The programs each name stands for in the lists (the index is looked up by name).
        std::unordered_map<std::string, std::vector<EntryRef>> shown;
        for (std::size_t l = 0; l < walk_.lists.size(); ++l) {
            if (!walk_.lists[l].oldSoft)
                for (std::size_t p = 0; p < walk_.lists[l].programs.size(); ++p)
                    shown[walk_.lists[l].programs[p].name].push_back({l, p});
        }
        const std::size_t consulted = catalogue::ConsultedScreenshotLines(index);
        for (std::size_t i = 0; i < consulted; i += 2) {
            ++report_.screenshotPairs;
            const std::string image = catalogue::ScreenshotPath(index[i + 1]);
            // The shell passes over a missing picture without a word.
            const std::string problem =
                walk_.indexImageExists[i / 2] ? PictureProblem(image, true) : "no picture " + image;
            const auto programs = shown.find(index[i]);
            if (!problem.empty())
                Add(FindingKind::BadScreenshot, file, i + 2, Shown(index[i]), Shown(problem),
                    programs == shown.end() ? std::vector<EntryRef>{} : programs->second);
            if (programs == shown.end())
                unlistedImages_.emplace(HostKey(image), index[i]);
        }
    }

    void CheckOldIndex()
    {
        if (!walk_.oldIndexRead)
            return;
        if (!walk_.oldIndexError.empty())
            Add(FindingKind::UnreadableList, Shown(catalogue::kOldSoftIndexPath), std::nullopt, std::nullopt,
                Shown(walk_.oldIndexError));
        else
            CheckText(catalogue::kOldSoftIndexPath, walk_.oldIndex);
    }

    // Every file below a folder, and every folder directly in it when
    // `folders`, as host paths' texts.
    void Scan(const fs::path& dir, const std::set<std::string>& skip, bool folders, bool recurse,
              std::vector<std::string>& found)
    {
        std::vector<disc::DiscFiles::Entry> entries;
        if (!disc_.Files().List(dir, entries))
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
                Add(FindingKind::NotCp1251, DiscName(disc_.Root(), entry), std::nullopt, std::nullopt,
                    "the name cannot be written in Windows-1251, so the shell cannot name it");
            const bool isDir = listed.kind == disc::DiscFiles::Kind::Directory;
            if (isDir && folders)
                found.push_back(std::move(entry));
            else if (isDir && recurse)
                Scan(fs::path(entry), skip, false, true, found);
            else if (listed.kind == disc::DiscFiles::Kind::RegularFile)
                found.push_back(std::move(entry));
        }
    }

    void CheckUnreachedFiles()
    {
        const fs::path oldDir = disc_.HostPath(catalogue::kOldSoftDir);
        const fs::path screenDir = disc_.HostPath(catalogue::kOldSoftScreenDir);
        std::vector<std::string> files;
        // Installers: everything under \Coll but the index and the old software.
        Scan(disc_.HostPath(catalogue::kCollDir), {Key(oldDir), Key(disc_.HostPath(catalogue::kScreenshotIndexPath))},
             false, true, files);
        // Without its index, what a folder's files are for cannot be told.
        if (walk_.indexError.empty())
            Scan(disc_.HostPath(catalogue::kImagesDir), {}, false, true, files);
        // Old software: its folders and their screenshots.
        if (walk_.oldIndexError.empty()) {
            Scan(oldDir, {Key(screenDir), Key(disc_.HostPath(catalogue::kOldSoftIndexPath))}, true, false, files);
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
            std::string dir = catalogue::PlatformListDir(platform);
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

    bool IsDirectory(const fs::path& host) const
    {
        return disc_.Files().KindOf(host) == disc::DiscFiles::Kind::Directory;
    }

    const disc::DiscRoot& disc_;
    const catalogue::DiscWalk& walk_;
    const bool decode_;
    const installers::Hashing hashing_;
    CheckReport report_;
    std::unordered_map<std::string, std::size_t> installerAt_;      // host key -> report_.installers
    std::vector<std::string> installerKeys_;                        // report_.installers' host keys
    std::vector<std::string> installerPaths_;                       // each disc path a list opens, once
    std::unordered_map<std::string, std::size_t> installerPathAt_;  // -> installerPaths_
    // Each program and its installer: its path's index, then the installer's.
    std::vector<std::pair<EntryRef, std::size_t>> opened_;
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
    case FindingKind::DamagedInstaller: return "damaged-installer";
    case FindingKind::NotAnInstaller: return "not-an-installer";
    case FindingKind::WrongPlatform: return "wrong-platform";
    case FindingKind::BadScreenshot: return "bad-screenshot";
    case FindingKind::OddIndex: return "odd-index";
    case FindingKind::OldSoftFolder: return "old-soft-folder";
    case FindingKind::NotCp1251: return "not-windows-1251";
    case FindingKind::UnreachedFile: return "unreached-file";
    case FindingKind::UnreachedList: return "unreached-list";
    case FindingKind::NameMismatch: return "name-mismatch";
    case FindingKind::SharedUid: return "shared-uid";
    }
    return "";
}

const char* FindingTitle(FindingKind kind)
{
    switch (kind) {
    case FindingKind::UnreadableList: return "Lists that cannot be read or are over the limits";
    case FindingKind::MissingInstaller: return "Programs whose installer is missing";
    case FindingKind::DamagedInstaller: return "Installers that are damaged or cannot be read";
    case FindingKind::NotAnInstaller: return "Files opened as installers that are no installer";
    case FindingKind::WrongPlatform: return "Installers for another platform than their list";
    case FindingKind::BadScreenshot: return "Screenshots missing or failing";
    case FindingKind::OddIndex: return "Screenshot index with an odd number of lines";
    case FindingKind::OldSoftFolder: return "Old Soft entries without a folder or with several";
    case FindingKind::NotCp1251: return "Names that are not Windows-1251 text";
    case FindingKind::UnreachedFile: return "Installers and pictures that no list reaches";
    case FindingKind::UnreachedList: return "Category lists that no node of the tree reaches";
    case FindingKind::NameMismatch: return "Programs listed under a name their installer does not give";
    case FindingKind::SharedUid: return "Installers that share one UID";
    }
    return "";
}

Severity FindingSeverity(FindingKind kind)
{
    return kind == FindingKind::NameMismatch || kind == FindingKind::SharedUid ? Severity::Note : Severity::Problem;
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

CheckReport CheckDisc(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk, bool decodePictures,
                      installers::Hashing hashing)
{
    return Checker(disc, walk, decodePictures, hashing).Run();
}

}  // namespace checking
