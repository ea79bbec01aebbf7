#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "disc/RegularFile.h"

namespace disc {

class FolderNames;

// The files a disc view reads: the host's file system for a disc in a
// folder (disc/DiscFolder.h), or a disc image read in place
// (disc/DiscImage.h). Paths are host paths as DiscRoot builds them; an
// image's files are named as if the image were a folder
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
    // A regular file's size, links followed; nothing for a missing file, a
    // folder, and one whose size the image does not say.
    virtual std::optional<uint64_t> SizeOf(const std::filesystem::path& host) const = 0;
    // The entries of the directory at `dir` (a host path's text) as the
    // disc's names are matched against them (FolderNames), kept where the
    // files keep them; nullptr when it cannot be listed.
    virtual std::shared_ptr<const FolderNames> Names(std::string_view dir) const = 0;
    // A regular file's bytes, whole, refused beyond `maxBytes` (ReadRegularFile).
    virtual ReadOutcome Read(const std::filesystem::path& host, uint64_t maxBytes,
                             std::vector<uint8_t>& bytes) const = 0;
    // The bytes [offset, offset + length) of a regular file, given to `sink`
    // in order, without reading the rest of the file where its kind allows:
    // a folder's file and an ISO file are read where the range is, a stored
    // ZIP entry too; a packed ZIP entry is inflated from its start to the
    // range's end and no further. The range stops at the size the folder or
    // the image's directory gives (Ended when it asks for more), and nothing
    // of the file outside it is given. The same files cannot be opened as by
    // Read, and a file that ends before that size within the range cannot
    // either (CannotOpen: what `sink` was given is not the file's). `sink`
    // must not read from the same disc.
    virtual RangeOutcome StreamRange(const std::filesystem::path& host, uint64_t offset, uint64_t length,
                                     const ByteSink& sink) const = 0;
    // The same into `bytes`, emptied unless the outcome is Read or Ended.
    RangeOutcome ReadRange(const std::filesystem::path& host, uint64_t offset, uint64_t length,
                           std::vector<uint8_t>& bytes) const;
    // A host path that programs outside the shell can open for the file or
    // folder: the path itself on the host's file system; for an image, a
    // copy (of a folder with all below it) in a private folder of the user's
    // cache, made once and removed with the image's view. Nothing when no
    // copy can be made.
    virtual std::optional<std::filesystem::path> HostCopy(const std::filesystem::path& host) const = 0;
    // Whether a program outside the shell can write beside the file where
    // it is (a runtime writes its own files next to an installer): a
    // folder's file whose folder CanWriteIn (disc/PrivateCopies.h); never an
    // image's.
    virtual bool WritableBeside(const std::filesystem::path&) const { return false; }
    // A copy of the file in a private folder of the user's cache, beside
    // which a program outside the shell may write: for an image the copy
    // HostCopy gives, for a disc in a folder one made once and removed with
    // the disc's view. Nothing when no copy can be made (a file that can no
    // longer be read), and for the host's files that are no disc.
    virtual std::optional<std::filesystem::path> PrivateCopy(const std::filesystem::path&) const
    {
        return std::nullopt;
    }
    // The folder of an image whose one top folder holds the disc (an archive
    // of the disc's folder), which then stands for the image's top; empty
    // when the disc is the top itself, and for a folder.
    virtual std::string DiscFolder() const { return {}; }

    // Where a file's bytes come in the order an image is read fastest (its
    // archive entries' order), for reading many files in turn: one read
    // behind another can mean reading the archive again from its start.
    // Nothing for the host's files, and for a path the image does not hold.
    virtual std::optional<std::size_t> ReadPlace(const std::filesystem::path&) const { return std::nullopt; }
    // True for a disc image, false for a folder.
    virtual bool IsImage() const { return false; }
    // A disc image's format: "iso" or "zip"; empty for a folder.
    virtual std::string ImageFormat() const { return {}; }
    // An ISO image's volume label, UTF-8: its Joliet volume's where that
    // names one, else its primary volume's, the padding's blanks taken off;
    // empty for a ZIP archive, a folder and a volume that names none.
    virtual std::string VolumeLabel() const { return {}; }
    // True for an image whose path now names another file than the one
    // opened (a new image put in its place): what is read still comes from
    // the image opened. False for a folder, and for an image deleted or
    // unchanged.
    virtual bool Replaced() const { return false; }
    // Before a user's action: what was listed is dropped when the disc's top
    // is no longer the folder listed (a disc mounted again where its empty
    // mount point was listed), for one stat of the top. Nothing for an image.
    virtual void Recheck() const {}
    // Drops what is kept of the disc's folders, so that the next question
    // lists them again.
    virtual void Forget() const {}
};

// One file or folder of a disc, found once (DiscRoot::File): where it is on
// the host, its bytes, and what programs outside the shell open for it.
class DiscFile {
public:
    DiscFile(std::shared_ptr<const DiscFiles> files, std::filesystem::path host)
        : files_(std::move(files)), host_(std::move(host))
    {
    }

    // The host path; it may not exist.
    const std::filesystem::path& Host() const { return host_; }
    DiscFiles::Kind Kind() const { return files_->KindOf(host_); }
    std::optional<uint64_t> Size() const { return files_->SizeOf(host_); }
    // The file's bytes, whole, refused beyond `maxBytes` (DiscFiles::Read).
    ReadOutcome Read(uint64_t maxBytes, std::vector<uint8_t>& bytes) const
    {
        return files_->Read(host_, maxBytes, bytes);
    }
    // Its bytes [offset, offset + length) alone (DiscFiles::ReadRange, StreamRange).
    RangeOutcome ReadRange(uint64_t offset, uint64_t length, std::vector<uint8_t>& bytes) const
    {
        return files_->ReadRange(host_, offset, length, bytes);
    }
    RangeOutcome StreamRange(uint64_t offset, uint64_t length, const ByteSink& sink) const
    {
        return files_->StreamRange(host_, offset, length, sink);
    }
    // For programs outside the shell: on an image, a private copy
    // (DiscFiles::HostCopy); the host path itself on a folder. Nothing when
    // no copy can be made: a file that cannot be read is no file to hand on.
    std::optional<std::filesystem::path> HostCopy() const { return files_->HostCopy(host_); }
    // DiscFiles::WritableBeside and DiscFiles::PrivateCopy.
    bool WritableBeside() const { return files_->WritableBeside(host_); }
    std::optional<std::filesystem::path> PrivateCopy() const { return files_->PrivateCopy(host_); }
    const DiscFiles& Files() const { return *files_; }

private:
    std::shared_ptr<const DiscFiles> files_;
    std::filesystem::path host_;
};

// The order to read the files at `hosts` in, as indexes into it: the order
// the disc gives them fastest (DiscFiles::ReadPlace, an image's entry
// order), then their paths' byte order, which is a folder disc's layout as
// an image of it is written (a drive's head then moves on, never back).
std::vector<std::size_t> ReadOrder(const DiscFiles& files, const std::vector<std::filesystem::path>& hosts);

// Where a disc's top is: a folder that holds the disc's Coll folder
// (kCollFolder, its name in any letter case).
bool HoldsDisc(const DiscFiles& files, const std::filesystem::path& dir);

// An archive made of the disc's folder ("zip -r disc.zip DISC") holds the
// disc one folder down: when `top` holds no Coll folder and exactly one of
// its folders does, that folder's name; else empty.
std::string FolderHoldingTheDisc(const DiscFiles& files, const std::filesystem::path& top);

}  // namespace disc
