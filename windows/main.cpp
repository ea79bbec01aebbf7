// The disc's start-up shell. The optional argument is the disc's root (its
// mount point, or a disc image); without it the disc is looked for (windows/DiscChooser.h).
// With --shelf DIR it opens a shelf of discs (windows/ShelfWindow.h).
// With --check it checks the disc instead, without a window.
#include <sys/prctl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>

#include "browsing/LinkDeviceRoad.h"
#include "disc/DiscRoot.h"
#include "installing/link/NcpdSocket.h"
#include "platform/Application.h"
#include "platform/InputWhileBusy.h"
#include "platform/EngineEnvironment.h"
#include "platform/FirstFrame.h"
#include "platform/QtTranslations.h"
#include "platform/QuietMessages.h"
#include "shelf/Library.h"
#include "windows/Artwork.h"
#include "windows/CommandLine.h"
#include "windows/DiscChooser.h"
#include "windows/ShelfWindow.h"
#include "windows/StartupFailure.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/XdgOpenShell.h"

namespace {

Q_LOGGING_CATEGORY(lcStartup, "discshell.startup", QtWarningMsg)

const std::string kDesktopFile = DISCSHELL_APP_ID ".desktop";

// The program started again on `arguments`, as the same file under the
// name it was started by, in the user's environment (it prepares its own
// again). The executable is named by its real path, so that the process
// keeps its name (pgrep finds it); /proc/self/exe only if that is gone.
int StartAgain(const std::vector<std::string>& arguments)
{
    std::vector<char*> args;
    for (const std::string& argument : arguments)
        args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    std::vector<QByteArray> variables;
    for (const QString& variable : platform::EnvironmentForOtherPrograms().toStringList())
        variables.push_back(variable.toLocal8Bit());
    std::vector<char*> environment;
    for (QByteArray& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    char self[PATH_MAX + 1] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, PATH_MAX);
    if (length > 0 && std::filesystem::path(std::string(self, static_cast<std::size_t>(length))).is_absolute())
        ::execve(self, args.data(), environment.data());
    ::execve("/proc/self/exe", args.data(), environment.data());
    std::perror("/proc/self/exe");
    return 1;
}

// The process name (what ps and pgrep show) is the executable's file name,
// even when it was started through a link such as /proc/self/exe.
void KeepProcessName()
{
    char self[PATH_MAX + 1] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, PATH_MAX);
    if (length <= 0)
        return;
    std::string name = std::filesystem::path(std::string(self, static_cast<std::size_t>(length))).filename();
    // A replaced or deleted executable reads "name (deleted)".
    if (const std::size_t space = name.find(" (deleted)"); space != std::string::npos)
        name.resize(space);
    if (!name.empty())
        ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    KeepProcessName();
    const std::filesystem::path currentDir = std::filesystem::current_path();

    // Help, version, the checker and every usage error need no display, so
    // the arguments are read before the application exists.
    const CommandLine line = ReadCommandLine(argc, argv);
    if (const std::optional<int> status = AnswerWithoutWindow(line, currentDir, std::cout, std::cerr))
        return *status;
    DiscChoice choice;
    if (line.root || !line.error.empty() || line.shelf) {
        choice = line.shelf && line.error.empty() ? GivenShelf(GivenShelfFolder(line, currentDir))
                                                  : GivenRoot(line, currentDir);
        if (choice.exitCode)
            return ReportStartupFailure(argc, argv, line.program, choice, kDesktopFile);
    }

    // Everything is drawn in software, the articles too: no GL driver is
    // loaded at start-up.
    platform::PrepareWebEngine();
    // What Qt and the engine say about that set-up is no news to the user.
    platform::RouteSetUpMessages();
    // Clicks and keys given while a handler reads a slow disc are not
    // delivered after it, onto what it left.
    platform::ShellApplication app(argc, argv);

    const std::string title = platform::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
    platform::SetApplicationTitle(title);
    // The application name, not the display name: X11 appends a display
    // name to every window title, and the screenshot window's title must be
    // the program's name alone. Untitled windows still show this name.
    QCoreApplication::setApplicationName(QString::fromStdString(title));
    QCoreApplication::setApplicationVersion(QStringLiteral(DISCSHELL_VERSION));
    // Lets the desktop match the window with the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(DISCSHELL_APP_ID));
    QApplication::setWindowIcon(ArtworkIcon());
    // The windows speak Russian, and so do the toolkit's own texts from the
    // first dialog on (the disc chooser's, message boxes, the articles'
    // context menu). The command line's answers stay in English.
    platform::InstallQtTranslations(app);

    if (!line.root && !line.shelf) {
        choice = ChooseDisc(currentDir);
        if (choice.exitCode) {
            std::fprintf(stderr, "%s: %s\n", line.program.c_str(), choice.error.c_str());
            return *choice.exitCode;
        }
        // The same program, opening the image as if it had been given.
        if (const std::optional<std::vector<std::string>> again = RestartArguments(choice, argv[0]))
            return StartAgain(*again);
    }
    qCInfo(lcStartup, "disc root: %s", choice.root.c_str());
    XdgOpenShell shell;
    // The handheld on its serial link, through ncpd where the environment
    // says; made before the window, so that it outlives every install the
    // window's work still runs.
    if (std::getenv(installing::link::kNcpdAddressVariable))
        if (const std::string problem = installing::link::NcpdAddressFromEnvironment().problem; !problem.empty())
            qCWarning(lcStartup, "%s", problem.c_str());
    browsing::LinkDeviceRoad device;
    if (choice.shelf) {
        qCInfo(lcStartup, "shelf: %s", choice.shelf->c_str());
        ShelfWindow window(choice, shelf::Library::DefaultFile(), currentDir, shell, PUBLISHER_URL, &device,
                           TForm1::Actions::OwnThread);
        return app.exec();
    }
    const disc::DiscRoot disc(choice.root, currentDir, choice.files);

    // The main window's creation already loads the start page; the screenshot
    // window, its child, stays above it and is modal to it. The handlers run
    // on a thread of their own: no read of the disc holds the window.
    TForm1 form1(disc, shell, PUBLISHER_URL, nullptr, TForm1::Build::FirstFrameFirst, TForm1::Actions::OwnThread);
    auto* form2 = new TForm2(&form1);
    form1.SetScreenshotWindow(form2);
    form1.SetDeviceRoad(&device);

    form1.CentreOnDesktop();
    platform::WhenFirstFrameShown(&form1, [] { qCInfo(lcStartup, "first frame shown"); });
    form1.show();
    const int status = app.exec();
    // The window is gone: a read still blocked in the kernel (a drive
    // spinning up, a failing disc) is not waited for, and what it reads for
    // is no one's; only an install cleans up first.
    if (form1.StillReading()) {
        form1.FinishInstalls();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
