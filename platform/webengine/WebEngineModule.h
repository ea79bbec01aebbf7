#pragma once

// The entry points of the web engine module. The program loads the module
// (and with it the web engine's libraries) only when the first page must
// show, so start-up neither waits for nor pays for the engine.
#include <functional>

#include <QUrl>
#include <QWidget>

namespace platform::webengine {

// What a view tells the program. Both are called on the GUI thread.
struct WebViewHooks {
    // A link followed in the page (clicked, submitted, set by a script, or a
    // new window the page asks for): true to load it in the view, false to
    // keep the page as it is.
    std::function<bool(const QUrl& url)> linkFollowed;
    // The end of every load, successful or not.
    std::function<void(bool ok)> loadFinished;
    // The files of the disc scheme (registered beforehand, see below): the
    // request's URL, and its answer, to be given on the GUI thread once the
    // file is read (away from it): found, with the file's bytes and MIME
    // type, or not, for a URL that names no file. Without it the scheme
    // answers nothing.
    using DiscFileAnswer = std::function<void(bool found, const QByteArray& bytes, const QByteArray& mimeType)>;
    std::function<void(const QUrl& url, DiscFileAnswer answer)> readDiscFile;
};

extern "C" {

// Makes the web engine know the disc scheme, named `scheme`: before the
// engine starts (the application may already exist). Views answer that
// scheme's requests through readDiscFile.
using RegisterDiscSchemeFunction = void (*)(const char* scheme);
// Starts the web engine itself (its profile and helper process) without a
// view, so that the view can come in a later step.
using StartWebEngineFunction = void (*)();
// A new web view inside `parent`; pages that declare no character set are
// read in `defaultEncoding`. Its context menu keeps Back, Forward, Reload
// and Copy.
using CreateWebViewFunction = QWidget* (*)(QWidget* parent, const QString& defaultEncoding, const WebViewHooks& hooks);
// Loads `url` into a view made by the function above.
using LoadWebViewFunction = void (*)(QWidget* view, const QUrl& url);
}

inline constexpr const char* kRegisterDiscSchemeSymbol = "discshell_register_disc_scheme";
inline constexpr const char* kStartWebEngineSymbol = "discshell_start_web_engine";
inline constexpr const char* kCreateWebViewSymbol = "discshell_create_web_view";
inline constexpr const char* kLoadWebViewSymbol = "discshell_load_web_view";

}  // namespace platform::webengine
