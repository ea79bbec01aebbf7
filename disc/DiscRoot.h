#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "disc/DiscFiles.h"

namespace disc {

// Why a root cannot be used as a disc, for each caller to say in its own words.
enum class DiscProblem {
    None,
    Missing,          // nothing at that path
    CannotList,       // a folder that cannot be listed (`why`: the system's reason)
    NotAnImage,       // neither a folder nor an ISO 9660 image or ZIP archive (told by content)
    UnreadableImage,  // an image whose directory cannot be read (`why`: the reader's reason)
    NoDisc,           // a folder or image without the disc's Coll folder
};

// How much DiscRoot::Open asks of a root: a folder or a readable image (what
// the window opens), or a disc there as well (what the checker checks).
enum class DiscNeeds { FolderOrImage, Disc };

struct DiscOpening;

// Maps the paths the shell builds onto the host's file system.
//
// A rooted path ("\coll\data.txt") resolves against the catalogue root, a
// relative one against the current directory. Both '\' and '/' separate
// components. Each component is taken exactly if such an entry exists, else
// an entry whose name matches without regard to letter case (Latin and
// Cyrillic; FolderNames holds the rule); a component that matches nothing is
// kept as written. Names are Windows-1251 bytes and are converted to the
// host's (UTF-8) file names. ".." never climbs above the root it resolves
// against.
//
// Every file is reached through `Files()`: a disc in a folder, whose folders
// are each listed once (disc/DiscFolder.h), or a disc image standing for
// the root (disc/DiscImage.h), whose files then have host paths below
// the image's own. Copies of a DiscRoot share its files, and so what they
// listed.
class DiscRoot {
public:
    // A disc at `root` reached through `files`: a folder's (OpenDiscFolder)
    // or an image's (OpenDiscImage); Open decides between them.
    DiscRoot(std::filesystem::path root, std::filesystem::path currentDir, std::shared_ptr<const DiscFiles> files);

    // The one decision between a folder and a disc image at `root`, and
    // where on it the disc's top is: an image's top, or its one folder that
    // holds the disc (FolderHoldingTheDisc, DiscFiles::DiscFolder).
    static DiscOpening Open(const std::filesystem::path& root, const std::filesystem::path& currentDir,
                            DiscNeeds needs = DiscNeeds::FolderOrImage);

    const std::filesystem::path& Root() const { return root_; }

    // The host path for a disc path; never fails, the result may not exist.
    std::filesystem::path HostPath(const std::string& discPath) const;

    // True when the path names an existing entry that is not a directory.
    bool FileExists(const std::string& discPath) const;

    // True when the path names an entry that is not a directory, whether or
    // not it can be opened: a link to nothing counts. What is read from such
    // an entry reports that it cannot be opened, not that it is missing.
    bool EntryExists(const std::string& discPath) const;

    // The file or folder a disc path names: its host path and its bytes in
    // one (DiscFile).
    DiscFile File(const std::string& discPath) const { return FileAt(HostPath(discPath)); }
    // The same for a host path already found: one HostPath gave, or one
    // below Root() as the disc's URLs name it.
    DiscFile FileAt(std::filesystem::path host) const { return DiscFile(files_, std::move(host)); }

    // The host path of a disc path for programs outside the shell: on an
    // image, a private copy of the file or folder (DiscFiles::HostCopy).
    // Nothing when no copy can be made.
    std::optional<std::filesystem::path> HostCopy(const std::string& discPath) const;

    const DiscFiles& Files() const { return *files_; }
    const std::shared_ptr<const DiscFiles>& SharedFiles() const { return files_; }
    // True when the root is a disc image rather than a folder.
    bool IsImage() const { return files_->IsImage(); }

private:
    struct Step;
    Step Resolve(const std::string& discPath) const;
    DiscFiles::Kind KindAt(const Step& step) const;
    bool ExistsAt(const Step& step) const;

    std::filesystem::path root_;
    std::filesystem::path currentDir_;
    std::shared_ptr<const DiscFiles> files_;
};

struct DiscOpening {
    std::optional<DiscRoot> disc;  // set when problem is None
    DiscProblem problem = DiscProblem::None;
    std::string why;
};

}  // namespace disc
