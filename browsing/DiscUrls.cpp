#include "browsing/DiscUrls.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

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
