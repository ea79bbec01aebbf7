#include "platform/Application.h"

#include <exception>

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "platform/InputWhileBusy.h"

namespace platform {

namespace {

std::string& TitleStorage()
{
    static std::string title;
    return title;
}

}  // namespace

std::string ApplicationTitle(const std::string& executablePath)
{
    // Host file names are UTF-8; the letters are lowered as characters, not bytes.
    const std::string::size_type slash = executablePath.rfind('/');
    std::string name = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    name = name.substr(0, name.find('.'));

    const QList<uint> codePoints = QString::fromStdString(name).toUcs4();
    QString title;
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        const char32_t c = i == 0 ? codePoints[i] : QChar::toLower(codePoints[i]);
        title += QString::fromUcs4(&c, 1);
    }
    return title.toStdString();
}

std::string ErrorBoxText(const std::string& message)
{
    // The rule is the 8-bit one: characters compare as unsigned ANSI bytes,
    // and every one from 0x80 up (the Cyrillic letters among them) sorts
    // after the full stop. In UTF-8 a character beyond ASCII ends in such a
    // byte too, as it would be one (or '?', which also sorts after it) in
    // Windows-1251, so comparing the last byte gives the same answer.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

void SetApplicationTitle(const std::string& title)
{
    TitleStorage() = title;
}

std::string CurrentApplicationTitle()
{
    return TitleStorage();
}

void ShowError(const std::string& message)
{
    // Over the active window (the screenshot window while it is open), and
    // modal to every window: nothing else may be clicked until it is read.
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(TitleStorage()),
                    QString::fromStdString(ErrorBoxText(message)), QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void RunShowingErrors(const std::function<void()>& handler)
{
    // The box is shown after the exception is caught, so the handler's stack
    // is already unwound while the user reads it.
    std::string message;
    try {
        RunTimed(handler);
        return;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "Unknown error";
    }
    ShowError(message);
}

}  // namespace platform
