#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "disc/DiscFiles.h"
#include "disc/ImageLimits.h"

namespace disc {

// A disc kept as one file: an ISO 9660 image (with Joliet or Rock Ridge
// names where present) or a ZIP archive of the disc's files. It is read in
// place and read-only: its directory once, when opened, and a file's bytes
// when asked for.
//
// Names are the image's own, as UTF-8; like a folder's, the ones
// Windows-1251 cannot spell cannot be reached from the disc's lists. An
// entry whose name would climb out of the image ("..") is left out, as is
// anything that is neither a file nor a folder.

// True when the file's first bytes are those of an ISO 9660 image or a ZIP
// archive (whatever its name).
bool LooksLikeDiscImage(const std::filesystem::path& file);
// Which of the two: "iso" or "zip"; empty for any other file. (Once open, an
// image says the format it was read as: DiscFiles::ImageFormat.)
std::string ImageFormatOf(const std::filesystem::path& file);

// The image's files, named below `image` (DiscFiles); paths outside it are
// the host's. An image whose top holds no Coll folder but exactly one folder
// that does (an archive of the disc's folder) has that folder read as its
// top (DiscFiles::DiscFolder, FolderHoldingTheDisc). Nothing, with `error`
// set to why (the reader's reason, which callers put after "the disc image
// cannot be read: "), when the image cannot be read.
// The rest of the program opens a disc through DiscRoot::Open.
std::shared_ptr<const DiscFiles> OpenDiscImage(const std::filesystem::path& image, std::string& error);
inline constexpr std::string_view kUnreadableImage = "the disc image cannot be read: ";

// The folder that holds an image's copies, one per opened image:
// $XDG_CACHE_HOME/discshell (or ~/.cache/discshell).
// Each is named image-<pid>-<random>, after the process that made it (a
// disc in a folder's copies disc-<pid>-<random>: disc/PrivateCopies.h).
std::filesystem::path ImageCopiesFolder();

// Removes the copies folders in `folder` left by processes that ended
// without removing them (killed, or crashed): only folders named as above
// whose process `running` says is gone. Anything else stays: other names,
// files, links. The default asks the kernel (/proc/<pid>).
void RemoveStaleImageCopies(const std::filesystem::path& folder, const std::function<bool(long pid)>& running = {});

}  // namespace disc
