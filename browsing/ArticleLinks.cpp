#include "browsing/ArticleLinks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

#include "browsing/DiscUrls.h"

namespace browsing {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsPage(const std::filesystem::path& path)
{
    static constexpr std::array<std::string_view, 11> kPageExtensions = {
        ".htm", ".html", ".shtml", ".xhtml", ".txt", ".gif", ".jpg", ".jpeg", ".png", ".bmp", ".svg"};
    const std::string extension = Lower(path.extension().string());
    return std::find(kPageExtensions.begin(), kPageExtensions.end(), extension) != kPageExtensions.end();
}

// Whether `path` is `root` or lies below it, ".." already resolved.
bool IsWithin(const std::filesystem::path& root, const std::filesystem::path& path)
{
    const auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    // A trailing separator of the root is an empty last part.
    return rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
}

}  // namespace

LinkAction ArticleLinkAction(const std::string& discRoot, const std::string& scheme, const std::string& path)
{
    const std::string kind = Lower(scheme);
    if (kind == "about" || kind == "data" || kind == "blob" || kind == "javascript" || kind.empty())
        return LinkAction::Ignore;
    std::filesystem::path target;
    if (kind == kDiscScheme) {
        // Already below the root, or nowhere.
        const std::optional<std::string> relative = DiscUrlRelativePath(path);
        if (discRoot.empty() || !relative)
            return LinkAction::Ignore;
        target = (std::filesystem::path(discRoot) / *relative).lexically_normal();
    } else if (kind == "file") {
        if (discRoot.empty() || path.empty() || path.front() != '/')
            return LinkAction::Ignore;
        target = std::filesystem::path(path).lexically_normal();
    } else {
        return LinkAction::OpenInBrowser;
    }
    if (!IsWithin(std::filesystem::path(discRoot).lexically_normal(), target))
        return LinkAction::Ignore;
    if (path.back() == '/' || target.filename().empty())
        return LinkAction::OpenAsFolder;
    return IsPage(target) ? LinkAction::ShowInside : LinkAction::OpenAsInstaller;
}

}  // namespace browsing
