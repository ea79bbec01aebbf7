#pragma once

#include <functional>
#include <string>

#include <QByteArray>
#include <QUrl>

namespace browsing {
class BackgroundWork;
}
namespace disc {
class DiscRoot;
}

// The pages the browser shows, from the disc.

// The URL the browser loads for an address of the browsing logic: a rooted
// disc path ("\articles\art-00.html", any letter case) becomes a file URL
// under the disc's root; an absolute URL stays as it is. On a disc image it
// becomes a disc URL (browsing/DiscUrls.h), served from the image itself.
QUrl PageUrl(const disc::DiscRoot& disc, const std::string& address);

// A disc URL's file read from `disc` (an image): its bytes and MIME type;
// false when the URL names no readable file below the root or one too big.
bool ReadDiscPage(const disc::DiscRoot& disc, const QUrl& url, QByteArray& bytes, QByteArray& mimeType);

// The browser's request for a disc URL answered without holding the window:
// the file read through `work`, then `answer` given on the window's thread
// (not found when it cannot be read).
void AnswerDiscPage(const disc::DiscRoot& disc, browsing::BackgroundWork& work, const QUrl& url,
                    std::function<void(bool found, const QByteArray& bytes, const QByteArray& mimeType)> answer);
