#include "checking/CheckPasses.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <cstdint>
#include <map>
#include <set>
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

// What the list's entry installs: the file's own facts, or for an archive
// the program of it the list's name names (its first when none does).
const ProgramDetails& Installed(const ProgramDetails& details, const std::string& listName)
{
    const installers::ArchivedProgram* archived = installers::ArchivedProgramFor(details, listName);
    return archived ? archived->details : details;
}

// True when the disc path names a file of a handheld's own kind.
bool NamedAsHandheldFile(const std::string& discPath)
{
    const std::size_t dot = discPath.find_last_of('.');
    if (dot == std::string::npos || discPath.find('\\', dot) != std::string::npos)
        return false;
    std::string extension = discPath.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "sis" || extension == "app" || extension == "opa" || extension == "opo" || extension == "img";
}

// "a Windows program", "a ZIP archive of 3 files, 2 of them handhelds' programs": what a
// foreign file is.
std::string ForeignText(const ProgramDetails& details)
{
    using installers::ForeignFormat;
    switch (details.foreign.value_or(ForeignFormat::Text)) {
    case ForeignFormat::DosProgram: return "a DOS program";
    case ForeignFormat::WindowsProgram: return "a Windows program";
    case ForeignFormat::WindowsInstaller: return "a Windows installer package";
    case ForeignFormat::Zip:
    case ForeignFormat::Archive: {
        const std::size_t programs = details.archive.programs.size();
        std::string format = details.archive.format;
        for (char& c : format)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return "a " + format + " archive of " + std::to_string(details.archive.entries) +
               (details.archive.entries == 1 ? " file" : " files") + ", " + std::to_string(programs) +
               (programs == 1 ? " of them a handheld's program" : " of them handhelds' programs");
    }
    case ForeignFormat::Pdf: return "a PDF document";
    case ForeignFormat::Html: return "an HTML page";
    case ForeignFormat::Rtf: return "an RTF document";
    case ForeignFormat::Text: return "a plain text";
    case ForeignFormat::OfficeDocument: return "an office document";
    }
    return "";
}

std::string BytesText(uint64_t size)
{
    return std::to_string(size) + (size == 1 ? " byte" : " bytes");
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

// A required program no installer of the disc is, told once for the
// installer (or the archive's program) that requires it.
void CheckRequisites(CheckRun& run, const CheckedInstaller& installer, const ProgramDetails& details,
                     const std::set<uint32_t>& carried, const std::string& where)
{
    for (const installers::RequiredProgram& required : details.requisites) {
        if (carried.contains(required.uid))
            continue;
        std::string names;
        for (const installers::ProgramName& name : required.names)
            names += (names.empty() ? " \"" : ", \"") + name.utf8 + "\"";
        run.Add(FindingKind::MissingRequisite, Shown(installer.path), std::nullopt, FirstName(run, installer),
                where + "requires UID " + base::UidText(required.uid) + names + " " + required.version +
                    ", which no installer of the disc is",
                installer.entries);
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

namespace {

// Files read one after another in a given order on a thread of their own,
// at most kAhead of them (or kAheadBytes, but always one) held before they
// are taken, each taken once.
class InOrderReads {
public:
    static constexpr std::size_t kAhead = 32;
    static constexpr uint64_t kAheadBytes = uint64_t{64} << 20;
    static constexpr int kLooks = 1024;

    explicit InOrderReads(std::vector<disc::DiscFile> files) : files_(std::move(files)), slots_(files_.size())
    {
        reader_ = std::thread([this] { ReadAll(); });
    }
    ~InOrderReads()
    {
        Stop();
        reader_.join();
    }
    InOrderReads(const InOrderReads&) = delete;
    InOrderReads& operator=(const InOrderReads&) = delete;

    // The k-th file's read, once it is made: its outcome and bytes. Nothing
    // when the reads stopped first (memory ran out).
    std::optional<std::pair<disc::ReadOutcome, std::vector<uint8_t>>> Take(std::size_t k)
    {
        // In the page cache a file is read in microseconds: a worker that
        // went to sleep for each would cost the reader a wake-up a file,
        // more than the read. So it looks a little while before it sleeps.
        for (int look = 0; look < kLooks && read_.load(std::memory_order_acquire) <= k; ++look)
            std::this_thread::yield();
        std::unique_lock<std::mutex> held(lock_);
        // Each waits for its own file alone: one wake-up a read.
        slots_[k].readied.wait(held, [&] { return slots_[k].ready || stopped_; });
        if (!slots_[k].ready)
            return std::nullopt;
        --held_;
        heldBytes_ -= slots_[k].bytes.size();
        if (readerWaits_)
            room_.notify_one();
        return std::make_pair(slots_[k].outcome, std::move(slots_[k].bytes));
    }

private:
    struct Slot {
        std::condition_variable readied;
        bool ready = false;
        disc::ReadOutcome outcome = disc::ReadOutcome::CannotOpen;
        std::vector<uint8_t> bytes;
    };

    void Stop()
    {
        const std::lock_guard<std::mutex> held(lock_);
        stopped_ = true;
        room_.notify_all();
        for (Slot& slot : slots_)
            slot.readied.notify_all();
    }

    void ReadAll() noexcept
    {
        try {
            for (std::size_t k = 0; k < files_.size(); ++k) {
                {
                    std::unique_lock<std::mutex> held(lock_);
                    readerWaits_ = true;
                    room_.wait(held,
                               [&] { return held_ == 0 || (held_ < kAhead && heldBytes_ < kAheadBytes) || stopped_; });
                    readerWaits_ = false;
                    if (stopped_)
                        return;
                }
                std::vector<uint8_t> bytes;
                const disc::ReadOutcome outcome = files_[k].Read(installers::kMaxProgramFileBytes, bytes);
                const std::lock_guard<std::mutex> held(lock_);
                slots_[k].outcome = outcome;
                slots_[k].bytes = std::move(bytes);
                slots_[k].ready = true;
                ++held_;
                heldBytes_ += slots_[k].bytes.size();
                read_.store(k + 1, std::memory_order_release);
                slots_[k].readied.notify_one();
            }
        } catch (const std::exception&) {
            // Without memory for a file: what waits is told the reads stopped.
            Stop();
        }
    }

    const std::vector<disc::DiscFile> files_;
    std::vector<Slot> slots_;
    std::mutex lock_;
    std::condition_variable room_;  // for the reader, once a file is taken
    bool readerWaits_ = false;
    std::size_t held_ = 0;  // read and not yet taken
    uint64_t heldBytes_ = 0;
    bool stopped_ = false;
    std::atomic<std::size_t> read_{0};  // how many files are read
    std::thread reader_;
};

}  // namespace

// Every installer read once, several at a time: reading and hashing
// them is most of the check. The reads themselves go one after another, on
// a thread of their own, in the order the disc gives them fastest (in list
// order, or several at once, a drive would seek for nearly every one);
// their facts and digests are worked out meanwhile, side by side.
void ReadInstallers(CheckRun& run)
{
    const std::vector<std::filesystem::path> hosts(run.installerKeys.begin(), run.installerKeys.end());
    const std::vector<std::size_t> order = disc::ReadOrder(run.discRoot.Files(), hosts);
    std::vector<disc::DiscFile> files;
    files.reserve(order.size());
    for (const std::size_t i : order)
        files.push_back(run.discRoot.FileAt(run.installerKeys[i]));
    InOrderReads reads(files);
    base::ParallelFor(order.size(), [&](std::size_t k) {
        CheckedInstaller& installer = run.report.installers[order[k]];
        auto read = reads.Take(k);
        if (!read)
            throw std::bad_alloc();
        installer.details =
            installers::ReadProgramDetails(installer.path, files[k], read->first, read->second, run.hashing);
    });
}

// What an installer says against each list that opens it, in list order.
void CheckOpenedInstallers(CheckRun& run)
{
    for (const auto& [entry, index] : run.opened) {
        const catalogue::WalkList& list = run.walk.lists[entry.list];
        const catalogue::WalkProgram& program = list.programs[entry.program];
        const ProgramDetails& details = Installed(run.report.installers[index].details, program.name);
        const std::string file = Shown(list.path);
        const std::string otherPlatform = OtherPlatform(details, list.platform);
        if (!otherPlatform.empty())
            run.Add(FindingKind::WrongPlatform, file, program.line + 1, Shown(program.name), otherPlatform, {entry});
        // Only an EPOC installer names its program: a SIBO program's
        // name is its file's, eight letters at most, which a list rarely
        // repeats.
        if (details.kind == installers::ProgramKind::EpocInstaller && details.error.empty() && !details.names.empty() &&
            !installers::NamedAs(details, program.name))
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
            // A placeholder, a damaged file: nothing a handheld installs.
            run.Add(FindingKind::NotAnInstaller, file, std::nullopt, name,
                    "neither an EPOC installer nor a SIBO program (" + BytesText(details.size) + ")",
                    installer.entries);
        } else if (!installers::IsHandheldKind(details.kind)) {
            // Companion software and documents are the disc's own, unless
            // named as a handheld's file they are not.
            if (NamedAsHandheldFile(installer.path))
                run.Add(FindingKind::NotAnInstaller, file, std::nullopt, name,
                        "neither an EPOC installer nor a SIBO program but " + ForeignText(details) + " (" +
                            BytesText(details.size) + ")",
                        installer.entries);
            else
                run.Add(FindingKind::NotAHandheldFile, file, std::nullopt, name,
                        ForeignText(details) + (details.kind == ProgramKind::Archive ? "" : ", no handheld's file") +
                            " (" + BytesText(details.size) + ")",
                        installer.entries);
        }
        if (!details.problems.empty())
            run.Add(FindingKind::DamagedInstaller, file, std::nullopt, name, installers::ProblemsText(details.problems),
                    installer.entries);
        if (details.error.empty() && details.uid)
            byUid[*details.uid].push_back(i);
    }
    CheckSharedUids(run, byUid);

    // The programs the disc carries: every installer's, an archive's too.
    std::set<uint32_t> carried;
    for (const CheckedInstaller& installer : run.report.installers) {
        if (installer.details.error.empty() && installer.details.uid)
            carried.insert(*installer.details.uid);
        for (const installers::ArchivedProgram& archived : installer.details.archive.programs)
            if (archived.details.error.empty() && archived.details.uid)
                carried.insert(*archived.details.uid);
    }
    for (const CheckedInstaller& installer : run.report.installers) {
        CheckRequisites(run, installer, installer.details, carried, "");
        for (const installers::ArchivedProgram& archived : installer.details.archive.programs)
            CheckRequisites(run, installer, archived.details, carried, "in the archive, " + archived.path + " ");
    }
}

}  // namespace checking::passes
