#include "checking/CheckPasses.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/HexText.h"
#include "base/ParallelFor.h"
#include "catalogue/CategoryTree.h"
#include "catalogue/DiscWalk.h"
#include "disc/DiscRoot.h"

namespace checking::passes {

using installers::ProgramDetails;
using installers::ProgramKind;

namespace {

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

// The name of the program that first opens an installer.
std::string FirstName(const CheckRun& run, const CheckedInstaller& installer)
{
    const EntryRef entry = installer.entries.front();
    return Shown(run.walk.lists[entry.list].programs[entry.program].name);
}

// One note for each UID that several installers share, naming them once
// and about every program that opens one of them: its size grows with the
// installers, however many share the UID.
void CheckSharedUids(CheckRun& run, const std::map<uint32_t, std::vector<std::size_t>>& byUid)
{
    for (const auto& [uid, sharing] : byUid) {
        if (sharing.size() < 2)
            continue;
        std::vector<std::string> files;
        std::vector<EntryRef> entries;
        std::string named;
        for (std::size_t i : sharing) {
            const CheckedInstaller& installer = run.report.installers[i];
            files.push_back(Shown(installer.path));
            named += (named.empty() ? "" : ", ") + files.back();
            entries.insert(entries.end(), installer.entries.begin(), installer.entries.end());
        }
        std::sort(entries.begin(), entries.end());
        std::string summary =
            "UID " + base::UidText(uid) + " is shared by " + std::to_string(sharing.size()) + " installers";
        const CheckedInstaller& first = run.report.installers[sharing.front()];
        run.Add(FindingKind::SharedUid, files.front(), std::nullopt, FirstName(run, first), summary + ": " + named,
                std::move(entries));
        run.report.findings.back().files = std::move(files);
        run.report.findings.back().summary = std::move(summary);
    }
}

}  // namespace

// One installer for all the programs that open it, however they spell
// its path: the paths resolved several at a time (a stat or two each),
// then each program given its file in list order.
void GatherInstallers(CheckRun& run)
{
    std::vector<std::string> keys(run.installerPaths.size());
    base::ParallelFor(keys.size(), [&](std::size_t i) { keys[i] = Key(run.discRoot.HostPath(run.installerPaths[i])); });
    std::vector<std::size_t> installerOfPath(run.installerPaths.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        run.hostKeys.emplace(run.installerPaths[i], keys[i]);
        run.reachedFiles.insert(keys[i]);
        const auto [known, added] = run.installerAt.try_emplace(keys[i], run.report.installers.size());
        if (added) {
            run.report.installers.push_back(CheckedInstaller{run.installerPaths[i], {}, {}});
            run.installerKeys.push_back(keys[i]);
        }
        installerOfPath[i] = known->second;
    }
    for (auto& [entry, index] : run.opened) {
        index = installerOfPath[index];
        run.report.installers[index].entries.push_back(entry);
    }
}

// Every installer read once, several at a time: reading and hashing
// them is most of the check.
void ReadInstallers(CheckRun& run)
{
    base::ParallelFor(run.report.installers.size(), [&](std::size_t i) {
        CheckedInstaller& installer = run.report.installers[i];
        installer.details =
            installers::ReadProgramDetails(installer.path, run.discRoot.FileAt(run.installerKeys[i]), run.hashing);
    });
}

// What an installer says against each list that opens it, in list order.
void CheckOpenedInstallers(CheckRun& run)
{
    for (const auto& [entry, index] : run.opened) {
        const catalogue::WalkList& list = run.walk.lists[entry.list];
        const catalogue::WalkProgram& program = list.programs[entry.program];
        const ProgramDetails& details = run.report.installers[index].details;
        const std::string file = Shown(list.path);
        const std::string otherPlatform = OtherPlatform(details, list.platform);
        if (!otherPlatform.empty())
            run.Add(FindingKind::WrongPlatform, file, program.line + 1, Shown(program.name), otherPlatform, {entry});
        // Only an EPOC installer names its program: a SIBO program's
        // name is its file's, eight letters at most, which a list rarely
        // repeats.
        if (details.kind == installers::ProgramKind::EpocInstaller && details.error.empty() && !details.names.empty() &&
            !ListNameMatches(program.name, details))
            run.Add(FindingKind::NameMismatch, file, program.line + 1, Shown(program.name), NamesText(details),
                    {entry});
    }
}

// What each installer says of itself, once for all the programs that open it.
void CheckInstallers(CheckRun& run)
{
    std::map<uint32_t, std::vector<std::size_t>> byUid;
    for (std::size_t i = 0; i < run.report.installers.size(); ++i) {
        const CheckedInstaller& installer = run.report.installers[i];
        const ProgramDetails& details = installer.details;
        const std::string file = Shown(installer.path);
        const std::string name = FirstName(run, installer);
        if (!details.error.empty()) {
            run.Add(FindingKind::DamagedInstaller, file, std::nullopt, name, details.error, installer.entries);
        } else if (details.kind == ProgramKind::Unknown) {
            // A placeholder, a document, an archive: nothing a handheld installs.
            run.Add(FindingKind::NotAnInstaller, file, std::nullopt, name,
                    "neither an EPOC installer nor a SIBO program (" + std::to_string(details.size) +
                        (details.size == 1 ? " byte)" : " bytes)"),
                    installer.entries);
        }
        if (!details.problems.empty())
            run.Add(FindingKind::DamagedInstaller, file, std::nullopt, name, installers::ProblemsText(details.problems),
                    installer.entries);
        if (details.error.empty() && details.uid)
            byUid[*details.uid].push_back(i);
    }
    CheckSharedUids(run, byUid);
}

}  // namespace checking::passes
