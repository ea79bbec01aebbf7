#pragma once

#include <cstddef>
#include <cstdint>

namespace disc {

// The limits of a disc image's reading (disc/DiscImage.h).

// Upper bounds of what an image's directory may hold; beyond them the image
// is refused rather than read.
constexpr std::size_t kMaxImageEntries = 1'000'000;
// Every entry takes at least this much of an honest image (an ISO folder
// record, a ZIP entry's two headers), so an image may list no more entries
// than its size allows; a damaged ISO whose folders the reader goes round
// again and again is refused at once rather than after a million entries.
constexpr uint64_t kMinImageEntryBytes = 32;
constexpr std::size_t kMaxImagePathBytes = 4096;
// The most one copy out of an image may write: kMaxPrivateCopyBytes
// (disc/PrivateCopies.h).

}  // namespace disc
