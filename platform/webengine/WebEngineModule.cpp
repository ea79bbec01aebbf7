#include "platform/webengine/WebEngineModule.h"

#include <QWebEngineSettings>
#include <QWebEngineView>

extern "C" {

Q_DECL_EXPORT QWidget* discshell_create_web_view(QWidget* parent, const QString& defaultEncoding)
{
    auto* view = new QWebEngineView(parent);
    view->settings()->setDefaultTextEncoding(defaultEncoding);
    return view;
}

Q_DECL_EXPORT void discshell_load_web_view(QWidget* view, const QUrl& url)
{
    static_cast<QWebEngineView*>(view)->load(url);
}
}
