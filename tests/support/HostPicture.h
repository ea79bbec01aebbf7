#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "disc/DiscFiles.h"
#include "disc/DiscFolder.h"
#include "pictures/Picture.h"

namespace picture_tests {

// A picture loaded from a file of the host, on no disc: pictures::LoadPicture
// through the host's own folder files.
inline std::unique_ptr<pictures::Picture> LoadPicture(const std::string& pathAsWritten,
                                                      const std::filesystem::path& hostFile)
{
    return pictures::LoadPicture(pathAsWritten, disc::DiscFile(disc::FolderFiles(), hostFile));
}

}  // namespace picture_tests
