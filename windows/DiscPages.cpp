#include "windows/DiscPages.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "browsing/BackgroundWork.h"
#include "browsing/DiscUrls.h"
#include "platform/ThreadPoolWork.h"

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

void AnswerDiscPage(const disc::DiscRoot& disc, browsing::BackgroundWork& work, const QUrl& url,
                    std::function<void(bool found, const QByteArray& bytes, const QByteArray& mimeType)> answer)
{
    struct Page {
        bool found = false;
        QByteArray bytes;
        QByteArray mimeType;
    };
    auto page = std::make_shared<Page>();
    work.Run([&disc, url, page] { page->found = ReadDiscPage(disc, url, page->bytes, page->mimeType); },
             [answer, page] { answer(page->found, page->bytes, page->mimeType); },
             [answer](std::exception_ptr error) {
                 // Only memory runs out here; the page then shows the engine's own error.
                 platform::LogFailure("reading a page of the disc", error);
                 answer(false, {}, {});
             });
}
