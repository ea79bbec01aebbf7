#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace disc {
class DiscRoot;
}

namespace browsing {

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

// Where the view finds a page the program shows by its address: a disc path
// ("\\articles\\a.html") or a site's address.
struct PageLocation {
    enum class Kind {
        Web,       // text: the address as given
        HostFile,  // text: the file's host path (a disc that is a folder)
        DiscUrl,   // text: the path of a disc URL, "/articles/a.html" (a disc image)
    };
    Kind kind;
    std::string text;
};
PageLocation LocatePage(const disc::DiscRoot& disc, const std::string& address);

// The file a disc URL names, as the web view is served it.
struct DiscPage {
    std::vector<uint8_t> bytes;
    std::string mimeType;
};
// Nothing for a path that names no file of the disc (a folder, a climb above
// the root, a missing or unreadable file).
std::optional<DiscPage> ServeDiscPage(const disc::DiscRoot& disc, const std::string& decodedUrlPath);

}  // namespace browsing
