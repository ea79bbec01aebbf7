#include "disc/DiscImage.h"

#include <malloc.h>

#include <optional>
#include <utility>
#include <vector>

#include "disc/DiscFolder.h"
#include "disc/FolderNames.h"
#include "disc/ImageArchive.h"
#include "disc/ImageCopies.h"
#include "disc/ImageIndex.h"
#include "disc/ImageReader.h"
#include "disc/PrivateCopies.h"

namespace disc {

namespace fs = std::filesystem;

namespace {

// The image as a folder: host paths below the image's own name its entries
// (ImageIndex), whose bytes come through ImageReader and whose copies for
// programs outside through ImageCopies; any other path is the host's.
class ImageFiles final : public DiscFiles {
public:
    explicit ImageFiles(fs::path image) : file_(std::move(image)), prefix_(file_.Path().generic_string()) {}

    bool Open(std::string& error)
    {
        if (!file_.Open()) {
            error = "cannot be opened";
            return false;
        }
        if (!index_.Build(file_, error))
            return false;
        // The archive reader's walk through a big directory leaves megabytes
        // freed (3 MiB on a disc of 10,000 files) that the allocator would
        // otherwise keep for as long as the shell runs.
        malloc_trim(0);
        index_.SetDiscFolder(FolderHoldingTheDisc(*this, file_.Path()));
        return true;
    }

    std::string DiscFolder() const override { return index_.DiscFolder(); }
    bool IsImage() const override { return true; }
    std::string ImageFormat() const override { return index_.Format(); }
    std::string VolumeLabel() const override { return index_.VolumeLabel(); }
    bool Replaced() const override { return file_.Replaced(); }

    Kind KindOf(const fs::path& host) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->KindOf(host);
        const ImageNode* node = index_.Find(*inside);
        return node ? node->kind : Kind::Missing;
    }

    bool Exists(const fs::path& host) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->Exists(host);
        return index_.Find(*inside) != nullptr;
    }

    bool List(const fs::path& dir, std::vector<Entry>& entries) const override
    {
        const std::optional<std::string> inside = Inside(dir);
        if (!inside)
            return FolderFiles()->List(dir, entries);
        const ImageNode* node = index_.Find(*inside);
        if (!node || node->kind != Kind::Directory)
            return false;
        for (const std::string& child : node->children) {
            const ImageNode* of = index_.Find(inside->empty() ? child : *inside + "/" + child);
            entries.push_back(Entry{child, of ? of->kind : Kind::Other});
        }
        return true;
    }

    std::optional<uint64_t> SizeOf(const fs::path& host) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->SizeOf(host);
        const ImageNode* node = index_.Find(*inside);
        if (!node || node->kind != Kind::RegularFile || !node->sizeKnown)
            return std::nullopt;
        return node->size;
    }

    // A folder's names, made from the index once it is first asked for.
    std::shared_ptr<const FolderNames> Names(std::string_view dir) const override
    {
        const std::optional<std::string> inside = Inside(fs::path(dir));
        if (!inside)
            return FolderFiles()->Names(dir);
        return names_.Get(*inside, [&]() -> std::shared_ptr<const FolderNames> {
            const ImageNode* node = index_.Find(*inside);
            if (!node || node->kind != Kind::Directory)
                return nullptr;
            std::vector<FolderNames::Listed> entries;
            entries.reserve(node->children.size());
            for (const std::string& child : node->children) {
                const ImageNode* of = index_.Find(inside->empty() ? child : *inside + "/" + child);
                entries.push_back(FolderNames::Listed{child, of ? of->kind : Kind::Other});
            }
            return std::make_shared<const FolderNames>(dir, std::move(entries));
        });
    }

    void Forget() const override { names_.Forget(); }

    ReadOutcome Read(const fs::path& host, uint64_t maxBytes, std::vector<uint8_t>& bytes) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->Read(host, maxBytes, bytes);
        const ImageNode* node = index_.Find(*inside);
        if (!node || node->kind != Kind::RegularFile)
            return ReadOutcome::CannotOpen;
        return reader_.Read(*node, maxBytes, bytes);
    }

    RangeOutcome StreamRange(const fs::path& host, uint64_t offset, uint64_t length,
                             const ByteSink& sink) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->StreamRange(host, offset, length, sink);
        const ImageNode* node = index_.Find(*inside);
        if (!node || node->kind != Kind::RegularFile)
            return RangeOutcome::CannotOpen;
        return reader_.StreamRange(*node, offset, length, sink);
    }

    std::optional<std::size_t> ReadPlace(const fs::path& host) const override
    {
        const std::optional<std::string> inside = Inside(host);
        const ImageNode* node = inside ? index_.Find(*inside) : nullptr;
        if (!node || node->kind != Kind::RegularFile)
            return std::nullopt;
        return node->order;
    }

    std::optional<fs::path> HostCopy(const fs::path& host) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->HostCopy(host);
        return copies_.Of(*inside);
    }

    std::optional<fs::path> PrivateCopy(const fs::path& host) const override
    {
        const std::optional<std::string> inside = Inside(host);
        if (!inside)
            return FolderFiles()->PrivateCopy(host);
        return copies_.Of(*inside);
    }

private:
    // The path below the image, '/'-separated; nothing for a host path
    // outside it.
    std::optional<std::string> Inside(const fs::path& host) const
    {
        const std::string text = host.generic_string();
        if (text.compare(0, prefix_.size(), prefix_) != 0)
            return std::nullopt;
        if (text.size() > prefix_.size() && text[prefix_.size()] != '/')
            return std::nullopt;
        std::vector<std::string> parts;
        std::size_t start = prefix_.size();
        while (start < text.size()) {
            ++start;  // the '/'
            std::size_t end = text.find('/', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string part = text.substr(start, end - start);
            if (part == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end;
        }
        return JoinImagePath(parts, parts.size());
    }

    ImageFile file_;
    const std::string prefix_;
    ImageIndex index_;
    ImageReader reader_{file_};
    ImageCopies copies_{index_, reader_};
    FolderNamesCache names_;
};

}  // namespace

bool LooksLikeDiscImage(const fs::path& file)
{
    return HasImageSignature(file);
}

std::string ImageFormatOf(const fs::path& file)
{
    return ImageSignature(file);
}

fs::path ImageCopiesFolder()
{
    return PrivateCopies::Folder();
}

void RemoveStaleImageCopies(const fs::path& folder, const std::function<bool(long pid)>& running)
{
    PrivateCopies::RemoveStale(folder, running);
}

std::shared_ptr<const DiscFiles> OpenDiscImage(const fs::path& image, std::string& error)
{
    // Copies of earlier runs that were killed take room in the user's cache.
    RemoveStaleImageCopies(ImageCopiesFolder());
    auto files = std::make_shared<ImageFiles>(image);
    std::string why;
    if (!files->Open(why)) {
        error = why;
        return nullptr;
    }
    return files;
}

}  // namespace disc
