#include "shelf/ReadShelf.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "base/ParallelFor.h"
#include "disc/DiscRoot.h"
#include "shelf/Library.h"
#include "shelf/ReadDisc.h"

namespace shelf {

namespace fs = std::filesystem;

namespace {

// A disc found on the shelf, before it is read.
struct Found {
    fs::path path;
    DiscKind kind = DiscKind::None;
    Fingerprint fingerprint;
    bool unchanged = false;  // the library keeps it with this fingerprint
};

// What looking through the shelf finds: its discs, and the files that are
// none, which the library keeps too so that a later run need not look into
// them again.
struct Looked {
    std::vector<Found> discs;
    std::vector<Found> newOthers;        // files found to be no image this time
    std::vector<std::string> oldOthers;  // files the library keeps as none, unchanged
};

void LookAt(const fs::path& path, int depth, const std::map<std::string, Library::Kept>& kept, Looked& looked);

// The shelf's discs in `folder` and the folders below it that hold none.
// A file the library keeps with the same fingerprint is taken for what it
// was found to be, unread; any other is told by its first bytes.
void LookThrough(const fs::path& folder, int depth, const std::map<std::string, Library::Kept>& kept, Looked& looked)
{
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& path : entries)
        LookAt(path, depth, kept, looked);
}

// One entry of the shelf: an image, a disc folder, a folder to look through or nothing.
void LookAt(const fs::path& path, int depth, const std::map<std::string, Library::Kept>& kept, Looked& looked)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    std::string why;
    if (fs::is_regular_file(status)) {
        const std::optional<Fingerprint> fingerprint = FingerprintOf(path, DiscKind::Iso, why);
        if (!fingerprint)
            return;
        const auto known = kept.find(path.native());
        if (known != kept.end() && known->second.kind != DiscKind::Folder &&
            known->second.fingerprint == *fingerprint) {
            if (known->second.kind == DiscKind::None)
                looked.oldOthers.push_back(path.native());
            else
                looked.discs.push_back({path, known->second.kind, *fingerprint, true});
            return;
        }
        const DiscKind kind = KindOf(path);
        (kind == DiscKind::None ? looked.newOthers : looked.discs).push_back({path, kind, *fingerprint, false});
    } else if (fs::is_directory(status)) {
        const disc::DiscOpening opening = disc::DiscRoot::Open(path, path, disc::DiscNeeds::Disc);
        if (opening.problem == disc::DiscProblem::None) {
            const std::optional<Fingerprint> fingerprint = FingerprintOf(path, DiscKind::Folder, why);
            if (!fingerprint)
                return;
            const auto known = kept.find(path.native());
            const bool unchanged = known != kept.end() && known->second.kind == DiscKind::Folder &&
                                   known->second.fingerprint == *fingerprint;
            looked.discs.push_back({path, DiscKind::Folder, *fingerprint, unchanged});
        } else if (opening.problem == disc::DiscProblem::NoDisc && !fs::is_symlink(path, ec) &&
                   depth < kMaxShelfDepth) {
            LookThrough(path, depth + 1, kept, looked);
        }
    }
}

// Reads each of `found` (ReadDisc), several at a time, handing each disc to
// `take` on the calling thread as it is done, and telling `progress` there.
void ReadEach(const std::vector<Found>& found, std::size_t doneBefore, std::size_t total, const ProgressFn& progress,
              const std::function<void(ShelfDisc)>& take, const std::atomic<bool>* stop = nullptr)
{
    struct Event {
        bool started;
        std::size_t index;
        ShelfDisc disc;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Event> events;
    bool finished = false;
    const auto post = [&](Event event) {
        const std::lock_guard<std::mutex> held(lock);
        events.push_back(std::move(event));
        changed.notify_one();
    };
    std::thread reader([&] {
        // Each disc is a few seconds' reading of its own, itself several
        // installers at a time: a thread for each of a few.
        base::ParallelFor(
            found.size(),
            [&](std::size_t i) {
                if (stop && stop->load())
                    return;
                post({true, i, {}});
                post({false, i, ReadDisc(found[i].path, found[i].kind, found[i].fingerprint)});
            },
            1);
        const std::lock_guard<std::mutex> held(lock);
        finished = true;
        changed.notify_one();
    });
    std::size_t done = doneBefore;
    std::string current;
    for (;;) {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return finished || !events.empty(); });
        if (events.empty())
            break;
        Event event = std::move(events.front());
        events.pop_front();
        held.unlock();
        if (event.started) {
            current = found[event.index].path.string();
        } else {
            ++done;
            take(std::move(event.disc));
        }
        if (progress)
            progress({done, total, done == total ? std::string() : current});
    }
    reader.join();
}

fs::path Absolute(const fs::path& folder)
{
    fs::path path = fs::absolute(folder).lexically_normal();
    if (path.filename().empty() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

// The shelf in `folder` looked through; false when it cannot be listed.
bool LookAtShelf(const fs::path& folder, const std::map<std::string, Library::Kept>& kept, Looked& looked,
                 std::string& error)
{
    std::error_code ec;
    fs::directory_iterator probe(folder, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // A shelf that is itself a disc's folder is that disc alone.
    if (disc::DiscRoot::Open(folder, folder, disc::DiscNeeds::Disc).problem == disc::DiscProblem::None)
        LookAt(folder, 0, kept, looked);
    else
        LookThrough(folder, 0, kept, looked);
    return true;
}

}  // namespace

std::optional<std::vector<std::pair<fs::path, DiscKind>>> FindShelfDiscs(const fs::path& folder, std::string& error)
{
    Looked looked;
    if (!LookAtShelf(Absolute(folder), {}, looked, error))
        return std::nullopt;
    std::vector<std::pair<fs::path, DiscKind>> discs;
    for (const Found& disc : looked.discs)
        discs.emplace_back(disc.path, disc.kind);
    return discs;
}

std::optional<Shelf> ReadShelf(const fs::path& given, Library* library, const ProgressFn& progress, std::string& error,
                               const std::atomic<bool>* stop)
{
    Shelf shelf;
    shelf.folder = Absolute(given);
    const std::map<std::string, Library::Kept> kept =
        library ? library->KeptBelow(shelf.folder) : std::map<std::string, Library::Kept>{};
    Looked looked;
    if (!LookAtShelf(shelf.folder, kept, looked, error))
        return std::nullopt;
    const std::vector<Found>& found = looked.discs;

    // The unchanged first, from the library; one it cannot give is read.
    std::vector<std::string> unchanged;
    for (const Found& disc : found) {
        if (disc.unchanged && library)
            unchanged.push_back(disc.path.native());
    }
    std::vector<std::optional<ShelfDisc>> loaded =
        library ? library->LoadAll(unchanged) : std::vector<std::optional<ShelfDisc>>{};
    std::vector<Found> toRead;
    std::size_t next = 0;
    for (const Found& disc : found) {
        std::optional<ShelfDisc> kept;
        if (disc.unchanged && library)
            kept = std::move(loaded[next++]);
        if (kept && kept->fingerprint == disc.fingerprint) {
            shelf.discs.push_back(std::move(*kept));
            ++shelf.kept;
        } else {
            toRead.push_back(disc);
        }
    }
    if (progress)
        progress({shelf.kept, found.size(), {}});
    ReadEach(
        toRead, shelf.kept, found.size(), progress,
        [&](ShelfDisc disc) {
            if (library)
                library->Keep(disc);
            shelf.discs.push_back(std::move(disc));
            ++shelf.read;
        },
        stop);
    if (library) {
        for (const Found& other : looked.newOthers) {
            ShelfDisc none;
            none.path = other.path.native();
            none.fingerprint = other.fingerprint;
            none.error = "not a disc image";
            library->Keep(none);
        }
        // What is kept below the folder and no longer on it.
        std::set<std::string> seen(looked.oldOthers.begin(), looked.oldOthers.end());
        for (const std::vector<Found>* all : {&looked.discs, &looked.newOthers}) {
            for (const Found& entry : *all)
                seen.insert(entry.path.native());
        }
        for (const auto& [path, known] : kept) {
            if (!seen.count(path))
                library->Forget(path);
        }
        shelf.libraryProblem = library->Problem();
        shelf.libraryRebuilt = library->Rebuilt();
    }
    std::sort(shelf.discs.begin(), shelf.discs.end(),
              [](const ShelfDisc& a, const ShelfDisc& b) { return a.path < b.path; });
    return shelf;
}

std::vector<ShelfDisc> ReadRoots(const std::vector<fs::path>& roots, const ProgressFn& progress)
{
    // A root given twice is one disc.
    std::vector<Found> found;
    std::map<std::string, std::size_t> placeOf;
    for (const fs::path& root : roots) {
        Found disc{Absolute(root), KindOf(root), {}, false};
        if (!placeOf.emplace(disc.path.native(), found.size()).second)
            continue;
        std::string why;
        disc.fingerprint = FingerprintOf(disc.path, disc.kind, why).value_or(Fingerprint{});
        found.push_back(std::move(disc));
    }
    std::vector<ShelfDisc> discs(found.size());
    ReadEach(found, 0, found.size(), progress, [&](ShelfDisc disc) { discs[placeOf.at(disc.path)] = std::move(disc); });
    return discs;
}

}  // namespace shelf
