#pragma once

// The entry points of the web engine module. The program loads the module
// (and with it the web engine's libraries) only when the first page must
// show, so start-up neither waits for nor pays for the engine.
#include <QUrl>
#include <QWidget>

extern "C" {

// A new web view inside `parent`; pages that declare no character set are
// read in `defaultEncoding`.
using CreateWebViewFunction = QWidget* (*)(QWidget* parent, const QString& defaultEncoding);
// Loads `url` into a view made by the function above.
using LoadWebViewFunction = void (*)(QWidget* view, const QUrl& url);
}

inline constexpr const char* kCreateWebViewSymbol = "discshell_create_web_view";
inline constexpr const char* kLoadWebViewSymbol = "discshell_load_web_view";
