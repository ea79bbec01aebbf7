#pragma once

#include <functional>

#include <QApplication>

// A handler runs on the window's thread: while it reads a slow disc, the
// window answers nothing and the user's clicks and keys wait in the queue.
// Given afterwards they would land on what the handler left (a row of the
// new list where the old one was clicked, a second Install), so the input
// the user gave while a handler started by a click or key held the window
// is dropped, in this one place. What came before, and after, is delivered
// as ever; a handler that no input started (a timer, the pointer coming
// near a button) drops nothing.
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

}  // namespace platform
