#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "disc/DiscFiles.h"
#include "disc/FolderNames.h"

namespace disc {

// A disc in a folder of the host, read the way a disc image is: each of its
// folders listed once, when first reached, into the names the disc's paths
// are matched against (FolderNames), kept while the disc's files live and
// shared by every reader of them.

// What a disc in a folder asks of the host, one system call for each
// question (tests count them).
class FolderHost {
public:
    virtual ~FolderHost() = default;
    // A folder's entries in one pass over its directory, each with its kind
    // where the directory's entry tells it; false when it cannot be listed.
    virtual bool List(const std::filesystem::path& dir, std::vector<FolderNames::Listed>& entries) const;
    // What the path names, links followed.
    virtual DiscFiles::Kind KindOf(const std::filesystem::path& path) const;
    // True when an entry of that name exists, even a link to nothing.
    virtual bool Exists(const std::filesystem::path& path) const;
};

// The host's file system, every question asked of it anew: for folders
// that are no disc the shell reads (finding a disc, a picture of its own).
std::shared_ptr<const DiscFiles> FolderFiles();

// The disc in the folder `root`: the host's files, each folder at or below
// `root` listed once (FolderNamesCache), where whether an entry exists and
// its kind come from the listing; only a kind the listing cannot tell (a
// link's target) is asked for, once. A file's bytes are read when asked for:
// a file the listing holds that cannot be read, or a folder it holds that is
// gone when it is first listed, drops everything listed (the disc may have
// gone from under the shell), so that the next question lists afresh and the
// disc back in its place reads again. A folder that is there but cannot be
// listed, and any path outside `root`, are asked of the host each time.
// DiscFiles::Forget drops what was listed. Without `host`, the host's own
// calls.
std::shared_ptr<const DiscFiles> OpenDiscFolder(const std::filesystem::path& root,
                                                std::shared_ptr<const FolderHost> host = nullptr);

}  // namespace disc
