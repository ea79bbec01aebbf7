#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "windows/CommandLine.h"

// The disc chooser: the disc looked for when the command line names none,
// and the dialogs that let the user pick one.

// Looks for the disc when no root is given (FindDiscs); the user picks among
// several, or picks a folder, a disc image or a shelf's folder (GivenShelf)
// when there is none. Cancelling
// gives exit code 2 ("no disc was chosen"). An image picked there is not
// opened: see RestartArguments. Needs the application.
DiscChoice ChooseDisc(const std::filesystem::path& currentDir);

// Why a file picked in the chooser cannot be opened as a disc image, or
// nothing when its directory reads.
std::optional<std::string> PickedImageProblem(const std::filesystem::path& file);

// The arguments to start the program again with (`program` first), when the
// user picked a disc image: its pages are served under a URL scheme that can
// only be registered before the application exists. Otherwise nothing.
std::optional<std::vector<std::string>> RestartArguments(const DiscChoice& choice, const std::string& program);
