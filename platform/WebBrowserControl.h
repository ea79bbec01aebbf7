#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QUrl>
#include <QWidget>

#include "platform/ThreadPoolWork.h"
#include "platform/webengine/WebEngineModule.h"

namespace platform {

// The embedded browser. The web engine is heavy (hundreds of megabytes with
// its helper processes), so this starts as an empty placeholder and loads the
// engine's module and creates its view only once it first gets a non-zero
// size; a navigation made before then is remembered and loaded at that
// moment. Starting takes seconds, so it goes in steps, each its own turn of
// the event loop, and the window keeps painting in between (the engine's
// files are first read on a thread of their own); the busy cursor
// shows from the first size until the first page has loaded or failed.
// The steps up to the engine itself, the longest of them, may also begin
// earlier, at a moment the user chose (StartEngineEarly): the first size
// then continues them, or only makes the view. Navigation never fails at
// once: load errors show in the page. A module that cannot be loaded is
// reported in an error box.
class WebBrowserControl : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowserControl(QWidget* parent = nullptr);
    ~WebBrowserControl() override;

    // Asked about every link the page follows (see WebViewHooks); without
    // it every link loads in the view.
    void SetLinkHandler(std::function<bool(const QUrl&)> handler);

    // Answers the disc scheme's requests (browsing/DiscUrls.h) of views made
    // after it is set: given a URL and the request's answer, it gives the
    // answer on the GUI thread once the file is read, found with its bytes
    // and MIME type, or not, when the URL names no file.
    using DiscReader = std::function<void(const QUrl& url, webengine::WebViewHooks::DiscFileAnswer answer)>;
    void SetDiscReader(DiscReader reader);

    // Each setter moves or sizes the control right away.
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    void Navigate(const QUrl& url);

    // Begins the engine's start-up now (its files read, its module loaded,
    // the engine itself started) without a view or a page and without the
    // busy cursor, for a moment that often comes shortly before the first
    // page is asked for. Does nothing once begun; a first size while it runs
    // continues it, so the engine starts once and the page loads once. A
    // failure here is kept quiet: the first size tries again and reports it.
    void StartEngineEarly();

    // The URL last navigated to; empty before any navigation.
    const QUrl& Address() const { return address_; }
    // The engine's view (a QWebEngineView); nullptr until the control has
    // first had a non-zero size and its start-up steps have run.
    QWidget* View() const { return view_; }
    // Whether the first page is waited for, the busy cursor showing: from
    // the first non-zero size until that page has loaded or failed.
    bool Starting() const { return starting_; }
    // Whether the engine itself has started, early or for the first page.
    bool EngineStarted() const { return engine_ == Engine::Started; }

signals:
    // The engine's start-up has begun, early or at the first size: once,
    // unless a start-up failed and a later one tries again.
    void EngineStartBegun();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Engine { NotStarted, Starting, Started };

    void CreateViewWhenSized();
    void BeginEngineStart();
    void WarmEngineFiles();
    void StartStep(void (WebBrowserControl::*step)());
    void LoadModule();
    void StartEngine();
    void CreateView();
    void EndStarting();

    QUrl address_;
    QWidget* view_ = nullptr;
    // The first page is wanted and not yet loaded: the busy cursor shows.
    bool starting_ = false;
    Engine engine_ = Engine::NotStarted;
    std::atomic<bool> stopWarming_ = false;
    // After what its work reads: it goes first, and waits for that work.
    ThreadPoolWork warming_;
    std::function<bool(const QUrl&)> linkHandler_;
    DiscReader discReader_;
};

}  // namespace platform
