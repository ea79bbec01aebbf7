#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "disc/ImageIndex.h"
#include "disc/ImageReader.h"
#include "disc/PrivateCopies.h"

namespace disc {

// Private copies of a disc image's files and folders, for programs outside
// the shell (DiscFiles::HostCopy): made once each, in a folder of this run
// (PrivateCopies, named image-<pid>-...) that goes with the image's view.
class ImageCopies {
public:
    ImageCopies(const ImageIndex& index, const ImageReader& reader) : index_(index), reader_(reader) {}
    ImageCopies(const ImageCopies&) = delete;
    ImageCopies& operator=(const ImageCopies&) = delete;

    // The copy of the file or folder at `inside` (a path below the disc's
    // top); nothing when there is no such file or folder, or no copy can be
    // made (an image that can no longer be read there, for one).
    std::optional<std::filesystem::path> Of(const std::string& inside) const;

private:
    bool Copy(const std::string& inside, const ImageNode& node, const std::filesystem::path& target, int depth,
              uint64_t& budget) const;
    bool CopyFile(const ImageNode& node, const std::filesystem::path& target, uint64_t& budget) const;

    const ImageIndex& index_;
    const ImageReader& reader_;
    PrivateCopies copies_{"image-"};
};

}  // namespace disc
