#include "windows/DiscPages.h"

#include <optional>

#include "browsing/DiscUrls.h"

QUrl PageUrl(const disc::DiscRoot& disc, const std::string& address)
{
    const browsing::PageLocation page = browsing::LocatePage(disc, address);
    switch (page.kind) {
    case browsing::PageLocation::Kind::Web: return QUrl(QString::fromStdString(page.text));
    case browsing::PageLocation::Kind::HostFile: return QUrl::fromLocalFile(QString::fromStdString(page.text));
    case browsing::PageLocation::Kind::DiscUrl: break;
    }
    QUrl url;
    url.setScheme(QString::fromLatin1(browsing::kDiscScheme));
    url.setPath(QString::fromStdString(page.text));
    return url;
}

bool ReadDiscPage(const disc::DiscRoot& disc, const QUrl& url, QByteArray& bytes, QByteArray& mimeType)
{
    if (url.scheme() != QLatin1String(browsing::kDiscScheme))
        return false;
    const std::optional<browsing::DiscPage> page =
        browsing::ServeDiscPage(disc, url.path(QUrl::FullyDecoded).toStdString());
    if (!page)
        return false;
    bytes = QByteArray(reinterpret_cast<const char*>(page->bytes.data()), static_cast<qsizetype>(page->bytes.size()));
    mimeType = QByteArray::fromStdString(page->mimeType);
    return true;
}
