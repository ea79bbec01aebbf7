/*
 * Makes a manifest of a disc, with the path, size and four digests of its files, and compares one
 * with a manifest given as a file. MakeManifest walks the folders, reads the files found and keeps
 * what went wrong as problems beside the entries. RunManifest writes the result in the format
 * asked for, while RunManifestCheck parses the given manifest, makes the disc's own and prints
 * what CompareManifests finds. Both match entries by path text, so the two sides have to spell
 * paths and hex digits alike.
 */
#include "checking/Manifest.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/CodePages.h"
#include "base/Cp1251.h"
#include "base/Digests.h"
#include "base/HexText.h"
#include "checking/ExitCodes.h"
#include "checking/ManifestFormats.h"
#include "checking/OpenDiscToCheck.h"
#include "disc/DiscRoot.h"
#include "disc/RegularFile.h"

namespace checking {

namespace fs = std::filesystem;

namespace {

// Asked for as a length from offset 0, it means up to the file's end, whatever its size.
constexpr uint64_t kWholeFile = std::numeric_limits<uint64_t>::max();
// A manifest given to compare with is read whole; far beyond one of a
// million files.
constexpr uint64_t kMaxManifestBytes = uint64_t{1} << 30;

// A host name as the manifest writes it: UTF-8, a name in no Unicode form
// taken as the disc's code page.
std::string Shown(const std::string& name)
{
    return base::IsValidUtf8(name) ? name : base::Cp1251ToUtf8(name);
}

// The root's own name: the disc's folder, or the image file.
std::string RootName(const fs::path& root)
{
    // Made absolute first, so that a root given as "." still has a name. A trailing separator
    // leaves the last part empty: "/discs/one/" has no filename, so its parent "/discs/one" is
    // taken and the name is "one".
    std::error_code ec;
    fs::path normal = fs::absolute(root, ec).lexically_normal();
    if (normal.filename().empty())
        normal = normal.parent_path();
    return Shown(normal.filename().string());
}

// DifferingFields compares these digests as plain text, so their digits have to be in the form
// DigestHex gives: lower case and of full length, a CRC-32 with eight digits.
ManifestEntry EntryOf(std::string path, const base::Digests& digests)
{
    return ManifestEntry{std::move(path),
                         digests.size,
                         base::HexDigits(digests.crc32, 8),
                         base::HexBytes(digests.md5),
                         base::HexBytes(digests.sha1),
                         base::HexBytes(digests.sha256)};
}

// A file's four digests from its bytes read once; nothing when it cannot be read whole.
template <typename Read>
std::optional<base::Digests> DigestsOfFile(Read read)
{
    base::Digester digester;
    // The bytes go to the digester piece by piece as they are read, so a large file need not fit
    // in memory.
    const disc::RangeOutcome outcome =
        read([&digester](const uint8_t* data, std::size_t size) { digester.Add(data, size); });
    if (outcome == disc::RangeOutcome::CannotOpen)
        return std::nullopt;
    return digester.Finish();
}

// The disc's folders walked through their listings.
class Walk {
public:
    Walk(const disc::DiscFiles& files, std::vector<ManifestProblem>& problems) : files_(files), problems_(problems) {}

    struct Found {
        std::string path;
        fs::path host;
    };

    // Adds the files below `dir` to `found`, going into a folder as soon as its name comes up.
    // `prefix` is the folder's manifest path, empty for the root, which problems call ".". A
    // folder that cannot be listed becomes a problem and the walk goes on with its siblings.
    void Folder(const fs::path& dir, const std::string& prefix, int depth)
    {
        std::vector<disc::DiscFiles::Entry> entries;
        if (!files_.List(dir, entries)) {
            problems_.push_back({prefix.empty() ? "." : prefix, "the folder cannot be listed", false});
            return;
        }
        // Sorted by name, so that the manifest's order does not hang on the order in which a
        // folder is listed.
        std::sort(entries.begin(), entries.end(),
                  [](const disc::DiscFiles::Entry& a, const disc::DiscFiles::Entry& b) { return a.name < b.name; });
        for (const disc::DiscFiles::Entry& entry : entries) {
            // The count runs over the whole walk, folders included. It passes the limit by exactly
            // one a single time, so the problem is told once; the folders further up then return
            // at their next entry without a word.
            if (++entries_ > kMaxManifestEntries) {
                if (entries_ == kMaxManifestEntries + 1)
                    problems_.push_back({prefix.empty() ? "." : prefix,
                                         "the disc holds more than " + std::to_string(kMaxManifestEntries) +
                                             " entries: the rest is left out",
                                         false});
                return;
            }
            const std::string path = (prefix.empty() ? "" : prefix + "/") + Shown(entry.name);
            switch (entry.kind) {
            case disc::DiscFiles::Kind::Directory:
                // The root has depth 0, so a folder at depth kMaxManifestDepth is still walked and
                // one directly inside it is left out.
                if (depth + 1 > kMaxManifestDepth)
                    problems_.push_back({path,
                                         "the folder lies more than " + std::to_string(kMaxManifestDepth) +
                                             " folders down: it is left out",
                                         false});
                else
                    Folder(dir / entry.name, path, depth + 1);
                break;
            case disc::DiscFiles::Kind::RegularFile: found.push_back({path, dir / entry.name}); break;
            // The true marks the path as a file's, which lets CompareManifests report it as
            // unreadable or extra. The problems marked false take no part in the comparison.
            case disc::DiscFiles::Kind::Missing: problems_.push_back({path, "it cannot be opened", true}); break;
            case disc::DiscFiles::Kind::Other: problems_.push_back({path, "neither a file nor a folder", false}); break;
            }
        }
    }

    std::vector<Found> found;

private:
    const disc::DiscFiles& files_;
    std::vector<ManifestProblem>& problems_;
    std::size_t entries_ = 0;
};

// The figures the expected entry gives that the disc's differs in.
std::vector<std::string> DifferingFields(const ManifestEntry& expected, const ManifestEntry& found)
{
    std::vector<std::string> fields;
    // A figure the expected entry lacks is not compared: an entry with just a sha256 is judged by
    // that alone, and one with no figures matches whatever file has its path.
    if (expected.size && expected.size != found.size)
        fields.push_back("size");
    const struct {
        const char* name;
        const std::string ManifestEntry::*digest;
    } digests[] = {{"crc32", &ManifestEntry::crc32},
                   {"md5", &ManifestEntry::md5},
                   {"sha1", &ManifestEntry::sha1},
                   {"sha256", &ManifestEntry::sha256}};
    for (const auto& digest : digests) {
        if (!(expected.*digest.digest).empty() && expected.*digest.digest != found.*digest.digest)
            fields.push_back(digest.name);
    }
    return fields;
}

// A path on one line for a person: a control character written as an
// escape, so that no name can make a line of its own or move the terminal.
std::string Displayed(const std::string& path)
{
    std::string shown;
    for (const char c : path) {
        // Taken as unsigned because a plain char may be signed: a UTF-8 byte such as 0xD0 would
        // then be negative, fall below 0x20 and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is doubled so that a name holding a backslash and an n cannot be mistaken
        // for one holding a line break. A byte 0x07 comes out as \x07.
        if (c == '\\')
            shown += "\\\\";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            shown += "\\x" + base::HexDigits(byte, 2);
        else
            shown += c;
    }
    return shown;
}

}  // namespace

// Checks a digest's text and gives it in lower case. An empty text gives an empty string, which
// the comparison takes as a figure not given; a wrong length or a character that is no hex digit
// gives nothing. Setting bit 0x20 lowers a letter: 'A' is 0x41 and becomes 0x61, 'a'.
std::optional<std::string> manifest_formats::DigestHex(std::string_view text, std::size_t digits)
{
    if (text.empty())
        return std::string();
    if (text.size() != digits)
        return std::nullopt;
    std::string hex;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            hex += c;
        else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
            hex += static_cast<char>(c | 0x20);
        else
            return std::nullopt;
    }
    return hex;
}

// Works in three steps: the walk collects paths, the files are read in the order that suits the
// disc, and the entries are then put down in the walk's order. A file that cannot be read becomes
// a problem, and the rest are still done.
Manifest MakeManifest(const disc::DiscRoot& disc)
{
    Manifest manifest;
    manifest.name = RootName(disc.Root());
    const disc::DiscFiles& files = disc.Files();
    Walk walk(files, manifest.problems);
    walk.Folder(disc.Root(), "", 0);

    // Read in the order the disc gives its files fastest: an image's entry
    // order; a folder's, the walk's.
    std::vector<std::size_t> order(walk.found.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (files.IsImage()) {
        std::vector<std::size_t> places(walk.found.size());
        // A file with no known place gets the largest number and is read last; the stable sort
        // keeps such files in the walk's order.
        for (std::size_t i = 0; i < places.size(); ++i)
            places[i] = files.ReadPlace(walk.found[i].host).value_or(std::numeric_limits<std::size_t>::max());
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
    }
    // Kept by the walk's index, not by reading order: with an order of 2, 0, 1 the first file read
    // fills digests[2], and the entries still come out as 0, 1, 2.
    std::vector<std::optional<base::Digests>> digests(walk.found.size());
    for (const std::size_t i : order) {
        const disc::DiscFile file = disc.FileAt(walk.found[i].host);
        digests[i] = DigestsOfFile([&](const disc::ByteSink& sink) { return file.StreamRange(0, kWholeFile, sink); });
    }
    for (std::size_t i = 0; i < walk.found.size(); ++i) {
        if (digests[i])
            manifest.files.push_back(EntryOf(walk.found[i].path, *digests[i]));
        else
            manifest.problems.push_back({walk.found[i].path, "it cannot be read", true});
    }

    // An image is also digested as a file in itself, by a second read of its raw bytes. If that
    // fails the problem is not marked as a file's, since its name is no path on the disc.
    if (files.IsImage()) {
        const fs::path image = disc.Root();
        const std::optional<base::Digests> own = DigestsOfFile(
            [&](const disc::ByteSink& sink) { return disc::ReadRegularRange(image, 0, kWholeFile, sink); });
        if (own)
            manifest.image = EntryOf(manifest.name, *own);
        else
            manifest.problems.push_back({manifest.name, "the image file cannot be read again", false});
    }
    return manifest;
}

// Picks the format by the first character that is not blank: '<' means the XML form, and anything
// else, an empty text included, goes to the sha256sum reader. The byte order mark is skipped just
// for this look; the reader gets the text from its very start.
std::optional<Manifest> ReadManifest(std::string_view text, std::string& error)
{
    std::string_view start = text;
    if (start.starts_with("\xEF\xBB\xBF"))
        start.remove_prefix(3);
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && start[first] == '<')
        return manifest_formats::ReadDat(text, error);
    return manifest_formats::ReadSha256Sum(text, error);
}

// Lists differences in the expected manifest's order, then what the disc has beyond it, then the
// image's own. The map points into `disc.files`, which must stay unchanged meanwhile. If a path
// came twice on the disc's side, the first entry would be the one compared.
std::vector<ManifestDifference> CompareManifests(const Manifest& expected, const Manifest& disc)
{
    std::unordered_map<std::string, const ManifestEntry*> found;
    for (const ManifestEntry& file : disc.files)
        found.emplace(file.path, &file);
    std::unordered_set<std::string> unreadable;
    for (const ManifestProblem& problem : disc.problems) {
        if (problem.isFile)
            unreadable.insert(problem.path);
    }
    std::vector<ManifestDifference> differences;
    std::unordered_set<std::string> listed;
    for (const ManifestEntry& file : expected.files) {
        listed.insert(file.path);
        const auto at = found.find(file.path);
        if (at != found.end()) {
            std::vector<std::string> fields = DifferingFields(file, *at->second);
            if (!fields.empty())
                differences.push_back({ManifestDifference::Kind::Different, file.path, std::move(fields)});
        } else {
            // A path absent from the entries may still be on the disc, as a file that could not be
            // read, and is then told apart from one that is missing.
            differences.push_back(
                {unreadable.count(file.path) ? ManifestDifference::Kind::Unreadable : ManifestDifference::Kind::Missing,
                 file.path,
                 {}});
        }
    }
    // What the disc holds beyond the manifest, in the disc's order: the
    // files read, then those that could not be.
    for (const ManifestEntry& file : disc.files) {
        if (!listed.count(file.path))
            differences.push_back({ManifestDifference::Kind::Extra, file.path, {}});
    }
    for (const ManifestProblem& problem : disc.problems) {
        if (problem.isFile && !listed.count(problem.path))
            differences.push_back({ManifestDifference::Kind::Extra, problem.path, {}});
    }
    // The image is compared when both sides describe one. Its name is not among the figures, so a
    // renamed image with the same bytes is no difference.
    if (expected.image && disc.image) {
        std::vector<std::string> fields = DifferingFields(*expected.image, *disc.image);
        if (!fields.empty())
            differences.push_back({ManifestDifference::Kind::Different, disc.image->path, std::move(fields)});
    }
    return differences;
}

// Writes a line for each difference and then the count, such as "Different (size, md5): a/b"
// followed by "1 difference".
void WriteManifestDifferences(const std::vector<ManifestDifference>& differences, std::ostream& out)
{
    for (const ManifestDifference& difference : differences) {
        switch (difference.kind) {
        case ManifestDifference::Kind::Missing: out << "Missing: "; break;
        case ManifestDifference::Kind::Extra: out << "Extra: "; break;
        case ManifestDifference::Kind::Unreadable: out << "Cannot be read: "; break;
        case ManifestDifference::Kind::Different: {
            out << "Different (";
            for (std::size_t i = 0; i < difference.fields.size(); ++i)
                out << (i ? ", " : "") << difference.fields[i];
            out << "): ";
            break;
        }
        }
        out << Displayed(difference.path) << "\n";
    }
    if (differences.empty())
        out << "No differences\n";
    else
        out << differences.size() << (differences.size() == 1 ? " difference\n" : " differences\n");
}

// The manifest goes to `out` and what it leaves out to `err`, so the output can be saved as it is.
// Problems do not hold the manifest back; they change the exit code.
int RunManifest(const fs::path& root, ManifestFormat format, std::ostream& out, std::ostream& err)
{
    const std::optional<disc::DiscRoot> disc = OpenDiscToCheck(root, false, out, err);
    if (!disc)
        return kCannotCheck;
    const Manifest manifest = MakeManifest(*disc);
    std::vector<std::string> leftOut;
    // The XML writer alone fills leftOut, with paths XML cannot hold; for the other format it
    // stays empty and has no say in the exit code.
    out << (format == ManifestFormat::Dat ? ManifestDat(manifest, &leftOut) : ManifestSha256Sum(manifest));
    for (const ManifestProblem& problem : manifest.problems)
        err << root.string() << ": " << Displayed(problem.path) << ": " << problem.why << "\n";
    for (const std::string& path : leftOut)
        err << root.string() << ": " << Displayed(path) << ": the name cannot be written in XML, so it is left out\n";
    return manifest.problems.empty() && leftOut.empty() ? kNoProblems : kProblemsFound;
}

int RunManifestCheck(const fs::path& root, const fs::path& against, std::ostream& out, std::ostream& err)
{
    // The given manifest is read and parsed before the disc is opened, so a bad one is reported
    // without first digesting a whole disc.
    std::vector<uint8_t> bytes;
    const disc::ReadOutcome read = disc::ReadRegularFile(against, kMaxManifestBytes, bytes);
    if (read != disc::ReadOutcome::Read) {
        err << "Cannot read the manifest " << against.string() << ": "
            << (read == disc::ReadOutcome::TooBig ? "it is larger than 1 GiB" : "it cannot be opened") << "\n";
        return kCannotCheck;
    }
    std::string error;
    // The view points into `bytes`, which has to stay alive and unchanged while the text is
    // parsed.
    const std::optional<Manifest> expected =
        ReadManifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    if (!expected) {
        err << "Cannot read the manifest " << against.string() << ": " << error << "\n";
        return kCannotCheck;
    }
    const std::optional<disc::DiscRoot> disc = OpenDiscToCheck(root, false, out, err);
    if (!disc)
        return kCannotCheck;
    const std::vector<ManifestDifference> differences = CompareManifests(*expected, MakeManifest(*disc));
    WriteManifestDifferences(differences, out);
    return differences.empty() ? kNoProblems : kProblemsFound;
}

}  // namespace checking
