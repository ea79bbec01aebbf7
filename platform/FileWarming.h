#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Reads the given files through once so that their pages are in the
// system's file cache, for a caller (on another thread) that is about to map
// them: the waiting for the disk then happens here rather than in the page
// faults of whoever maps them. Files wholly in the cache already, and files
// that are missing, unreadable or not regular, are passed over. Stops
// between reads once `stop` is set. Returns the bytes read.
std::uint64_t WarmFiles(const std::vector<std::string>& paths, const std::atomic<bool>& stop);

// The web engine's biggest files: its libraries (the core alone is over a
// hundred megabytes), its helper program and its resources.
std::vector<std::string> WebEngineFiles();

}  // namespace platform
