#include "checking/Manifest.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "checking/ManifestFormats.h"

// The manifest as GNU sha256sum's lines, and such lines read back.
namespace checking {

namespace {

constexpr std::string_view kImageComment = "# image: ";

using manifest_formats::DigestHex;

// GNU sha256sum's escaping: a name with a backslash, line feed or carriage
// return has them written as \\, \n and \r, and its line starts with a backslash.
std::string Sha256SumLine(const std::string& sha256, const std::string& path)
{
    if (path.find_first_of("\\\n\r") == std::string::npos)
        return sha256 + "  " + path + "\n";
    std::string escaped;
    for (const char c : path) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return "\\" + sha256 + "  " + escaped + "\n";
}

// One sha256sum line (without its line end) as a file; nothing when it is not one.
std::optional<ManifestEntry> Sha256SumEntry(std::string_view line)
{
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped)
        line.remove_prefix(1);
    if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*'))
        return std::nullopt;
    const std::optional<std::string> hex = DigestHex(line.substr(0, 64), 64);
    if (!hex)
        return std::nullopt;
    std::string_view name = line.substr(66);
    std::string path;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!escaped || name[i] != '\\') {
            path += name[i];
            continue;
        }
        if (++i == name.size())
            return std::nullopt;
        switch (name[i]) {
        case '\\': path += '\\'; break;
        case 'n': path += '\n'; break;
        case 'r': path += '\r'; break;
        default: return std::nullopt;
        }
    }
    // As sha256sum run with "./" before each name gives it.
    while (path.starts_with("./"))
        path.erase(0, 2);
    if (path.empty())
        return std::nullopt;
    ManifestEntry entry;
    entry.path = std::move(path);
    entry.sha256 = *hex;
    return entry;
}

}  // namespace

std::optional<Manifest> manifest_formats::ReadSha256Sum(std::string_view text, std::string& error)
{
    Manifest manifest;
    std::unordered_set<std::string> paths;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        // A file written with CRLF line ends: a name's own carriage return
        // would have been escaped.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const bool image = line.starts_with(kImageComment);
        if (image)
            line.remove_prefix(kImageComment.size());
        else if (line.empty() || line.front() == '#')
            continue;
        std::optional<ManifestEntry> entry = Sha256SumEntry(line);
        if (!entry) {
            error = "line " + std::to_string(number) + " is not a sha256sum line";
            return std::nullopt;
        }
        if (image) {
            manifest.name = entry->path;
            manifest.image = std::move(*entry);
        } else if (!paths.insert(entry->path).second) {
            error = "it names " + entry->path + " twice";
            return std::nullopt;
        } else {
            manifest.files.push_back(std::move(*entry));
        }
    }
    return manifest;
}

std::string ManifestSha256Sum(const Manifest& manifest)
{
    std::string text;
    if (manifest.image)
        text += std::string(kImageComment) + Sha256SumLine(manifest.image->sha256, manifest.image->path);
    for (const ManifestEntry& file : manifest.files)
        text += Sha256SumLine(file.sha256, file.path);
    return text;
}

}  // namespace checking
