#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "catalogue/DiscFiles.h"

// What the command line leaves the program to do: open the disc at `root`,
// or end at once with `exitCode` (help, version and errors are printed).
struct DiscChoice {
    std::filesystem::path root;
    std::optional<int> exitCode;
    std::shared_ptr<const DiscFiles> files;  // the root's: a folder's, or a disc image's
    bool imagePicked = false;                // the root is an image the user picked when no disc was found
};

// Reads the application's arguments (Qt's own already taken out): --help and
// --version print and give 0; an unknown option, a second root, or a root
// that is neither an existing folder nor a disc image (an ISO 9660 image or a
// ZIP archive, told by its content) whose directory reads print one line on
// standard error and give 2. The root may be a path or a file:// URL. Without one, the disc is looked
// for (FindDiscs); the user picks among several, or picks a folder when there
// is none (a folder or a disc image); if the user picks nothing, the current
// folder is the root. An image picked there is not opened: see RestartArguments.
// The root in use is logged under the category "discshell.startup" (info,
// off unless QT_LOGGING_RULES turns it on).
DiscChoice DiscFromCommandLine(const QStringList& arguments, const std::filesystem::path& currentDir);

// Why a file picked in the chooser cannot be opened as a disc image, or
// nothing when its directory reads.
std::optional<std::string> PickedImageProblem(const std::filesystem::path& file);

// The arguments to start the program again with (`program` first), when the
// user picked a disc image: its pages are served under a URL scheme that can
// only be registered before the application exists. Otherwise nothing.
std::optional<std::vector<std::string>> RestartArguments(const DiscChoice& choice, const std::string& program);

// When the arguments ask for the disc checker (--check [--json] [root]), runs
// it on the root (else the current folder) and gives its exit status: 0 for a
// clean disc, 1 when problems were found, 2 when the root cannot be used or
// the arguments are wrong. Otherwise nothing. Needs no display, so it is
// asked before the application is made.
std::optional<int> RunCheckerIfAsked(int argc, char** argv);
