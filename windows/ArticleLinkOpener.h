#pragma once

#include <functional>

#include <QUrl>

namespace disc {
class DiscRoot;
}
namespace browsing {
class ShellOpener;
}

// What the article browser does with a link its page follows (see
// browsing/ArticleLinks.h): true when a page on `disc` may load in it;
// anything else goes to `shell` (another site as the header's web link
// goes, a file on the disc as Install opens an installer, a folder as an old
// program's folder) or nowhere, and the page stays. On a disc image its
// pages' links are disc URLs, and what opens outside is a private copy
// (DiscRoot::HostCopy). Both must outlive it.
std::function<bool(const QUrl&)> ArticleLinkOpener(const disc::DiscRoot& disc, browsing::ShellOpener& shell);
