#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace disc {

enum class ReadOutcome { Read, CannotOpen, TooBig };

// Reads a file from the disc whole, read-only. Only regular files are read:
// directories, devices and named pipes (which would never end) cannot be
// opened. A file beyond `maxBytes` is refused, checked before reading and
// again while reading, since it may grow in between.
ReadOutcome ReadRegularFile(const std::filesystem::path& host, uint64_t maxBytes, std::vector<uint8_t>& bytes);

}  // namespace disc
