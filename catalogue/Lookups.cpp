#include "catalogue/Lookups.h"

#include "disc/DiscRoot.h"
#include "base/ShellError.h"

namespace catalogue {

namespace {

bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

std::string TrimBlanksAndControls(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

}  // namespace

std::string CategoryListPath(int32_t platform, const std::string& nodeText)
{
    return PlatformListDir(platform) + nodeText + ".txt";
}

Lines CategoryListLines(const disc::DiscRoot& disc, const std::string& listPath)
{
    if (!disc.EntryExists(listPath))
        return {};
    return LoadLines(disc, listPath);
}

Lines ProgramNamesIn(const Lines& listLines)
{
    Lines names;
    for (std::size_t i = 0; i < listLines.size(); i += 2)
        names.push_back(listLines[i]);
    return names;
}

Lines Screenshots(const disc::DiscRoot& disc, const Lines& dataList, const std::string& name)
{
    Lines found;
    const std::size_t consulted = ConsultedScreenshotLines(dataList);
    for (std::size_t i = 0; i < consulted; i += 2) {
        if (dataList[i] != name)
            continue;
        const std::string image = ScreenshotPath(dataList[i + 1]);
        if (disc.FileExists(image))
            found.push_back(image);
    }
    return found;
}

std::size_t ConsultedScreenshotLines(const Lines& dataList)
{
    return dataList.size() - dataList.size() % 2;
}

std::string ScreenshotPath(const std::string& target)
{
    return kImagesDir + target;
}

std::optional<std::string> InstallTarget(const disc::DiscRoot& disc, int32_t platform, const std::string& listPath,
                                         const std::string& name)
{
    return InstallTargetIn(disc, platform, CategoryListLines(disc, listPath), name);
}

std::optional<std::string> InstallTargetIn(const disc::DiscRoot& disc, int32_t platform, const Lines& listLines,
                                           const std::string& name)
{
    return InstallerOfTarget(disc, platform, listLines[InstallTargetLine(listLines, name)]);
}

std::size_t InstallTargetLine(const Lines& listLines, const std::string& name)
{
    const auto count = static_cast<long long>(listLines.size());
    long long i = 0;
    while (i <= count - 1 && listLines[static_cast<std::size_t>(i)] != name)
        i += 2;
    // The line after the matching name, or after where the scan stopped.
    if (i + 1 >= count)
        throw base::ListIndexOutOfBounds(i + 1);
    return static_cast<std::size_t>(i + 1);
}

std::optional<std::string> InstallerOfTarget(const disc::DiscRoot& disc, int32_t platform, const std::string& target)
{
    if (platform == 2 && disc.FileExists(kSeries3CollDir + target))
        return kSeries3CollDir + target;
    if (disc.FileExists(kCollDir + target))
        return kCollDir + target;
    return std::nullopt;
}

Lines OldSoftFolders(const disc::DiscRoot& disc, const std::string& name)
{
    return OldSoftFoldersIn(LoadLines(disc, kOldSoftIndexPath), name);
}

Lines OldSoftFoldersIn(const Lines& oldIndex, const std::string& name)
{
    Lines folders;
    if (name.empty())
        return folders;
    for (const std::string& line : oldIndex) {
        const std::size_t at = line.find(name);
        if (at != std::string::npos)
            folders.push_back(TrimBlanksAndControls(line.substr(0, at)));
    }
    return folders;
}

}  // namespace catalogue
