#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "disc/ImageArchive.h"
#include "disc/ImageIndex.h"
#include "disc/RegularFile.h"

namespace disc {

// A disc image's files read (disc/DiscImage.h): an ISO file's run
// straight from the image, anything else inflated through the archive
// reader, which moves forward from one entry to the next and is opened
// again only for an entry behind it. Small files stay in a cache. Safe to
// call from several threads at once.
class ImageReader {
public:
    explicit ImageReader(const ImageFile& image) : image_(image) {}

    // A regular file's bytes, whole, refused beyond `maxBytes` (DiscFiles::Read).
    ReadOutcome Read(const ImageNode& node, uint64_t maxBytes, std::vector<uint8_t>& bytes) const;

    enum class Streamed { Whole, Failed, OverLimit };

    // Inflates the node's entry through the archive reader block by block
    // into `sink`, counting the bytes in `streamed`. The claimed size may
    // lie: what is inflated counts against `limit`. Anything but the whole
    // entry leaves the reader to be opened again.
    Streamed Stream(const ImageNode& node, uint64_t limit, uint64_t& streamed,
                    const std::function<bool(const uint8_t*, std::size_t)>& sink) const;

    // `length` bytes from `at` within an ISO file's run, read straight from
    // the image; false when the image ends before them (a cut image) or the
    // run turns out compressed.
    bool ReadRun(const ImageNode& node, uint64_t at, uint64_t length, std::vector<uint8_t>& bytes) const;

private:
    bool SeekTo(std::size_t order) const;
    bool Cached(std::size_t order, std::vector<uint8_t>& bytes) const;
    void Keep(std::size_t order, const std::vector<uint8_t>& bytes) const;
    void Forget() const;

    const ImageFile& image_;

    mutable std::mutex readerMutex_;
    mutable Archive reader_;
    mutable std::size_t next_ = 0;  // the order of the header the reader gives next

    static constexpr std::size_t kCachedFileBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kCacheBytes = 32 * 1024 * 1024;
    mutable std::mutex cacheMutex_;
    mutable std::unordered_map<std::size_t, std::vector<uint8_t>> cache_;
    mutable std::deque<std::size_t> cachedOrder_;
    mutable std::size_t cachedBytes_ = 0;
};

}  // namespace disc
