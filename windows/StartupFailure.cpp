#include "windows/StartupFailure.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include "platform/Application.h"
#include "platform/EngineEnvironment.h"
#include "platform/QtTranslations.h"
#include "platform/QuietMessages.h"
#include "windows/Artwork.h"

namespace {

// Whether a display server can be asked for a window: without one, making
// the application would abort the program.
bool DisplayReachable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

bool StartedFromDesktop(const std::string& desktopFile)
{
    const QByteArray launched = qgetenv("GIO_LAUNCHED_DESKTOP_FILE");
    if (!launched.isEmpty() && std::filesystem::path(launched.toStdString()).filename() == desktopFile)
        return true;
    return ::isatty(STDERR_FILENO) == 0;
}

int ReportStartupFailure(int argc, char** argv, const std::string& program, const DiscChoice& failure,
                         const std::string& desktopFile)
{
    const int exitCode = failure.exitCode.value_or(kUsageError);
    std::fprintf(stderr, "%s: %s\n", program.c_str(), failure.error.c_str());
    std::fflush(stderr);
    if (!StartedFromDesktop(desktopFile))
        return exitCode;
    std::unique_ptr<QApplication> made;
    if (!QCoreApplication::instance()) {
        if (!DisplayReachable())
            return exitCode;
        platform::PrepareWebEngine();
        platform::RouteSetUpMessages();
        made = std::make_unique<QApplication>(argc, argv);
        QApplication::setWindowIcon(ArtworkIcon());
        platform::InstallQtTranslations(*made);
    }
    const std::string title = platform::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), failure.shownError, QMessageBox::Ok);
    // The path and the reason are there to be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
    return exitCode;
}
