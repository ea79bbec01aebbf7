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

    // A regular file's bytes [offset, offset + length) (DiscFiles::StreamRange):
    // an ISO file's, and a part of a stored ZIP entry's, read where they are
    // in the image; a file in the cache sliced; any other entry inflated
    // through the archive reader from its start up to the range's end (the
    // bytes before the range inflated and dropped), and the reader left
    // there for the entries after it. A range that reaches the entry's end
    // checks that the entry ends there (and its CRC, which the reader checks
    // at the end). `sink` is called with the reader held.
    RangeOutcome StreamRange(const ImageNode& node, uint64_t offset, uint64_t length, const ByteSink& sink) const;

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
    enum class Run { Plain, Packed, Unreadable };
    Run RunKind(const ImageNode& node) const;
    bool ReadInPlace(int64_t start, uint64_t length, const ByteSink& sink) const;
    RangeOutcome InflateRange(const ImageNode& node, uint64_t offset, uint64_t end, uint64_t asked,
                              const ByteSink& sink) const;
    bool SeekTo(std::size_t order) const;
    bool Cached(std::size_t order, std::vector<uint8_t>& bytes) const;
    bool CachedRange(std::size_t order, uint64_t offset, uint64_t end, std::vector<uint8_t>& slice,
                     uint64_t& size) const;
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
