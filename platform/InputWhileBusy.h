#pragma once

#include <functional>

#include <QApplication>
#include <QWidget>

// A handler that runs on the window's thread holds it: the user's clicks
// and keys given meanwhile wait in the queue, and given afterwards they
// would land on what the handler left (a row of the new list where the old
// one was clicked, a second Install). So the input the user gave while a
// handler started by a click or key held the window is dropped, in this one
// place, and so is the input to an element whose content is about to be
// replaced by work under way elsewhere (DropInputWhile). What came before,
// and after, is delivered as ever; a handler that no input started (a
// timer, the pointer coming near a button) drops nothing.
namespace platform {

// The real program's application: it drops that input. Without it (the
// tests' plain QApplication), handlers run as before.
class ShellApplication final : public QApplication {
public:
    ShellApplication(int& argc, char** argv);
    ~ShellApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs a handler, noting how long it held the window when a click or key
// being delivered started it (the outermost one only: a handler run from
// another is part of it).
void RunTimed(const std::function<void()>& handler);

// The user's input to `widget` (and what it holds) is dropped while
// `dropping` holds: what it shows is about to be replaced, so that a click
// or key would land on what goes. Kept while the widget lives; with the
// ShellApplication only.
void DropInputWhile(QWidget* widget, std::function<bool()> dropping);

}  // namespace platform
