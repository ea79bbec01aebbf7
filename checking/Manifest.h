#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace disc {
class DiscRoot;
}

namespace checking {

// A disc's manifest: every file of the disc (inside an image too) with its
// size, CRC32, MD5, SHA-1 and SHA-256, and an image's own figures, written
// as a DAT (the XML of game and rom elements the disc-dump projects
// publish) or as sha256sum lines, read back from either, and compared with
// the disc.

enum class ManifestFormat { Dat, Sha256Sum };

// One file and its figures. A manifest read back may lack some of them
// (sha256sum lines give only SHA-256): those are empty, and not compared.
struct ManifestEntry {
    // Below the disc's top, '/' between the names, in UTF-8 (a name that is
    // not UTF-8 taken as Windows-1251).
    std::string path;
    std::optional<uint64_t> size;
    std::string crc32;  // lowercase hex, as are the others
    std::string md5;
    std::string sha1;
    std::string sha256;
};

// What of the disc has no figures, and why.
struct ManifestProblem {
    std::string path;
    std::string why;
    bool isFile = false;  // a file the disc holds that cannot be read (else a folder, or what is no file)
};

struct Manifest {
    std::string name;                    // the root's own name: the disc's folder, or the image file
    std::optional<ManifestEntry> image;  // an image's own figures, its path its file name
    std::vector<ManifestEntry> files;    // in the order of the disc's walk
    std::vector<ManifestProblem> problems;
};

// Every regular file of the disc, its folders walked through its listings,
// each folder's entries in the byte order of their names (a folder's files
// where its name comes), each file read once in the order the disc gives its
// files fastest (DiscFiles::ReadPlace) and hashed in that one pass
// (base::Digester), and for an image the image file too. A file that cannot
// be read whole, anything that is neither a file nor a folder, and what lies
// beyond the walk's limits (kMaxManifestDepth, kMaxManifestEntries) are
// problems.
Manifest MakeManifest(const disc::DiscRoot& disc);

inline constexpr int kMaxManifestDepth = 64;
inline constexpr std::size_t kMaxManifestEntries = 1'000'000;

// The manifest as a DAT: a game named after the disc holding a rom for each
// file, then for an image a second game, "NAME (image)", holding the image's
// rom. XML 1.0 cannot carry a name with a control character other than tab,
// line feed and carriage return: such files are left out, their paths put
// in `leftOut`.
std::string ManifestDat(const Manifest& manifest, std::vector<std::string>* leftOut = nullptr);

// The manifest as GNU sha256sum prints the files' digests, run in the
// disc's top ("HEX  PATH", a path with a backslash, line feed or carriage
// return escaped as it escapes them, the line then starting with a
// backslash), so that `sha256sum -c` checks a copy of the disc; an image's
// own line comes first as a comment it skips ("# image: HEX  NAME").
std::string ManifestSha256Sum(const Manifest& manifest);

// A manifest in either format (a DAT starts with '<'): for a DAT, its
// first game's roms are the files and its second game's rom, when there is
// one, the image. Nothing, with `error` set, when it is neither, or gives a
// path twice or a figure that is not one.
std::optional<Manifest> ReadManifest(std::string_view text, std::string& error);

struct ManifestDifference {
    enum class Kind {
        Missing,     // in the manifest, not on the disc
        Extra,       // on the disc, not in the manifest
        Different,   // on both, some figure differs (`fields`)
        Unreadable,  // in the manifest, on the disc but cannot be read
    };
    Kind kind;
    std::string path;                 // the image's name for the image's own figures
    std::vector<std::string> fields;  // Different: "size", "crc32", "md5", "sha1", "sha256"
};

// How the disc's manifest differs from the one expected: the files the
// expected one lists, in its order, then the disc's files it does not list,
// in the disc's. Only the figures the expected manifest gives are compared;
// the image's own, only when both have them.
std::vector<ManifestDifference> CompareManifests(const Manifest& expected, const Manifest& disc);

// The lines of a comparison for a person: one line per difference, or one
// saying there is none.
void WriteManifestDifferences(const std::vector<ManifestDifference>& differences, std::ostream& out);

// The command line's --manifest: the disc at `root`'s manifest written to
// `out`. 0 when every file was read and written, 1 when some were not (each
// named on `err`), 2 when the root cannot be used (as for --check).
int RunManifest(const std::filesystem::path& root, ManifestFormat format, std::ostream& out, std::ostream& err);

// The command line's --check --against: the disc at `root` compared with
// the manifest `against`, the differences on `out`. 0 when there are none,
// 1 when there are, 2 when the root cannot be used or the manifest cannot be
// read (why on `err`).
int RunManifestCheck(const std::filesystem::path& root, const std::filesystem::path& against, std::ostream& out,
                     std::ostream& err);

}  // namespace checking
