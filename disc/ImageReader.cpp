#include "disc/ImageReader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

namespace disc {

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
    // A file kept compressed in the image (zisofs) starts with this mark.
    static const uint8_t kZisofs[] = {0x37, 0xE4, 0x53, 0x96, 0xC9, 0xDB, 0xD6, 0x07};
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
