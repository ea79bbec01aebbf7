#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace checking {
struct Manifest;
}

// What the manifest's two formats share, each written and read in a file
// of its own (ManifestDat.cpp, ManifestSha256Sum.cpp).
namespace checking::manifest_formats {

// A digest as the manifest keeps it: lowercase hex of `digits` digits, any
// letter case read; empty when not given, nothing when it is not one.
std::optional<std::string> DigestHex(std::string_view text, std::size_t digits);

// A manifest in each format (ReadManifest tells which).
std::optional<Manifest> ReadDat(std::string_view text, std::string& error);
std::optional<Manifest> ReadSha256Sum(std::string_view text, std::string& error);

}  // namespace checking::manifest_formats
