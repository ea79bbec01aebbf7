/*
 * Puts an install plan onto a linked handheld in three stages: checks that need no device, a
 * survey of what the device holds, then the writing. Each stage fills state the next relies on:
 * the check builds the list of placed files, the survey marks each as new, replaced or already
 * there and notes missing folders, and the write acts on those marks. A refusal in the first two
 * stages leaves the device unwritten. During the write, each file and folder is noted as it is
 * made, so that a failure or a cancel can take them away again.
 */
#include "installing/DeviceInstall.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "base/ByteReader.h"
#include "base/Cp1251.h"
#include "base/HexText.h"
#include "installers/Installer.h"
#include "installing/link/DeviceTexts.h"

namespace installing {

namespace {

using link::DeviceError;
using link::DeviceKind;
using link::DeviceLink;
using link::Failure;
using link::LinkStatus;

// The most a temporary name beside a replaced file is tried with.
constexpr int kTemporaryNames = 50;
// A SIBO name: eight characters and three.
constexpr std::size_t kSiboStem = 8;
constexpr std::size_t kSiboExtension = 3;

// Counts bytes of the Windows-1251 name, so a letter is one byte. README.TXT has a stem of 6 and
// an extension of 3 and passes; A.B.C has two dots and fails. A name without a dot gives npos from
// both searches, so it passes the first test and is all stem. An empty stem, as in .TXT, fails.
bool EightDotThree(const std::string& name)
{
    const std::size_t dot = name.find('.');
    if (dot != name.rfind('.'))
        return false;
    const std::size_t stem = dot == std::string::npos ? name.size() : dot;
    const std::size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
    return stem > 0 && stem <= kSiboStem && extension <= kSiboExtension;
}

// "C:\System\Apps" for the first `parts` names of a path.
std::string Prefix(const std::string& drive, const std::vector<std::string>& names, std::size_t parts)
{
    std::string text = drive;
    for (std::size_t i = 0; i < parts; ++i)
        text += "\\" + names[i];
    return text;
}

// Settled for each file by Files(). New is written straight to its place, Replace goes through a
// temporary name and a rename, and AlreadyThere is neither written nor counted in the room needed.
enum class Way { New, Replace, AlreadyThere };

// A file of the plan that is written, with its place in the device's bytes.
struct Placed {
    // Points into the plan's own list, as data below borrows its bytes, so the plan must outlive
    // this.
    const PlannedFile* file = nullptr;
    std::string path;                  // the device's bytes
    std::string shown;                 // UTF-8
    std::vector<std::string> folders;  // the device's bytes of each folder above it, the top first
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    Way way = Way::New;
};

// One install, good for a single Run(): the result is moved out at the end, and the members keep
// what that run found.
class Installation {
public:
    Installation(const InstallPlan& plan, DeviceLink& device, const DeviceInstallOptions& options)
        : plan_(plan), device_(device), options_(options)
    {
    }

    DeviceInstallResult Run()
    {
        // The survey needs the placed files that Check() collects, and the short circuit keeps the
        // device untouched by a plan that is refused on its names alone.
        if (!Check() || !Survey())
            return std::move(result_);
        Write();
        return std::move(result_);
    }

private:
    // What needs no device: the plan's kind and its names.
    bool Check()
    {
        if (plan_.kind == PlanKind::Folders)
            return Refuse(link::FoldersNotForDeviceText(), "an old program's folders are not installed onto a device");
        // An installer plan is judged by its first installer alone.
        const bool forSibo =
            plan_.kind == PlanKind::SiboProgram || (!plan_.installers.empty() && plan_.installers.front().sibo);
        if (const std::string text = link::WrongKindText(forSibo, device_.Kind()); !text.empty())
            return Refuse(text, plan_.shownName + " is not for the device on the link");
        for (const PlannedFile& file : plan_.files) {
            if (file.action == FileAction::MadeByProgram)
                continue;
            Placed placed;
            placed.file = &file;
            placed.shown = file.destination.Text();
            placed.path = DeviceBytes(file.destination);
            // Both conditions must be ruled out here, because the next step takes the first two
            // bytes of the path as the drive, such as C:, and an empty path has none.
            if (file.destination.drive == 0 || placed.path.empty())
                return Refuse(link::UnspellableNameText(placed.shown),
                              placed.shown + " cannot be spelt in Windows-1251");
            const std::string drive = placed.path.substr(0, 2);
            std::vector<std::string> names;
            for (const std::string& part : file.destination.parts) {
                names.push_back(base::Utf8ToCp1251(part));
                if (device_.Kind() == DeviceKind::Sibo && !EightDotThree(names.back()))
                    return Refuse(link::NotEightDotThreeText(placed.shown), placed.shown + " is not an 8.3 name");
            }
            // Starts at one name and stops before the last, which is the file itself:
            // C:\System\Apps\X.app gives C:\System and then C:\System\Apps. A file in the drive's
            // root gets no folders.
            for (std::size_t i = 1; i < names.size(); ++i)
                placed.folders.push_back(Prefix(drive, names, i));
            // An install record's bytes are made by the plan; the other files' bytes are a range
            // that the plan looks up.
            if (file.action == FileAction::InstallRecord) {
                placed.data = file.made.data();
                placed.size = file.made.size();
            } else {
                placed.data = plan_.Data(file.bytes);
                placed.size = file.bytes.length;
            }
            // The names are only collected for the caller; nothing is started here. This must come
            // before the move below, which empties placed.
            if (file.action == FileAction::WriteAndRun && RunsOnInstalling(file.details))
                result_.toRun.push_back(placed.shown);
            placed_.push_back(std::move(placed));
        }
        return true;
    }

    // Only the low byte tells when to run, so higher bits are masked off: 0x0102 gives 2 and runs,
    // 0x0101 gives 1 and does not.
    static bool RunsOnInstalling(uint32_t details)
    {
        const uint32_t when = details & 0xff;  // 0 on installing, 1 on removing, 2 both
        return when == 0 || when == 2;
    }

    // What the device has: its drives, its install records, the folders and
    // files at the plan's places. Refuses before anything is written.
    bool Survey()
    {
        std::vector<link::DriveInfo> drives;
        if (const LinkStatus status = device_.Drives(drives); !status.ok())
            return SurveyFailed(status);
        // A set, so that each drive is checked once however many files go to it.
        std::set<char> used;
        for (const Placed& placed : placed_)
            used.insert(placed.file->destination.drive);
        for (const char letter : used) {
            const auto drive = std::find_if(drives.begin(), drives.end(),
                                            [&](const link::DriveInfo& d) { return d.letter == letter; });
            if (drive == drives.end() || drive->media == link::Media::NotPresent)
                return Refuse(link::NoSuchDriveText(letter), std::string("no drive ") + letter + ": on the device");
            if (!drive->Writable())
                return Refuse(link::DriveReadOnlyText(letter), std::string(1, letter) + ": is write-protected");
            free_[letter] = drive->free;
        }
        // The order matters: Requisites() and Files() look in the UIDs that InstalledPrograms()
        // gathers, and Files() skips the folders that Folders() found missing.
        if (!InstalledPrograms() || !Requisites() || !Folders() || !Files())
            return false;
        // Added up last, since only Files() tells which files need no writing. A replaced file
        // counts in full, because the new copy lies beside the old one until the rename: 12,000
        // bytes over an old 10,000 need 12,000 free, not 2,000.
        std::map<char, uint64_t> needed;
        for (const Placed& placed : placed_)
            if (placed.way != Way::AlreadyThere)
                needed[placed.file->destination.drive] += placed.size;
        for (const auto& [letter, bytes] : needed)
            if (bytes > free_[letter])
                return Refuse(link::NotEnoughRoomText(letter, bytes, free_[letter]),
                              std::string(1, letter) + ": needs " + std::to_string(bytes) + " bytes, has " +
                                  std::to_string(free_[letter]) + " free");
        return true;
    }

    // The UIDs of the installers recorded in C:\System\Install\ (EPOC).
    bool InstalledPrograms()
    {
        if (device_.Kind() != DeviceKind::Epoc)
            return true;
        const std::string folder = std::string(1, kInstallRecordDrive) + ":\\" + kInstallRecordFolder[0] + "\\" +
                                   kInstallRecordFolder[1] + "\\";
        std::vector<link::DeviceEntry> entries;
        const LinkStatus status = device_.List(folder, entries);
        // No record folder means that nothing was recorded, which is an answer and not a failure;
        // the set of installed UIDs stays empty.
        if (status.error == DeviceError::PathNotFound || status.error == DeviceError::NotFound)
            return true;
        if (!status.ok())
            return SurveyFailed(status);
        for (const link::DeviceEntry& entry : entries) {
            if (entry.folder)
                continue;
            uint32_t uids[3] = {entry.uids[0], entry.uids[1], entry.uids[2]};
            if (uids[0] == 0 && uids[1] == 0 && uids[2] == 0 && entry.size >= 16) {
                // A device that lists no UIDs: the record's own header tells.
                std::vector<uint8_t> header;
                // Three little-endian UIDs take the first 12 bytes, at offsets 0, 4 and 8. Only a
                // lost link ends the survey; a record that cannot be read for another reason keeps
                // its zero UIDs, and the loop goes on.
                const LinkStatus read = device_.ReadFile(folder + entry.name, 16, header);
                if (read.LinkLost())
                    return SurveyFailed(read);
                if (read.ok() && header.size() >= 12) {
                    const base::ByteReader in(header);
                    for (int i = 0; i < 3; ++i)
                        uids[i] = in.U32(4 * static_cast<std::size_t>(i));
                }
            }
            // The third UID marks the file as an installer, and the first is the program's own,
            // which requisites and replaced files are matched by.
            if (uids[2] == installers::kInstallerUid)
                installed_.insert(uids[0]);
        }
        return true;
    }

    // A requisite is met by a program on the device or by another installer of the same plan,
    // whatever their order in it. Only UIDs are compared; the version goes into the message.
    bool Requisites()
    {
        if (options_.ignoreMissingRequisites || device_.Kind() != DeviceKind::Epoc)
            return true;
        std::set<uint32_t> coming;
        for (const PlannedInstaller& installer : plan_.installers)
            coming.insert(installer.uid);
        std::vector<std::string> missing;
        std::string log;
        for (const PlannedInstaller& installer : plan_.installers)
            for (const PlannedRequisite& requisite : installer.requisites)
                if (!installed_.count(requisite.uid) && !coming.count(requisite.uid)) {
                    const std::string name = requisite.name.empty() ? base::UidText(requisite.uid) : requisite.name;
                    missing.push_back(name + (requisite.version.empty() ? "" : " " + requisite.version));
                    log += " " + base::UidText(requisite.uid);
                }
        if (missing.empty())
            return true;
        result_.missingRequisites = missing;
        return Refuse(link::MissingRequisitesText(missing), "requisites not on the device:" + log);
    }

    // Which folders on the way are there; those that are not will be made.
    bool Folders()
    {
        std::set<std::string> seen;
        for (const Placed& placed : placed_) {
            for (const std::string& folder : placed.folders) {
                // Files often share folders, so each folder is asked about once.
                if (!seen.insert(folder).second)
                    continue;
                const std::size_t cut = folder.rfind('\\');
                // Folders come top first, so a missing parent is already known here and its
                // children need no request. With C:\System missing, C:\System\Apps is noted at
                // once. The drive itself, C:, is never in the set.
                if (cut != std::string::npos && missing_.count(folder.substr(0, cut))) {
                    missing_.insert(folder);
                    continue;
                }
                link::DeviceEntry entry;
                const LinkStatus status = device_.Entry(folder, entry);
                if (status.error == DeviceError::NotFound || status.error == DeviceError::PathNotFound) {
                    missing_.insert(folder);
                    continue;
                }
                if (!status.ok())
                    return SurveyFailed(status);
                if (!entry.folder)
                    return Refuse(link::FileInTheWayText(base::Cp1251ToUtf8(folder)),
                                  base::Cp1251ToUtf8(folder) + " is a file");
            }
        }
        return true;
    }

    // Decides whether a file with other bytes may be replaced. On EPOC the installer that the file
    // belongs to must have its UID among the recorded ones; on a SIBO device no records are read,
    // so the answer is yes.
    bool SameProgram(const PlannedFile& file) const
    {
        if (device_.Kind() == DeviceKind::Sibo)
            return true;
        return !plan_.installers.empty() && installed_.count(plan_.installers[file.installer].uid) != 0;
    }

    // What is at each file's place.
    bool Files()
    {
        for (Placed& placed : placed_) {
            // Nothing can be in a folder that is not there, so the file stays New without asking
            // the device.
            if (!placed.folders.empty() && missing_.count(placed.folders.back()))
                continue;
            link::DeviceEntry entry;
            const LinkStatus status = device_.Entry(placed.path, entry);
            if (status.error == DeviceError::NotFound || status.error == DeviceError::PathNotFound)
                continue;
            if (!status.ok())
                return SurveyFailed(status);
            if (entry.folder)
                return Refuse(link::FolderInTheWayText(placed.shown), placed.shown + " is a folder on the device");
            // The file is read back only when the sizes agree, as a different size already proves
            // different bytes and reading over the link takes time. The zero-size test below
            // spares memcmp pointers that may be null for an empty file.
            if (entry.size == placed.size) {
                std::vector<uint8_t> there;
                const LinkStatus read = device_.ReadFile(placed.path, placed.size, there);
                if (!read.ok())
                    return SurveyFailed(read);
                if (there.size() == placed.size &&
                    (placed.size == 0 || std::memcmp(there.data(), placed.data, there.size()) == 0)) {
                    placed.way = Way::AlreadyThere;
                    result_.alreadyThere.push_back(placed.shown);
                    continue;
                }
            }
            if (!SameProgram(*placed.file))
                return Refuse(link::OtherFileThereText(placed.shown),
                              placed.shown + " is on the device with other bytes, of no installer of this plan");
            placed.way = Way::Replace;
        }
        return true;
    }

    // New files are written in place and replacements under temporary names; the renames come only
    // after every write has succeeded, so a failure while writing leaves the old files as they
    // were.
    void Write()
    {
        uint64_t total = 0;
        for (const Placed& placed : placed_)
            if (placed.way != Way::AlreadyThere)
                total += placed.size;
        uint64_t done = 0;
        // The pointers stay good because placed_ no longer grows once Check() is done.
        std::vector<std::pair<std::string, const Placed*>> staged;  // temporary name, the file it replaces
        for (const Placed& placed : placed_) {
            if (placed.way == Way::AlreadyThere)
                continue;
            // Looked at before each file and also handed to the write itself; the renames at the
            // end do not look at it.
            if (options_.cancel && options_.cancel->load())
                return Fail(link::LinkFailure(Failure::Cancelled, "cancelled before " + placed.shown), placed.shown);
            // The folders missing on its way, made with one request for the deepest.
            std::string deepest;
            for (const std::string& folder : placed.folders) {
                // The insert runs only for a missing folder and fails if an earlier file had it
                // made, so each folder is noted and requested once. As the folders come top first,
                // the last one noted is the deepest.
                if (!missing_.count(folder) || !made_.insert(folder).second)
                    continue;
                madeFolders_.push_back(folder);  // noted first: the device may go away while it makes it
                deepest = folder;
            }
            if (!deepest.empty()) {
                const LinkStatus status = device_.MakeFolder(deepest);
                if (!status.ok())
                    return Fail(status, placed.shown);
            }
            if (options_.progress)
                options_.progress({done, total, placed.shown});
            // The link reports bytes of the current file, so those of the finished files are
            // added: 200 written after 1,000 done shows 1,200 of the total.
            const auto progress = [&](uint64_t written) {
                if (options_.progress)
                    options_.progress({done + written, total, placed.shown});
            };
            std::string target = placed.path;
            LinkStatus status;
            if (placed.way == Way::New) {
                madeFiles_.push_back(target);
                status = device_.WriteFile(target, placed.data, placed.size, link::WriteMode::CreateNew, progress,
                                           options_.cancel);
            } else {
                // The temporary file goes into the same folder as the old one, so the rename
                // changes only the name and never the drive.
                const std::string folder = placed.path.substr(0, placed.path.rfind('\\') + 1);
                for (int n = 1; n <= kTemporaryNames; ++n) {
                    char name[16];
                    // DSNEW001.TMP is eight characters and three, so it suits a SIBO device too,
                    // and its 12 characters with the closing zero fit the buffer.
                    std::snprintf(name, sizeof name, "DSNEW%03d.TMP", n);
                    target = folder + name;
                    // Noted before the write, so that a file left half written is removed by
                    // Fail().
                    madeFiles_.push_back(target);
                    status = device_.WriteFile(target, placed.data, placed.size, link::WriteMode::CreateNew, progress,
                                               options_.cancel);
                    // Only a taken name leads to the next number; success and other errors end the
                    // loop. A second replaced file in one folder finds 001 taken by the first and
                    // gets 002. If all the names are taken, the last status, Exists, makes the
                    // install fail.
                    if (status.error != DeviceError::Exists)
                        break;
                    // Dropped from the list, or Fail() would delete a file that this attempt did
                    // not make.
                    madeFiles_.pop_back();  // someone else's
                }
                if (status.ok())
                    staged.emplace_back(target, &placed);
            }
            if (!status.ok())
                return Fail(status, placed.shown);
            done += placed.size;
            result_.bytes += placed.size;
        }
        // The new files are all there: each replaces its old one now.
        for (const auto& [temporary, placed] : staged) {
            const LinkStatus status = device_.Rename(temporary, placed->path, true);
            if (!status.ok())
                return Fail(status, placed->shown);
            // The temporary name is gone and its bytes now stand in the old file's place, so there
            // is nothing left under that name for Fail() to delete.
            madeFiles_.erase(std::find(madeFiles_.begin(), madeFiles_.end(), temporary));
        }
        for (const Placed& placed : placed_)
            if (placed.way != Way::AlreadyThere)
                result_.written.push_back(placed.shown);
        result_.outcome = DeviceInstallOutcome::Installed;
        result_.message = link::InstalledText(Name());
        result_.log = "installed " + plan_.shownName + ": " + std::to_string(result_.written.size()) + " files, " +
                      std::to_string(result_.bytes) + " bytes";
        if (options_.progress)
            options_.progress({total, total, ""});
    }

    // The name for the closing message: the first installer's, else the file name of the first
    // placed file, else the name the plan is shown by.
    std::string Name() const
    {
        if (!plan_.installers.empty() && !plan_.installers.front().name.empty())
            return plan_.installers.front().name;
        if (!placed_.empty() && !placed_.front().file->destination.parts.empty())
            return placed_.front().file->destination.parts.back();
        return plan_.shownName;
    }

    // What this install made goes again; what cannot be removed is listed.
    void Fail(const LinkStatus& status, const std::string& shown)
    {
        const bool cancelled = status.failure == Failure::Cancelled;
        result_.outcome = cancelled ? DeviceInstallOutcome::Cancelled : DeviceInstallOutcome::Failed;
        result_.status = status;
        result_.log = shown + ": " + status.log;
        // Files go before folders, and folders in reverse order, so that a folder is empty of this
        // install's files and subfolders when its turn comes. Once the link is lost no request is
        // sent; the failing status stands in for the answer, so what was made is listed as left.
        // Something not found is already gone and is not listed.
        for (auto file = madeFiles_.rbegin(); file != madeFiles_.rend(); ++file) {
            const LinkStatus removed = device_.Lost() ? status : device_.Delete(*file);
            if (!removed.ok() && removed.error != DeviceError::NotFound)
                result_.leftOnDevice.push_back(base::Cp1251ToUtf8(*file));
        }
        for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder) {
            const LinkStatus removed = device_.Lost() ? status : device_.RemoveFolder(*folder);
            if (!removed.ok() && removed.error != DeviceError::NotFound && removed.error != DeviceError::PathNotFound)
                result_.leftOnDevice.push_back(base::Cp1251ToUtf8(*folder) + "\\");
        }
        result_.whatFailed = cancelled ? link::CancelledText() : link::WriteFailedText(shown, status.user);
        result_.message =
            result_.whatFailed + " " +
            (result_.leftOnDevice.empty() ? link::CleanedUpText() : link::LeftOnDeviceText(result_.leftOnDevice));
        // The count grew with each file written, and a failed install reports none.
        result_.bytes = 0;
    }

    // Returns false so that a check can refuse and stop in one statement. The message is for the
    // user, the log text for the log.
    bool Refuse(const std::string& message, const std::string& log)
    {
        result_.outcome = DeviceInstallOutcome::Refused;
        result_.message = message;
        result_.log = log;
        return false;
    }

    // A link error before the first write counts as a refusal and not as a failed install, since
    // there is nothing to clean up; the status is kept for the caller.
    bool SurveyFailed(const LinkStatus& status)
    {
        result_.status = status;
        return Refuse(link::SurveyFailedText(status.user), status.log);
    }

    // The plan, the device and the options are held by reference, so the caller keeps them alive
    // through Run().
    const InstallPlan& plan_;
    DeviceLink& device_;
    const DeviceInstallOptions& options_;
    DeviceInstallResult result_;
    std::vector<Placed> placed_;
    // Free bytes by drive letter, as the device gave them at the start of the survey; only drives
    // the plan uses are here.
    std::map<char, uint64_t> free_;
    // First UIDs of the recorded installers; stays empty for a SIBO device.
    std::set<uint32_t> installed_;
    std::set<std::string> missing_;         // folders not on the device (device bytes)
    std::set<std::string> made_;            // of those, made by now
    std::vector<std::string> madeFolders_;  // in the order they were made
    std::vector<std::string> madeFiles_;    // files this install made, temporary ones included
};

}  // namespace

// Joins the drive and the names into Windows-1251 bytes: drive C with System and Apps gives
// C:\System\Apps. Without a drive the text starts at the first name, with no backslash before it.
// One name that cannot be spelt makes the whole result empty, so callers must test for that.
std::string DeviceBytes(const DevicePath& path)
{
    std::string text = path.drive != 0 ? std::string(1, path.drive) + ":" : "";
    for (std::size_t i = 0; i < path.parts.size(); ++i) {
        if (!base::Cp1251CanSpell(path.parts[i]))
            return "";
        text += (path.drive != 0 || i > 0 ? "\\" : "") + base::Utf8ToCp1251(path.parts[i]);
    }
    return text;
}

DeviceInstallResult InstallOnDevice(const InstallPlan& plan, DeviceLink& device, const DeviceInstallOptions& options)
{
    return Installation(plan, device, options).Run();
}

// The machine's own language comes first when it is known, then the others in their given order
// without repeats: language 1 with others 3, 1, 3 gives 1, 3.
std::vector<uint16_t> DeviceLanguages(const link::MachineInfo& machine, const std::vector<uint16_t>& others)
{
    std::vector<uint16_t> languages;
    if (machine.language)
        languages.push_back(*machine.language);
    for (const uint16_t language : others)
        if (std::find(languages.begin(), languages.end(), language) == languages.end())
            languages.push_back(language);
    return languages;
}

// Keeps the device's order of drives and leaves out those that cannot be written, which Survey()
// would refuse anyway.
std::vector<char> DrivesForChoice(const std::vector<link::DriveInfo>& drives)
{
    std::vector<char> letters;
    for (const link::DriveInfo& drive : drives)
        if (drive.Writable())
            letters.push_back(drive.letter);
    return letters;
}

}  // namespace installing
