#include "platform/WebBrowserControl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include "catalogue/ShellError.h"
#include "platform/webengine/WebEngineModule.h"

namespace platform {

namespace {
// Pages on the disc that declare no character set are Russian Windows text.
const QString kDefaultTextEncoding = QStringLiteral("windows-1251");

struct WebEngineModule {
    CreateWebViewFunction create = nullptr;
    LoadWebViewFunction load = nullptr;
};

// Loads the module once: from DISCSHELL_WEBENGINE_MODULE when set (the tests
// run from other folders), else beside the program (the build tree), else from
// the private library folder of an installed program, found from the
// program's own folder so that the installation can be moved.
const WebEngineModule& LoadWebEngineModule()
{
    static WebEngineModule module;
    if (module.create)
        return module;
    QStringList candidates;
    const QString chosen = qEnvironmentVariable("DISCSHELL_WEBENGINE_MODULE");
    if (!chosen.isEmpty()) {
        candidates << chosen;
    } else {
        const QString programDir = QCoreApplication::applicationDirPath();
        candidates << programDir + QStringLiteral("/" WEBENGINE_MODULE_NAME)
                   << programDir + QStringLiteral("/" WEBENGINE_MODULE_INSTALL_DIR "/" WEBENGINE_MODULE_NAME);
    }
    QLibrary library;
    QString error;
    for (const QString& candidate : candidates) {
        library.setFileName(candidate);
        if (library.load())
            break;
        // A module that is there but does not load says more than one that is missing.
        if (error.isEmpty() || QFileInfo::exists(candidate))
            error = library.errorString();
    }
    if (!library.isLoaded())
        throw ShellError("Cannot load the web browser: " + error.toStdString());
    module.create = reinterpret_cast<CreateWebViewFunction>(library.resolve(kCreateWebViewSymbol));
    module.load = reinterpret_cast<LoadWebViewFunction>(library.resolve(kLoadWebViewSymbol));
    if (!module.create || !module.load) {
        module = {};
        throw ShellError("Cannot load the web browser: " + library.errorString().toStdString());
    }
    return module;
}

}  // namespace

WebBrowserControl::WebBrowserControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void WebBrowserControl::SetLeft(int left)
{
    move(left, y());
    CreateViewWhenSized();
}

void WebBrowserControl::SetTop(int top)
{
    move(x(), top);
    CreateViewWhenSized();
}

void WebBrowserControl::SetWidth(int width)
{
    resize(width, height());
    CreateViewWhenSized();
}

void WebBrowserControl::SetHeight(int height)
{
    resize(width(), height);
    CreateViewWhenSized();
}

void WebBrowserControl::Navigate(const QUrl& url)
{
    address_ = url;
    if (view_)
        LoadWebEngineModule().load(view_, address_);
}

void WebBrowserControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view is created by the setters, which run inside a handler that
    // reports a module that fails to load; an event must not throw.
    if (view_)
        view_->setGeometry(rect());
}

void WebBrowserControl::CreateViewWhenSized()
{
    if (view_ || width() <= 0 || height() <= 0)
        return;
    const WebEngineModule& module = LoadWebEngineModule();
    view_ = module.create(this, kDefaultTextEncoding);
    view_->setGeometry(rect());
    setFocusProxy(view_);
    if (!address_.isEmpty())
        module.load(view_, address_);
    view_->show();
}

}  // namespace platform
