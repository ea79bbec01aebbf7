#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QString>

#include "checking/Manifest.h"
#include "disc/DiscFiles.h"

// The exit code of wrong arguments, a root that cannot be used, and no disc chosen.
constexpr int kUsageError = 2;

// What the command line asks for. It is read before the application object
// exists, so that help, version, the checker and every usage error need no
// display. Qt's own options (-platform, -style, ...) are left to Qt.
struct CommandLine {
    enum class Action { Open, Help, Version, Check, Catalogue, Extract, Manifest };
    Action action = Action::Open;
    bool json = false;
    // --manifest's form (--format). A DAT unless asked: it alone carries
    // every figure (size, CRC32, MD5, SHA-1 besides SHA-256), and it is what
    // archives and the disc-dump projects keep and check against.
    checking::ManifestFormat manifestFormat = checking::ManifestFormat::Dat;
    // --check --against FILE: the manifest the disc is compared with, as given.
    std::optional<std::string> against;
    std::optional<std::string> root;  // as given: a path or a file:// URL
    // --catalogue's roots when more than one is given, and the shelf's
    // folder (--shelf DIR), as given.
    std::vector<std::string> roots;
    std::optional<std::string> shelf;
    // --extract ROOT PROGRAM-OR-INSTALLER DIR [--language LOCALE], as given.
    std::string extractProgram;
    std::string extractDir;
    std::optional<std::string> language;
    std::string program;  // argv[0]'s file name, for the messages
    // A usage error, in English for standard error and in Russian for a box.
    std::string error;
    QString shownError;
};

CommandLine ReadCommandLine(const std::vector<std::string>& arguments);
CommandLine ReadCommandLine(int argc, char** argv);

// What --help prints: usage, the roots it takes (folders, images, file://
// URLs), the options and the exit codes.
std::string HelpText(const std::string& program);

// Answers what needs no window: help and version (0), the checker (or,
// with --against, the comparison with a manifest), the catalogue export,
// the manifest and --extract (their exit code). Nothing when the window is wanted or the arguments are wrong.
std::optional<int> AnswerWithoutWindow(const CommandLine& line, const std::filesystem::path& currentDir,
                                       std::ostream& out, std::ostream& err);

// What the command line leaves the program to do: open the disc at `root`,
// or end at once with `exitCode`, for the reason in `error` (English, for
// standard error) and `shownError` (Russian, for a box).
struct DiscChoice {
    std::filesystem::path root;
    std::optional<int> exitCode;
    std::shared_ptr<const disc::DiscFiles> files;  // the root's: a folder's, or a disc image's
    bool imagePicked = false;                      // the root is an image the user picked when no disc was found
    std::string error;
    QString shownError;
    // The shelf the root is the first disc of (--shelf DIR, or a shelf
    // folder picked in the chooser); the window searches every disc on it.
    std::optional<std::filesystem::path> shelf{};
};

// A choice that ends the program with kUsageError, for the reason given.
DiscChoice UsageFailure(std::string error, QString shownError);

// The root the command line gives, checked: an existing folder, or a disc
// image (an ISO 9660 image or a ZIP archive, told by its content) whose
// directory reads, else exit code 2 and why. The usage error of the line
// itself comes out the same way. Needs no application object.
DiscChoice GivenRoot(const CommandLine& line, const std::filesystem::path& currentDir);

// The shelf's folder --shelf gives, made absolute against `currentDir`.
std::filesystem::path GivenShelfFolder(const CommandLine& line, const std::filesystem::path& currentDir);
