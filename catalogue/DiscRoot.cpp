#include "catalogue/DiscRoot.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "catalogue/Cp1251.h"

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::vector<std::string> SplitComponents(const std::string& discPath)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : discPath) {
        if (IsSeparator(c)) {
            parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(std::move(part));
    return parts;
}

bool EntryExists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The host name of `name` (Windows-1251 bytes) inside `dir`: the exact name
// when such an entry exists, else the first entry, in name order, that
// differs only in letter case, else the name as written.
std::string HostComponent(const fs::path& dir, const std::string& name)
{
    const std::string exact = Cp1251ToUtf8(name);
    if (EntryExists(dir / exact))
        return exact;

    std::vector<std::string> matches;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
        return exact;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const std::string hostName = it->path().filename().string();
        const std::string bytes = Utf8ToCp1251(hostName);
        // A host name the code page cannot spell cannot be meant.
        if (Cp1251ToUtf8(bytes) != hostName)
            continue;
        if (Cp1251EqualIgnoringCase(bytes, name))
            matches.push_back(hostName);
    }
    if (matches.empty())
        return exact;
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

DiscRoot::DiscRoot(fs::path root, fs::path currentDir) : root_(std::move(root)), currentDir_(std::move(currentDir)) {}

fs::path DiscRoot::HostPath(const std::string& discPath) const
{
    const bool rooted = !discPath.empty() && IsSeparator(discPath.front());
    const fs::path& base = rooted ? root_ : currentDir_;

    std::vector<std::string> resolved;
    for (const std::string& part : SplitComponents(discPath)) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!resolved.empty())
                resolved.pop_back();
            continue;
        }
        fs::path dir = base;
        for (const std::string& done : resolved)
            dir /= done;
        resolved.push_back(HostComponent(dir, part));
    }

    fs::path host = base;
    for (const std::string& done : resolved)
        host /= done;
    return host;
}

bool DiscRoot::FileExists(const std::string& discPath) const
{
    // A trailing separator names a folder, so the entry cannot be a file
    // (HostPath drops empty components and would lose that).
    if (!discPath.empty() && IsSeparator(discPath.back()))
        return false;
    std::error_code ec;
    const fs::file_status status = fs::status(HostPath(discPath), ec);
    return fs::exists(status) && !fs::is_directory(status);
}

bool DiscRoot::EntryExists(const std::string& discPath) const
{
    if (!discPath.empty() && IsSeparator(discPath.back()))
        return false;
    const fs::path host = HostPath(discPath);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(host, ec)))
        return false;
    return !fs::is_directory(fs::status(host, ec));
}
