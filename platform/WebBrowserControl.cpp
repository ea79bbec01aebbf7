#include "platform/WebBrowserControl.h"

#include <exception>

#include <QApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <QTimer>

#include "browsing/DiscUrls.h"
#include "base/ShellError.h"
#include "platform/Application.h"
#include "platform/FileWarming.h"
#include "platform/webengine/WebEngineModule.h"

namespace platform {

namespace {
// Pages on the disc that declare no character set are Russian Windows text.
const QString kDefaultTextEncoding = QStringLiteral("windows-1251");

struct WebEngineModule {
    webengine::RegisterDiscSchemeFunction registerDiscScheme = nullptr;
    webengine::StartWebEngineFunction start = nullptr;
    webengine::CreateWebViewFunction create = nullptr;
    webengine::LoadWebViewFunction load = nullptr;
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
        throw base::ShellError("Cannot load the web browser: " + error.toStdString());
    module.registerDiscScheme =
        reinterpret_cast<webengine::RegisterDiscSchemeFunction>(library.resolve(webengine::kRegisterDiscSchemeSymbol));
    module.start =
        reinterpret_cast<webengine::StartWebEngineFunction>(library.resolve(webengine::kStartWebEngineSymbol));
    module.create =
        reinterpret_cast<webengine::CreateWebViewFunction>(library.resolve(webengine::kCreateWebViewSymbol));
    module.load = reinterpret_cast<webengine::LoadWebViewFunction>(library.resolve(webengine::kLoadWebViewSymbol));
    if (!module.registerDiscScheme || !module.start || !module.create || !module.load) {
        module = {};
        throw base::ShellError("Cannot load the web browser: " + library.errorString().toStdString());
    }
    // The engine must know the disc scheme (browsing/DiscUrls.h) before it
    // starts, which every use of the module comes after; the application
    // may exist by then. A disc image's pages are served under it.
    module.registerDiscScheme(browsing::kDiscScheme);
    return module;
}

}  // namespace

WebBrowserControl::WebBrowserControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

WebBrowserControl::~WebBrowserControl()
{
    stopWarming_ = true;
    warming_.WaitForWork();
    EndStarting();
}

void WebBrowserControl::SetLinkHandler(std::function<bool(const QUrl&)> handler)
{
    linkHandler_ = std::move(handler);
}

void WebBrowserControl::SetDiscReader(DiscReader reader)
{
    discReader_ = std::move(reader);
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

void WebBrowserControl::StartEngineEarly()
{
    if (engine_ == Engine::NotStarted && !view_)
        BeginEngineStart();
}

void WebBrowserControl::CreateViewWhenSized()
{
    if (view_ || starting_ || width() <= 0 || height() <= 0)
        return;
    starting_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // An early start still running makes the view when it has started.
    if (engine_ == Engine::NotStarted)
        BeginEngineStart();
    else if (engine_ == Engine::Started)
        StartStep(&WebBrowserControl::CreateView);
}

void WebBrowserControl::BeginEngineStart()
{
    engine_ = Engine::Starting;
    emit EngineStartBegun();
    WarmEngineFiles();
}

// On a cold start much of the engine's start-up is waiting for the disk, in
// page faults of the GUI thread. Reading its files first on a thread of their
// own moves that wait out of the frozen steps: the window keeps painting.
void WebBrowserControl::WarmEngineFiles()
{
    // Only a head start: the engine starts without it as well.
    warming_.Run([this, files = WebEngineFiles()] { WarmFiles(files, stopWarming_); },
                 [this] { StartStep(&WebBrowserControl::LoadModule); },
                 [this](std::exception_ptr error) {
                     LogFailure("reading the web engine's files ahead", error);
                     StartStep(&WebBrowserControl::LoadModule);
                 });
}

// Each step runs in a turn of its own, after what the event loop has queued
// (the window's painting first); one that fails ends the start-up and says
// why, unless no page was asked for yet: the first size then tries again.
// A timer of zero would be a posted event, run in the same turn as the step
// that posted it: the steps would follow one another with no painting between.
void WebBrowserControl::StartStep(void (WebBrowserControl::*step)())
{
    QTimer::singleShot(1, this, [this, step] {
        RunShowingErrors([this, step] {
            try {
                (this->*step)();
            } catch (...) {
                if (engine_ == Engine::Starting)
                    engine_ = Engine::NotStarted;
                if (!starting_)
                    return;
                EndStarting();
                throw;
            }
        });
    });
}

void WebBrowserControl::LoadModule()
{
    LoadWebEngineModule();
    StartStep(&WebBrowserControl::StartEngine);
}

// The longest step: the engine's own start, with its helper process.
void WebBrowserControl::StartEngine()
{
    LoadWebEngineModule().start();
    engine_ = Engine::Started;
    if (starting_)
        StartStep(&WebBrowserControl::CreateView);
}

void WebBrowserControl::CreateView()
{
    // The engine's first view can make Qt create the window anew for OpenGL,
    // and the new window is not active: without asking for the activation
    // back, the keyboard would be lost with the first page.
    QWidget* top = window();
    const bool active = top->isActiveWindow();
    QWidget* focused = top->focusWidget();
    webengine::WebViewHooks hooks;
    hooks.linkFollowed = [this](const QUrl& url) { return !linkHandler_ || linkHandler_(url); };
    hooks.loadFinished = [this](bool) { EndStarting(); };
    hooks.readDiscFile = discReader_;
    const WebEngineModule& module = LoadWebEngineModule();
    view_ = module.create(this, kDefaultTextEncoding, hooks);
    view_->setGeometry(rect());
    setFocusProxy(view_);
    if (!address_.isEmpty())
        module.load(view_, address_);
    else
        EndStarting();
    view_->show();
    if (active && !top->isActiveWindow()) {
        top->activateWindow();
        if (focused && focused->isVisible())
            focused->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void WebBrowserControl::EndStarting()
{
    if (!starting_)
        return;
    starting_ = false;
    QApplication::restoreOverrideCursor();
}

}  // namespace platform
