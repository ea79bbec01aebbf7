#include "browsing/DiscUrls.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "disc/DiscRoot.h"

namespace browsing {

std::optional<std::string> DiscUrlRelativePath(const std::string& urlPath)
{
    if (urlPath.empty() || urlPath.front() != '/' || urlPath.find('\0') != std::string::npos)
        return std::nullopt;
    // Each ".." must have a folder of its own to climb out of: "/a/../../b"
    // names nothing, rather than "/b".
    std::vector<std::string_view> parts;
    std::size_t at = 1;
    while (at <= urlPath.size()) {
        const std::size_t end = std::min(urlPath.find('/', at), urlPath.size());
        const std::string_view part(urlPath.data() + at, end - at);
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string result;
    for (const std::string_view part : parts)
        result.append(part).push_back('/');
    const bool folder = urlPath.back() == '/' || urlPath.ends_with("/.") || urlPath.ends_with("/..");
    if (!result.empty() && !folder)
        result.pop_back();
    return result;
}

std::string DiscFileMimeType(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".htm", "text/html"},      {".html", "text/html"},
        {".shtml", "text/html"},    {".xhtml", "application/xhtml+xml"},
        {".txt", "text/plain"},     {".css", "text/css"},
        {".js", "text/javascript"}, {".gif", "image/gif"},
        {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},
        {".png", "image/png"},      {".bmp", "image/bmp"},
        {".svg", "image/svg+xml"},  {".ico", "image/x-icon"},
    };
    for (const auto& [known, type] : kTypes)
        if (extension == known)
            return std::string(type);
    return "application/octet-stream";
}

PageLocation LocatePage(const disc::DiscRoot& disc, const std::string& address)
{
    const bool discPath = !address.empty() && (address.front() == '\\' || address.front() == '/');
    if (!discPath && address.find("://") != std::string::npos)
        return {PageLocation::Kind::Web, address};
    const std::filesystem::path file = disc.HostPath(address);
    if (!disc.IsImage())
        return {PageLocation::Kind::HostFile, file.string()};
    const std::filesystem::path below = file.lexically_relative(disc.Root());
    // A page that is not below the root (a relative address) names nothing on the image.
    return {PageLocation::Kind::DiscUrl,
            below.empty() || *below.begin() == ".." ? "/.." : "/" + below.generic_string()};
}

std::optional<DiscPage> ServeDiscPage(const disc::DiscRoot& disc, const std::string& decodedUrlPath)
{
    const std::optional<std::string> below = DiscUrlRelativePath(decodedUrlPath);
    if (!below || below->empty() || below->back() == '/')
        return std::nullopt;
    DiscPage page;
    if (disc.FileAt(disc.Root() / *below).Read(kMaxDiscPageBytes, page.bytes) != disc::ReadOutcome::Read)
        return std::nullopt;
    page.mimeType = DiscFileMimeType(*below);
    return page;
}

}  // namespace browsing
