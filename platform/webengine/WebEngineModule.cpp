#include "platform/webengine/WebEngineModule.h"

#include <memory>

#include <QBuffer>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace platform::webengine {

namespace {

// The page a new window would show. It is never shown: its first address
// is treated as a link of the page that asked for it, then it goes.
class NewWindowPage : public QWebEnginePage {
public:
    NewWindowPage(QWebEnginePage* opener, std::shared_ptr<const WebViewHooks> hooks)
        : QWebEnginePage(opener->profile(), opener), opener_(opener), hooks_(std::move(hooks))
    {
        // Some new windows start without a navigation of their own to ask
        // about; their address still arrives.
        connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { Follow(url); });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame)
            Follow(url);
        return false;
    }

private:
    void Follow(const QUrl& url)
    {
        if (followed_ || url.isEmpty() || url == QUrl(QStringLiteral("about:blank")))
            return;
        followed_ = true;
        if (!hooks_->linkFollowed || hooks_->linkFollowed(url))
            opener_->load(url);
        deleteLater();
    }

    QWebEnginePage* opener_;
    std::shared_ptr<const WebViewHooks> hooks_;
    bool followed_ = false;
};

// An article's page: links it follows are first offered to the program.
class ArticlePage : public QWebEnginePage {
public:
    ArticlePage(QObject* parent, std::shared_ptr<const WebViewHooks> hooks)
        : QWebEnginePage(parent), hooks_(std::move(hooks))
    {
        connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (hooks_->loadFinished)
                hooks_->loadFinished(ok);
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Frames inside the page are its own content; loads the program
        // asked for, history and reloads only go where the view has been.
        if (!isMainFrame || type == NavigationTypeTyped || type == NavigationTypeBackForward ||
            type == NavigationTypeReload)
            return true;
        return !hooks_->linkFollowed || hooks_->linkFollowed(url);
    }

    QWebEnginePage* createWindow(WebWindowType) override { return new NewWindowPage(this, hooks_); }

private:
    std::shared_ptr<const WebViewHooks> hooks_;
};

// Answers the disc scheme's requests from the program's reader.
class DiscSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    DiscSchemeHandler(QObject* parent, std::shared_ptr<const WebViewHooks> hooks)
        : QWebEngineUrlSchemeHandler(parent), hooks_(std::move(hooks))
    {
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestMethod() != QByteArrayLiteral("GET")) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // Answered once read; the engine may drop the request before then
        // (the page left or closed), and the job with it.
        hooks_->readDiscFile(job->requestUrl(), [pending = QPointer<QWebEngineUrlRequestJob>(job)](
                                                    bool found, const QByteArray& bytes, const QByteArray& mimeType) {
            if (!pending)
                return;
            if (!found) {
                pending->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            // The job owns the buffer and reads it after this returns.
            auto* buffer = new QBuffer(pending.data());
            buffer->setData(bytes);
            buffer->open(QIODevice::ReadOnly);
            pending->reply(mimeType, buffer);
        });
    }

private:
    std::shared_ptr<const WebViewHooks> hooks_;
};

// The disc scheme's name, as registered.
QByteArray& DiscScheme()
{
    static QByteArray scheme;
    return scheme;
}

class ArticleView : public QWebEngineView {
public:
    ArticleView(QWidget* parent, const WebViewHooks& hooks) : QWebEngineView(parent)
    {
        auto shared = std::make_shared<const WebViewHooks>(hooks);
        setPage(new ArticlePage(this, shared));
        // The profile is shared by every view: the newest view's disc answers.
        const QByteArray& scheme = DiscScheme();
        if (hooks.readDiscFile && !scheme.isEmpty()) {
            QWebEngineProfile* profile = page()->profile();
            if (const QWebEngineUrlSchemeHandler* old = profile->urlSchemeHandler(scheme))
                profile->removeUrlSchemeHandler(const_cast<QWebEngineUrlSchemeHandler*>(old));
            // Removed from the profile when the view and with it the handler go.
            profile->installUrlSchemeHandler(scheme, new DiscSchemeHandler(this, shared));
        }
    }

protected:
    // Only what a reader needs: nothing to save, inspect or open elsewhere.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (QWebEnginePage::WebAction action :
             {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload, QWebEnginePage::Copy})
            menu->addAction(pageAction(action));
        menu->popup(event->globalPos());
    }
};

}  // namespace

extern "C" {

Q_DECL_EXPORT void discshell_register_disc_scheme(const char* name)
{
    if (!DiscScheme().isEmpty())
        return;
    DiscScheme() = name;
    QWebEngineUrlScheme scheme(DiscScheme());
    // A path and no host: relative links resolve as in a folder. Local, so
    // that no site on the network can reach into the disc; secure, so that
    // its pages may load pictures and frames of the same scheme.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

Q_DECL_EXPORT void discshell_start_web_engine()
{
    // The default profile's first use starts the engine.
    QWebEngineProfile::defaultProfile()->settings();
}

Q_DECL_EXPORT QWidget* discshell_create_web_view(QWidget* parent, const QString& defaultEncoding,
                                                 const WebViewHooks& hooks)
{
    auto* view = new ArticleView(parent, hooks);
    view->settings()->setDefaultTextEncoding(defaultEncoding);
    return view;
}

Q_DECL_EXPORT void discshell_load_web_view(QWidget* view, const QUrl& url)
{
    static_cast<QWebEngineView*>(view)->load(url);
}
}

}  // namespace platform::webengine
