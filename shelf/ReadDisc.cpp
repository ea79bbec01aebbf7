/*
 * Tells what a path holds, takes a cheap fingerprint of it, and reads it in full into a ShelfDisc.
 * The fingerprint comes from file system metadata alone, so a caller can compare it with a kept
 * one before paying for ReadDisc. ReadDisc hashes an image, opens it, and hands it to ReadOpened,
 * which walks and checks the disc and joins the two results into one program entry for each listed
 * program. Failures end up in the disc's error text instead of leaving ReadDisc as exceptions.
 */
#include "shelf/ReadDisc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Cp1251.h"
#include "base/Sha256.h"
#include "catalogue/DiscPaths.h"
#include "catalogue/DiscWalk.h"
#include "checking/CatalogueExport.h"
#include "checking/DiscCheck.h"
#include "checking/OpenDiscToCheck.h"
#include "disc/DiscImage.h"
#include "disc/DiscRoot.h"
#include "installers/ProgramDetails.h"

namespace shelf {

namespace fs = std::filesystem;

namespace {

int64_t Nanoseconds(const timespec& time)
{
    // Widened before multiplying, so the product is worked out in 64 bits: 2 s and 5 ns give
    // 2,000,000,005.
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::string Shown(const std::string& cp1251)
{
    return base::Cp1251ToUtf8(cp1251);
}

// Every file on the disc, from the image's or the folder's top, as its
// files list them (a folder's each once).
uint64_t CountFiles(const disc::DiscFiles& files, const fs::path& top)
{
    uint64_t count = 0;
    // Folders still to be listed; a stack of our own, so deep nesting does not use up the call
    // stack.
    std::vector<fs::path> folders{top};
    std::vector<disc::DiscFiles::Entry> entries;
    while (!folders.empty()) {
        const fs::path folder = std::move(folders.back());
        folders.pop_back();
        entries.clear();
        // A folder that cannot be listed adds nothing, and the count goes on with the others.
        if (!files.List(folder, entries))
            continue;
        for (const disc::DiscFiles::Entry& entry : entries) {
            if (entry.kind == disc::DiscFiles::Kind::Directory)
                folders.push_back(folder / entry.name);
            else if (entry.kind == disc::DiscFiles::Kind::RegularFile)
                ++count;
        }
    }
    return count;
}

ShelfProblem ProblemOf(const checking::Finding& finding)
{
    return ShelfProblem{FindingKey(finding.kind),
                        checking::FindingSeverity(finding.kind) == checking::Severity::Note,
                        finding.file,
                        finding.line ? std::optional<uint64_t>(*finding.line) : std::nullopt,
                        finding.name,
                        finding.message};
}

// The program's names, a locale once, in the installer's order.
std::vector<std::pair<std::string, std::string>> NamesByLocale(const installers::ProgramDetails& details)
{
    std::vector<std::pair<std::string, std::string>> names;
    for (const installers::ProgramName& name : details.names) {
        const std::string locale = installers::NameLocale(name);
        // The first name of a locale wins: for en "A", de "B", en "C" the result is en "A", de
        // "B".
        if (std::none_of(names.begin(), names.end(), [&](const auto& known) { return known.first == locale; }))
            names.emplace_back(locale, name.utf8);
    }
    return names;
}

// What the installer says of the program, as the catalogue export gives it.
void TakeDetails(const installers::ProgramDetails& details, ShelfProgram& program)
{
    program.kind = installers::ProgramKindKey(details.kind);
    // A file that could not be opened has no size to give.
    if (details.error.empty() || details.size > 0)
        program.size = details.size;
    program.sha256 = details.sha256;
    // Without facts the program keeps the kind, size and hash set above, and its names, UID,
    // version, languages and target stay unset.
    if (!details.HasFacts())
        return;
    program.names = NamesByLocale(details);
    program.uid = details.uid;
    program.version = details.version;
    // Only the language code is filled in, as just the locale is wanted here; the name's other two
    // fields stay empty.
    for (uint16_t language : details.languages)
        program.languages.push_back(installers::NameLocale(installers::ProgramName{language, {}, {}}));
    if (details.target)
        program.target = *details.target == installers::Target::Epoc32 ? "epoc32" : "epoc16";
    // The search finds an archive's entry by its programs' names and UIDs,
    // as the disc's own search does (browsing::InstallerNamesOf).
    for (const installers::ArchivedProgram& archived : details.archive.programs) {
        // An archived program with an error is left out, while the others in the same archive are
        // still taken.
        if (archived.details.error.empty())
            program.archived.push_back(ShelfArchived{NamesByLocale(archived.details), archived.details.uid});
    }
}

void ReadOpened(const disc::DiscRoot& root, ShelfDisc& disc)
{
    const disc::DiscFiles& files = root.Files();
    // A folder keeps the kind the caller told and gets no volume label.
    if (disc.kind != DiscKind::Folder) {
        // As the archive reader read it, whatever the first bytes said.
        disc.kind = files.ImageFormat() == "zip" ? DiscKind::Zip : DiscKind::Iso;
        disc.volumeLabel = files.VolumeLabel();
    }
    disc.discFolder = files.DiscFolder();
    const catalogue::DiscWalk walk = catalogue::WalkDisc(root);
    const checking::CheckReport report = checking::CheckDisc(root, walk, true, installers::Hashing::Sha256);
    disc.fileCount = CountFiles(files, root.Root());
    disc.programCount = report.programs;
    for (const checking::Finding& finding : report.findings)
        disc.problems.push_back(ProblemOf(finding));

    // Each program's installer, as the checker read it.
    std::vector<std::vector<const checking::CheckedInstaller*>> installerOf(walk.lists.size());
    // Shaped like the walk, one slot for each listed program, because the checker's entry
    // references are indexes into it. A slot left null is a program with no checked installer.
    for (std::size_t l = 0; l < walk.lists.size(); ++l)
        installerOf[l].assign(walk.lists[l].programs.size(), nullptr);
    for (const checking::CheckedInstaller& installer : report.installers) {
        // One installer may be listed several times, and then each of those slots points to it.
        // The pointers lead into the report, which must not change or go away before the loop
        // below is done.
        for (const checking::EntryRef& entry : installer.entries)
            installerOf[entry.list][entry.program] = &installer;
    }
    for (std::size_t l = 0; l < walk.lists.size(); ++l) {
        const catalogue::WalkList& list = walk.lists[l];
        const std::vector<std::string> category = checking::ListCategory(list);
        for (std::size_t p = 0; p < list.programs.size(); ++p) {
            const catalogue::WalkProgram& listed = list.programs[p];
            ShelfProgram program;
            program.platform = list.platform;
            program.category = category;
            program.list = Shown(list.path);
            program.line = listed.line + 1;
            program.name = Shown(listed.name);
            // An old-style list names folders instead of installer files: the first one, below
            // kOldSoftDir and with a closing backslash, stands as the installer, and there are no
            // details to take.
            if (list.oldSoft) {
                program.kind = installers::ProgramKindKey(installers::ProgramKind::Folder);
                if (!listed.oldFolders.empty())
                    program.installer = Shown(std::string(catalogue::kOldSoftDir) + listed.oldFolders.front() + "\\");
            } else {
                // Stands when the slot is null; otherwise TakeDetails replaces it with the kind
                // the checker found.
                program.kind = installers::ProgramKindKey(installers::ProgramKind::Unknown);
                if (const checking::CheckedInstaller* installer = installerOf[l][p]) {
                    program.installer = Shown(installer->path);
                    TakeDetails(installer->details, program);
                }
            }
            disc.programs.push_back(std::move(program));
        }
    }
}

}  // namespace

DiscKind KindOf(const fs::path& path)
{
    std::error_code ec;
    // Links are followed, so a link to an image counts as that image. A failed status is neither
    // folder nor regular file and ends as None, without throwing.
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status))
        return DiscKind::Folder;
    if (!fs::is_regular_file(status))
        return DiscKind::None;
    // The format is told by disc::ImageFormatOf; any answer but "iso" or "zip" is None.
    const std::string format = disc::ImageFormatOf(path);
    return format == "iso" ? DiscKind::Iso : format == "zip" ? DiscKind::Zip : DiscKind::None;
}

std::optional<Fingerprint> FingerprintOf(const fs::path& path, DiscKind kind, std::string& error)
{
    struct stat info {};
    // Follows a link given as the path itself, unlike the lstat of the entries below a folder.
    if (::stat(path.c_str(), &info) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    Fingerprint fingerprint{static_cast<uint64_t>(info.st_size), Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim),
                            0};
    // For anything but a folder one stat is enough, and the entry count stays 0.
    if (kind != DiscKind::Folder)
        return fingerprint;
    // A folder's own st_size does not tell what it holds, so the sum starts again at 0, while its
    // own times stay as the first maxima. A subfolder with files of 100 and 50 bytes gives 3
    // entries and a size of 150.
    fingerprint.size = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    // On an error increment makes the iterator the end one, so the loop stops by itself and the
    // error has to be looked for after it.
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        struct stat entry {};
        // An entry that has gone since it was listed is left out, not taken as a failure.
        if (::lstat(it->path().c_str(), &entry) != 0)
            continue;
        ++fingerprint.entries;
        if (S_ISREG(entry.st_mode))
            fingerprint.size += static_cast<uint64_t>(entry.st_size);
        // The newest time wins, and folders count too: removing a file leaves its neighbours'
        // times alone but renews its parent folder's.
        fingerprint.mtimeNs = std::max(fingerprint.mtimeNs, Nanoseconds(entry.st_mtim));
        // The change time also moves when a file is rewritten and its old modification time put
        // back.
        fingerprint.ctimeNs = std::max(fingerprint.ctimeNs, Nanoseconds(entry.st_ctim));
    }
    // A walk that broke off gives no fingerprint, since partial sums could not be compared with
    // those of a whole walk.
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    return fingerprint;
}

std::string FileSha256(const fs::path& file, std::string& error)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return {};
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    base::Sha256 sha;
    std::vector<uint8_t> block(1 << 20);
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        // A read interrupted by a signal before it got any bytes is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Taken before the close, which may set errno itself.
            error = std::strerror(errno);
            ::close(fd);
            return {};
        }
        if (got == 0)
            break;
        // A read may return less than the block, so just the bytes received are added; the rest of
        // the block is left from an earlier read.
        sha.Add(block.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    // An empty file still gives the digest of no bytes, so an empty result means failure and
    // nothing else.
    return sha.Hex();
}

ShelfDisc ReadDisc(const fs::path& path, DiscKind kind, const Fingerprint& fingerprint)
{
    ShelfDisc disc;
    disc.path = path.string();
    disc.kind = kind;
    disc.fingerprint = fingerprint;
    try {
        // A folder has no bytes of its own to hash, so its sha256 stays empty.
        if (kind == DiscKind::Iso || kind == DiscKind::Zip) {
            // Read first and whole: the reading that follows finds its
            // bytes in the system's cache.
            std::string why;
            disc.sha256 = FileSha256(path, why);
            if (disc.sha256.empty()) {
                disc.error = std::string(disc::kUnreadableImage) + why;
                return disc;
            }
        }
        disc::DiscOpening opening = disc::DiscRoot::Open(path, path, disc::DiscNeeds::Disc);
        if (opening.problem != disc::DiscProblem::None) {
            // The path, kind, fingerprint and, for an image, its hash are already set and go back
            // with the error.
            disc.error = checking::WhyNotChecked(opening);
            return disc;
        }
        ReadOpened(*opening.disc, disc);
    } catch (const std::exception& error) {
        // Nothing on a disc should come here; if it does, the disc says so
        // and the shelf goes on.
        disc.problems.clear();
        // Problems and programs go together, so a reading that broke off does not pass for a short
        // but complete list.
        disc.programs.clear();
        disc.error = std::string("it cannot be read: ") + error.what();
    } catch (...) {
        // Catches what is thrown without deriving from std::exception, which has no text to pass
        // on.
        disc.problems.clear();
        disc.programs.clear();
        disc.error = "it cannot be read";
    }
    return disc;
}

}  // namespace shelf
