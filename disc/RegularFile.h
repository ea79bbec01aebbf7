#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

namespace disc {

enum class ReadOutcome { Read, CannotOpen, TooBig };

// Reads a file from the disc whole, read-only. Only regular files are read:
// directories, devices and named pipes (which would never end) cannot be
// opened. A file beyond `maxBytes` is refused, checked before reading and
// again while reading, since it may grow in between.
ReadOutcome ReadRegularFile(const std::filesystem::path& host, uint64_t maxBytes, std::vector<uint8_t>& bytes);

// What a read of a part of a file gave (DiscFiles::StreamRange).
enum class RangeOutcome {
    Read,   // every byte of the range
    Ended,  // the file ends inside the range or before it: its bytes up to its end (none from a range that starts
            // at or past the end)
    // Not a regular file that can be read, or one that ends before the size it gives (cut short, or a failing
    // medium): what was given is not the file's.
    CannotOpen,
};

// Where a ranged read gives its bytes: in order, in pieces, on the reading
// thread.
using ByteSink = std::function<void(const uint8_t* data, std::size_t size)>;

// Where a range [offset, offset + length) ends, at most at the largest offset.
inline uint64_t RangeEnd(uint64_t offset, uint64_t length)
{
    return length > std::numeric_limits<uint64_t>::max() - offset ? std::numeric_limits<uint64_t>::max()
                                                                  : offset + length;
}

// `length` bytes of the open file `fd` from `from`, read where they are
// (pread), a piece at a time, into `sink`; false when the file ends before
// them or a read fails.
bool ReadInPieces(int fd, uint64_t from, uint64_t length, const ByteSink& sink);

// The bytes [offset, offset + length) of a file of the disc, read-only, and
// no others: read where they are (pread), a piece at a time. Only regular
// files are read, as by ReadRegularFile; the file's size is the one it gives
// when opened: the range stops there (Ended when it asks for more), and a
// file that ends before that size within the range cannot be opened.
RangeOutcome ReadRegularRange(const std::filesystem::path& host, uint64_t offset, uint64_t length,
                              const ByteSink& sink);

}  // namespace disc
