#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "disc/DiscFolder.h"
#include "disc/DiscImage.h"
#include "disc/DiscRoot.h"

namespace test_support {

// The disc in the folder `root`, as the window opens a folder given to it.
inline disc::DiscRoot FolderDisc(const std::filesystem::path& root, const std::filesystem::path& currentDir)
{
    return disc::DiscRoot(root, currentDir, disc::OpenDiscFolder(root));
}

// DiscRoot::Open for a test: nothing, with `error` set to why, when the root
// is neither a folder nor a readable image.
inline std::optional<disc::DiscRoot> OpenDisc(const std::filesystem::path& root,
                                              const std::filesystem::path& currentDir, std::string& error)
{
    disc::DiscOpening opening = disc::DiscRoot::Open(root, currentDir);
    switch (opening.problem) {
    case disc::DiscProblem::None: break;
    case disc::DiscProblem::Missing: error = "no such folder or disc image"; break;
    case disc::DiscProblem::NotAnImage: error = "neither a folder nor a disc image (ISO 9660 or ZIP)"; break;
    case disc::DiscProblem::UnreadableImage: error = std::string(disc::kUnreadableImage) + opening.why; break;
    case disc::DiscProblem::CannotList:
    case disc::DiscProblem::NoDisc: break;  // not asked for
    }
    return std::move(opening.disc);
}

}  // namespace test_support
