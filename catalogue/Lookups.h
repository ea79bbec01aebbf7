#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/DiscPaths.h"
#include "catalogue/TextFile.h"

namespace disc {
class DiscRoot;
}

namespace catalogue {

// PlatformListDir(platform) + nodeText + ".txt".
std::string CategoryListPath(int32_t platform, const std::string& nodeText);

// The lines of the category list at listPath, its name and target pairs in
// file order; none when the list does not exist. Throws base::CannotOpenFile when
// it exists but cannot be opened.
Lines CategoryListLines(const disc::DiscRoot& disc, const std::string& listPath);

// The names (lines 0, 2, 4, ...) of a category list already read.
Lines ProgramNamesIn(const Lines& listLines);

// Every "\images\<target>" of a pair in the screenshot index whose name equals
// `name` and whose image exists, in index order. Scans every complete pair.
Lines Screenshots(const disc::DiscRoot& disc, const Lines& dataList, const std::string& name);

// How many lines of the screenshot index the lookup above consults: its
// complete pairs, never a final name without an image line.
std::size_t ConsultedScreenshotLines(const Lines& dataList);

// "\images\<target>" for an image line of the screenshot index.
std::string ScreenshotPath(const std::string& target);

// The installer for `name` in the category list at listPath: the target of the
// first pair whose name matches, under "\Coll\Series3\" (platform 2 only) and
// then "\Coll\", whichever exists first; nullopt when neither exists.
// Throws base::ListIndexOutOfBounds when no target line follows a matching name (or
// nothing matches), base::CannotOpenFile when the list exists but cannot be opened
// (a link to nothing included).
std::optional<std::string> InstallTarget(const disc::DiscRoot& disc, int32_t platform, const std::string& listPath,
                                         const std::string& name);

// The same, over a list already read (CategoryListLines), with the same
// rules and errors: what the card finds from the lines the tree's choice read.
std::optional<std::string> InstallTargetIn(const disc::DiscRoot& disc, int32_t platform, const Lines& listLines,
                                           const std::string& name);

// The line index InstallTarget reads the target from: the line after the
// first even line equal to `name`, or after where the scan stopped. Throws
// base::ListIndexOutOfBounds when that line is not in the list.
std::size_t InstallTargetLine(const Lines& listLines, const std::string& name);

// The installer that a target line names, as InstallTarget finds it.
std::optional<std::string> InstallerOfTarget(const disc::DiscRoot& disc, int32_t platform, const std::string& target);

// The folders that "\Coll\Old\old.txt" gives for `name`, one per line that
// contains it, in file order. Throws base::CannotOpenFile when old.txt cannot be read.
Lines OldSoftFolders(const disc::DiscRoot& disc, const std::string& name);

// The same, over the old-software index already read.
Lines OldSoftFoldersIn(const Lines& oldIndex, const std::string& name);

}  // namespace catalogue
