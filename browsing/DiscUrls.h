#pragma once

#include <optional>
#include <string>

// The articles of a disc image are served to the web engine from the image
// itself, under a URL scheme of the program's own: "disc:/articles/a.html"
// is the file articles/a.html below the disc's root, so that relative links
// and pictures resolve as they do on a folder.
inline constexpr const char* kDiscScheme = "disc";

// Pages and pictures are read whole into memory: nothing on a disc is larger.
inline constexpr unsigned long long kMaxDiscPageBytes = 160ull * 1024 * 1024;

// The path below the disc's root that a disc URL's decoded `urlPath` names,
// without a leading slash ("" for the root itself); a trailing slash is
// kept. Nothing when the path is not absolute or would climb above the root.
std::optional<std::string> DiscUrlRelativePath(const std::string& urlPath);

// The MIME type a file is served with, by its extension in any letter case.
// Pages carry no character set: their own declaration decides, else the
// view's default, as for a page read from a folder.
std::string DiscFileMimeType(const std::string& path);
