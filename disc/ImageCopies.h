#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "disc/ImageIndex.h"
#include "disc/ImageReader.h"

namespace disc {

// Private copies of a disc image's files and folders, for programs outside
// the shell (DiscFiles::HostCopy): made once each, in a folder of this run
// (ImageCopiesFolder, disc/DiscImage.h) that goes with the image's view.
class ImageCopies {
public:
    ImageCopies(const ImageIndex& index, const ImageReader& reader) : index_(index), reader_(reader) {}
    ~ImageCopies();
    ImageCopies(const ImageCopies&) = delete;
    ImageCopies& operator=(const ImageCopies&) = delete;

    // The copy of the file or folder at `inside` (a path below the disc's
    // top); nothing when there is no such file or folder, or no copy can be made.
    std::optional<std::filesystem::path> Of(const std::string& inside) const;

    // ImageCopiesFolder and RemoveStaleImageCopies (disc/DiscImage.h).
    static std::filesystem::path Folder();
    static void RemoveStale(const std::filesystem::path& folder, const std::function<bool(long pid)>& running);

private:
    bool MakeFolder() const;
    bool Copy(const std::string& inside, const ImageNode& node, const std::filesystem::path& target, int depth,
              uint64_t& budget) const;
    bool CopyFile(const ImageNode& node, const std::filesystem::path& target, uint64_t& budget) const;

    const ImageIndex& index_;
    const ImageReader& reader_;
    mutable std::mutex mutex_;
    mutable std::filesystem::path folder_;
    mutable std::unordered_map<std::string, std::filesystem::path> copies_;
};

}  // namespace disc
