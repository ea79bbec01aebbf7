#pragma once

// Tests of modal windows: the call that shows one returns only once it is
// closed, so a timer polls for it and acts while it is open, once it is on
// the screen and ready for what the test does (never after a set time).

#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace test_support {

// Whether `window` is on the screen: shown, and its window exposed, so that
// what a test does to it next meets it as a user's action would.
inline bool OnScreen(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return window.isVisible() && handle && handle->isExposed();
}

// Runs `action`; every 10 ms meanwhile, hands the active modal window, once
// it is on the screen, to `whileOpen`, which closes it when it is done with
// it (or leaves it, to be handed it again at the next poll).
inline void WhileModal(const std::function<void()>& action, const std::function<void(QWidget&)>& whileOpen)
{
    QTimer poll;
    poll.setInterval(10);
    bool handing = false;  // whileOpen may run events, and the poll with them
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (handing || !modal || !OnScreen(*modal))
            return;
        handing = true;
        whileOpen(*modal);
        handing = false;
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
        if (seen || &modal != &window)
            return;
        seen = true;
        whileOpen();
        window.close();
    });
    return seen;
}

// A file dialog's name field and its list of the folder, found by Qt's own
// names for them.
inline QLineEdit* FileNameField(QFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Whether a file dialog is ready for a name to be typed, as it is when a
// user types one: on the screen and active, its name field holding the
// keyboard and the name the dialog offers, and its folder read (at least
// `entries` rows listed). A dialog treats its name field differently before
// and after the field has the keyboard (selectFile() leaves a focused field
// alone), so nothing is typed before.
inline bool ReadyForAName(QFileDialog& dialog, int entries)
{
    QLineEdit* field = FileNameField(dialog);
    const auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    return OnScreen(dialog) && dialog.isActiveWindow() && field && field->hasFocus() && !field->text().isEmpty() &&
           list && list->model() && list->model()->rowCount(list->rootIndex()) >= entries;
}

// Types `name` over what a ready dialog's name field holds, as a user would,
// and presses the dialog's Save or Open. Says what the field held then, and
// whether the button could be pressed.
inline bool TypeNameAndAccept(QFileDialog& dialog, const QString& name, QString& typed)
{
    QLineEdit* field = FileNameField(dialog);
    field->selectAll();
    QTest::keyClicks(field, name);
    typed = field->text();
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* accept = buttons
                              ? buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                               : QDialogButtonBox::Open)
                              : nullptr;
    if (!accept || !accept->isEnabled())
        return false;
    accept->click();
    return true;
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
