#pragma once

// Tests of modal windows: the call that shows one returns only once it is
// closed, so a timer polls for it and acts while it is open.

#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace test_support {

// Runs `action`; every 10 ms meanwhile, hands the active modal window, if
// any, to `whileOpen`, which closes it when it is done with it.
inline void WhileModal(const std::function<void()>& action, const std::function<void(QWidget&)>& whileOpen)
{
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            whileOpen(*modal);
    });
    poll.start();
    action();
    poll.stop();
}

// Runs `action`, which shows `window` modally; once the window is on screen,
// runs `whileOpen` and closes it. Says whether the window was seen open.
inline bool WhileShownModal(QWidget& window, const std::function<void()>& action,
                            const std::function<void()>& whileOpen)
{
    bool seen = false;
    WhileModal(action, [&](QWidget& modal) {
        if (seen || &modal != &window || !window.isVisible() || !QTest::qWaitForWindowExposed(&window))
            return;
        seen = true;
        whileOpen();
        window.close();
    });
    return seen;
}

// What a message box showed, read while it was open.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
};

// Runs `action`, pressing OK on every message box it opens; returns what
// the boxes showed, in order.
inline std::vector<SeenBox> AnswerMessageBoxes(const std::function<void()>& action)
{
    std::vector<SeenBox> seen;
    WhileModal(action, [&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (!box)
            return;
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->isModal()});
        box->button(QMessageBox::Ok)->click();
    });
    return seen;
}

}  // namespace test_support
