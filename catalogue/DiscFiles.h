#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/RegularFile.h"

// The files a disc view reads: the host's file system for a disc in a
// folder, or a disc image read in place. Paths are host paths as DiscRoot
// builds them; an image's files are named as if the image were a folder
// ("/discs/x.iso/Coll/a.sis"). Every method is safe to call from several
// threads at once.
class DiscFiles {
public:
    enum class Kind { Missing, Directory, RegularFile, Other };

    struct Entry {
        std::string name;  // the host's (UTF-8) name
        Kind kind;
    };

    virtual ~DiscFiles() = default;

    // What the path names, links followed.
    virtual Kind KindOf(const std::filesystem::path& host) const = 0;
    // True when an entry of that name exists, even a dangling link.
    virtual bool Exists(const std::filesystem::path& host) const = 0;
    // The entries of a directory; false when it cannot be listed.
    virtual bool List(const std::filesystem::path& dir, std::vector<Entry>& entries) const = 0;
    // A regular file's bytes, whole, refused beyond `maxBytes` (ReadRegularFile).
    virtual ReadOutcome Read(const std::filesystem::path& host, uint64_t maxBytes,
                             std::vector<uint8_t>& bytes) const = 0;
    // A host path that programs outside the shell can open for the file or
    // folder: the path itself on the host's file system; for an image, a
    // copy (of a folder with all below it) in a private folder of the user's
    // cache, made once and removed with the image's view. Nothing when no
    // copy can be made.
    virtual std::optional<std::filesystem::path> HostCopy(const std::filesystem::path& host) const = 0;
    // The folder of an image whose one top folder holds the disc (an archive
    // of the disc's folder), which then stands for the image's top; empty
    // when the disc is the top itself, and for a folder.
    virtual std::string DiscFolder() const { return {}; }
};

// The host's file system.
std::shared_ptr<const DiscFiles> FolderFiles();
