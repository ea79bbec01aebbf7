#include "disc/ImageReader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

namespace disc {

namespace {

// A file kept compressed in an ISO image (zisofs) starts with this mark.
constexpr uint8_t kZisofs[] = {0x37, 0xE4, 0x53, 0x96, 0xC9, 0xDB, 0xD6, 0x07};

}  // namespace

ReadOutcome ImageReader::Read(const ImageNode& node, uint64_t maxBytes, std::vector<uint8_t>& bytes) const
{
    // What the directory claims is refused before anything is inflated.
    if (node.sizeKnown && node.size > maxBytes)
        return ReadOutcome::TooBig;

    if (Cached(node.order, bytes))
        return bytes.size() > maxBytes ? ReadOutcome::TooBig : ReadOutcome::Read;
    if (node.offset >= 0 && ReadRun(node, 0, node.size, bytes)) {
        Keep(node.order, bytes);
        return ReadOutcome::Read;
    }

    bytes.clear();
    uint64_t streamed = 0;
    const Streamed outcome = Stream(node, maxBytes, streamed, [&](const uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    });
    if (outcome != Streamed::Whole) {
        bytes.clear();
        return outcome == Streamed::OverLimit ? ReadOutcome::TooBig : ReadOutcome::CannotOpen;
    }
    Keep(node.order, bytes);
    return ReadOutcome::Read;
}

RangeOutcome ImageReader::StreamRange(const ImageNode& node, uint64_t offset, uint64_t length,
                                      const ByteSink& sink) const
{
    if (!node.methodRead)
        return RangeOutcome::CannotOpen;
    const uint64_t asked = RangeEnd(offset, length);
    std::vector<uint8_t> slice;
    uint64_t cachedSize = 0;
    if (CachedRange(node.order, offset, asked, slice, cachedSize)) {
        if (!slice.empty())
            sink(slice.data(), slice.size());
        return asked > cachedSize ? RangeOutcome::Ended : RangeOutcome::Read;
    }
    // Nothing past the size the directory gives is read.
    const uint64_t end = node.sizeKnown ? std::min(asked, node.size) : asked;
    const RangeOutcome given = asked > end ? RangeOutcome::Ended : RangeOutcome::Read;
    if (node.sizeKnown && end <= offset)
        return given;
    if (node.offset >= 0) {
        switch (RunKind(node)) {
        case Run::Plain:
            return ReadInPlace(node.offset + static_cast<int64_t>(offset), end - offset, sink)
                       ? given
                       : RangeOutcome::CannotOpen;
        case Run::Unreadable: return RangeOutcome::CannotOpen;
        case Run::Packed: break;  // through the archive reader, which unpacks it
        }
    }
    // The whole of a stored entry goes through the archive reader, which
    // checks its CRC at the end.
    if (node.storedAt >= 0 && (offset > 0 || end < node.size))
        return ReadInPlace(node.storedAt + static_cast<int64_t>(offset), end - offset, sink) ? given
                                                                                             : RangeOutcome::CannotOpen;
    return InflateRange(node, offset, end, asked, sink);
}

// Whether an ISO file's run holds its bytes as they are: a file kept
// compressed in the image (zisofs) starts with a mark, read before anything
// of the run is given (8 bytes of the file's first sector, one read more
// than the range's own).
ImageReader::Run ImageReader::RunKind(const ImageNode& node) const
{
    if (node.size < sizeof kZisofs)
        return Run::Plain;
    std::vector<uint8_t> mark;
    if (!ReadInPlace(node.offset, sizeof kZisofs,
                     [&mark](const uint8_t* data, std::size_t size) { mark.insert(mark.end(), data, data + size); }))
        return Run::Unreadable;
    return std::equal(kZisofs, kZisofs + sizeof kZisofs, mark.begin()) ? Run::Packed : Run::Plain;
}

// `length` bytes of the image from `start`, read where they are, a piece at
// a time; false when the image ends before them (a cut image) or a read fails.
bool ImageReader::ReadInPlace(int64_t start, uint64_t length, const ByteSink& sink) const
{
    const uint64_t imageBytes = image_.Bytes();
    const uint64_t from = static_cast<uint64_t>(start);
    if (start < 0 || from > imageBytes || length > imageBytes - from)
        return false;
    return ReadInPieces(image_.Descriptor(), from, length, sink);
}

// The entry inflated from its start to `end`, what lies from `offset` given.
RangeOutcome ImageReader::InflateRange(const ImageNode& node, uint64_t offset, uint64_t end, uint64_t asked,
                                       const ByteSink& sink) const
{
    std::lock_guard<std::mutex> lock(readerMutex_);
    Utf8Locale utf8;
    if (!SeekTo(node.order))
        return RangeOutcome::CannotOpen;
    std::array<uint8_t, kImageReadBlock> block{};
    uint64_t at = 0;
    while (at < end) {
        // Never more than the range needs: the reader inflates as much as it is asked for.
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(block.size(), end - at));
        const la_ssize_t got = archive_read_data(reader_.get(), block.data(), want);
        if (got < 0) {
            Forget();
            return RangeOutcome::CannotOpen;
        }
        if (got == 0)
            break;
        const uint64_t next = at + static_cast<uint64_t>(got);
        if (next > offset) {
            const uint64_t from = std::max(at, offset);
            sink(block.data() + (from - at), static_cast<std::size_t>(next - from));
        }
        at = next;
    }
    // An entry that ends short of the size its directory gives was cut short.
    if (at < end)
        return node.sizeKnown ? RangeOutcome::CannotOpen : RangeOutcome::Ended;
    // At the size it gives, the entry ends; one that inflates beyond it is damaged.
    if (node.sizeKnown && end == node.size) {
        uint8_t probe = 0;
        if (archive_read_data(reader_.get(), &probe, 1) != 0) {
            Forget();
            return RangeOutcome::CannotOpen;
        }
    }
    return asked > end ? RangeOutcome::Ended : RangeOutcome::Read;
}

ImageReader::Streamed ImageReader::Stream(const ImageNode& node, uint64_t limit, uint64_t& streamed,
                                          const std::function<bool(const uint8_t*, std::size_t)>& sink) const
{
    if (!node.methodRead)
        return Streamed::Failed;
    std::lock_guard<std::mutex> lock(readerMutex_);
    Utf8Locale utf8;
    Streamed outcome = Streamed::Whole;
    if (SeekTo(node.order)) {
        std::array<uint8_t, kImageReadBlock> block{};
        for (;;) {
            const la_ssize_t got = archive_read_data(reader_.get(), block.data(), block.size());
            if (got == 0)
                break;
            if (got < 0) {
                outcome = Streamed::Failed;
                break;
            }
            streamed += static_cast<uint64_t>(got);
            if (streamed > limit) {
                outcome = Streamed::OverLimit;
                break;
            }
            if (!sink(block.data(), static_cast<std::size_t>(got))) {
                outcome = Streamed::Failed;
                break;
            }
        }
    } else {
        outcome = Streamed::Failed;
    }
    if (outcome != Streamed::Whole)
        Forget();
    return outcome;
}

bool ImageReader::ReadRun(const ImageNode& node, uint64_t at, uint64_t length, std::vector<uint8_t>& bytes) const
{
    const uint64_t imageBytes = image_.Bytes();
    const uint64_t start = static_cast<uint64_t>(node.offset) + at;
    if (start > imageBytes || length > imageBytes - start)
        return false;
    bytes.resize(static_cast<std::size_t>(length));
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t got =
            ::pread(image_.Descriptor(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return at != 0 || bytes.size() < sizeof kZisofs || !std::equal(kZisofs, kZisofs + sizeof kZisofs, bytes.begin());
}

// Leaves the reader just past the header of entry `order`, reopening the
// image only when that entry lies behind it.
bool ImageReader::SeekTo(std::size_t order) const
{
    if (!reader_ || order < next_) {
        Forget();
        std::string error;
        reader_ = OpenArchive(image_, error);
        if (!reader_)
            return false;
    }
    while (next_ <= order) {
        archive_entry* entry = nullptr;
        if (archive_read_next_header(reader_.get(), &entry) < ARCHIVE_WARN) {
            Forget();
            return false;
        }
        ++next_;
    }
    return next_ == order + 1;
}

// Small files (lists, pages, pictures) are read often: their bytes are
// kept, up to a budget, the oldest let go first.
bool ImageReader::Cached(std::size_t order, std::vector<uint8_t>& bytes) const
{
    std::lock_guard<std::mutex> lock(cacheMutex_);
    const auto it = cache_.find(order);
    if (it == cache_.end())
        return false;
    bytes = it->second;
    return true;
}

// The bytes [offset, min(end, size)) of a file in the cache, and its size.
bool ImageReader::CachedRange(std::size_t order, uint64_t offset, uint64_t end, std::vector<uint8_t>& slice,
                              uint64_t& size) const
{
    std::lock_guard<std::mutex> lock(cacheMutex_);
    const auto it = cache_.find(order);
    if (it == cache_.end())
        return false;
    size = it->second.size();
    const uint64_t stop = std::min(end, size);
    if (offset < stop)
        slice.assign(it->second.begin() + static_cast<std::ptrdiff_t>(offset),
                     it->second.begin() + static_cast<std::ptrdiff_t>(stop));
    return true;
}

void ImageReader::Keep(std::size_t order, const std::vector<uint8_t>& bytes) const
{
    if (bytes.size() > kCachedFileBytes)
        return;
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (!cache_.emplace(order, bytes).second)
        return;
    cachedOrder_.push_back(order);
    cachedBytes_ += bytes.size();
    while (cachedBytes_ > kCacheBytes && !cachedOrder_.empty()) {
        const auto oldest = cache_.find(cachedOrder_.front());
        cachedBytes_ -= oldest->second.size();
        cache_.erase(oldest);
        cachedOrder_.pop_front();
    }
}

void ImageReader::Forget() const
{
    reader_.reset();
    next_ = 0;
}

}  // namespace disc
