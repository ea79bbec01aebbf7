#include "windows/XdgOpenShell.h"

#include <QProcess>
#include <QString>
#include <QStringList>

void XdgOpenShell::Open(const std::string& target)
{
    // The target is xdg-open's one argument, passed without a shell, so no
    // character of a disc name can be read as a command. Detached: the shell
    // neither waits for the opened program nor looks at the outcome.
    QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromStdString(target)});
}
