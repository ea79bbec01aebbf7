#pragma once

#include <string>

namespace browsing {

// What becomes of a link followed in an article (a click, a form, a script,
// or a new window the page asks for).
enum class LinkAction {
    ShowInside,       // a page on the disc: it replaces the one in the panel
    OpenInBrowser,    // another site or any other scheme: the user's browser
    OpenAsInstaller,  // any other file on the disc, opened as Install opens one
    OpenAsFolder,     // a folder on the disc, opened as an old program's folder
    Ignore,           // nothing to open: the page stays as it is
};

// Decides for a link's URL, given as parts: `scheme` as the URL has it (any
// case), `path` the decoded host path of a file URL or the decoded path of a
// disc URL (browsing/DiscUrls.h; unused for other schemes), and `discRoot`
// the host path of the disc's root. A disc URL is decided as the file URL of
// the same file below the root. Pages are the files the
// panel shows by itself: HTML, plain text and pictures, by extension in any
// letter case. Files outside the disc are ignored: a page on the disc has no
// business opening the rest of the computer. So are schemes that only have
// a meaning inside the page (about, data, blob, javascript).
LinkAction ArticleLinkAction(const std::string& discRoot, const std::string& scheme, const std::string& path);

}  // namespace browsing
