#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shelf/ShelfDisc.h"

// One disc of a shelf read whole: the image's own SHA-256, then the disc
// opened, walked and checked as --catalogue checks it (every screenshot
// decoded, every installer read once with its SHA-256).
namespace shelf {

// What the entry at `path` is: a folder (whether or not it holds a disc), an
// image told by its content, or None.
DiscKind KindOf(const std::filesystem::path& path);

// The entry's fingerprint (ShelfDisc.h), from the file system alone: one
// stat of an image, one of every entry below a folder (links not followed
// into folders). Nothing, with `error`, when it cannot be taken.
std::optional<Fingerprint> FingerprintOf(const std::filesystem::path& path, DiscKind kind, std::string& error);

// SHA-256 of a file's bytes read once from its start to its end, as
// lowercase hex; empty, with `error`, when it cannot be read.
std::string FileSha256(const std::filesystem::path& file, std::string& error);

// The disc at `path`, of the kind told, read whole. A disc that cannot be
// read comes back with its `error` and what was known before reading it;
// nothing here throws for what is on the disc.
ShelfDisc ReadDisc(const std::filesystem::path& path, DiscKind kind, const Fingerprint& fingerprint);

}  // namespace shelf
