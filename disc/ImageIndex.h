#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "disc/DiscFiles.h"
#include "disc/ImageArchive.h"
#include "disc/ImageLimits.h"

namespace disc {

// A disc image's directory (disc/DiscImage.h), read once when it is
// opened: which formats are taken, what their sizes may claim, which names
// are kept and how, and the tree of entries they make.

// One entry of the image.
struct ImageNode {
    DiscFiles::Kind kind;
    uint64_t size = 0;
    bool sizeKnown = false;
    std::size_t order = 0;              // which header holds the bytes
    std::vector<std::string> children;  // a directory's names, in the image's order
    // Where an ISO image keeps the file's bytes, in one run; -1 when they
    // must come through libarchive (a ZIP entry, a compressed file).
    int64_t offset = -1;
    bool methodRead = true;  // false: packed in a way this reader leaves alone
    // Where a ZIP entry stored unpacked keeps its bytes in the image, for a
    // part of them read in place; -1 for any other entry.
    int64_t storedAt = -1;
};

class ImageIndex {
public:
    ImageIndex();

    // Reads the image's directory; false, with `error` set to why, when the
    // image is refused or cannot be read.
    bool Build(const ImageFile& image, std::string& error);

    // An entry by its '/'-separated path below the disc's top ("" is the top).
    const ImageNode* Find(const std::string& inside) const;

    // "iso" or "zip", as the archive reader read it; the ISO volume's label
    // (DiscFiles::VolumeLabel).
    const std::string& Format() const { return format_; }
    const std::string& VolumeLabel() const { return volumeLabel_; }

    // The folder of the image read as the disc's top; empty for the image's own top.
    const std::string& DiscFolder() const { return discFolder_; }
    void SetDiscFolder(std::string folder) { discFolder_ = std::move(folder); }

private:
    void Add(const std::vector<std::string>& parts, ImageNode node);

    std::unordered_map<std::string, ImageNode> nodes_;
    std::string discFolder_;
    std::string format_;
    std::string volumeLabel_;
};

// "zip" or "iso" when the file's first bytes are those of a ZIP archive or
// an ISO 9660 image (ImageFormatOf); empty for any other file.
std::string ImageSignature(const std::filesystem::path& file);
// True when they are either (LooksLikeDiscImage).
bool HasImageSignature(const std::filesystem::path& file);

// The first `count` parts, '/' between them.
std::string JoinImagePath(const std::vector<std::string>& parts, std::size_t count);

}  // namespace disc
