// The disc's start-up shell. The optional argument is the disc's root (its
// mount point, or a disc image); without it the disc is looked for (windows/CommandLine.h).
// With --check it checks the disc instead, without a window.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QIcon>

#include "catalogue/DiscImage.h"
#include "catalogue/DiscRoot.h"
#include "platform/Application.h"
#include "platform/EngineEnvironment.h"
#include "platform/QtTranslations.h"
#include "platform/WebBrowserControl.h"
#include "windows/Artwork.h"
#include "windows/CommandLine.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/XdgOpenShell.h"

namespace {
QtMessageHandler previousHandler = nullptr;
}  // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = RunCheckerIfAsked(argc, argv))
        return *status;

    // Everything is drawn in software, the articles too: no GL driver is
    // loaded at start-up. (The web engine, loaded later as a module, warns
    // that it wants shared GL contexts; in software it needs none.)
    platform::PrepareWebEngine();
    // A disc image's pages are served by the web engine from the image, under
    // a scheme it must know before the application exists. Any argument
    // that looks like an image will do: on a folder the engine's libraries
    // stay unloaded until the articles show.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-' && LooksLikeDiscImage(argv[i])) {
            platform::RegisterDiscScheme();
            // Loaded before the application, the engine's library makes a
            // shared GL context as the application starts; without a GL
            // driver that only warns, and the user has no use for it (drawn
            // in software the engine needs none, as when loaded later).
            previousHandler =
                qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                    // The previous handler is Qt's default one when none was installed.
                    if (previousHandler &&
                        !message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL context")))
                        previousHandler(type, context, message);
                });
            break;
        }
    QApplication app(argc, argv);
    if (previousHandler)
        qInstallMessageHandler(previousHandler);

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

    // QApplication has taken its own options out of the arguments by now.
    const std::filesystem::path currentDir = std::filesystem::current_path();
    const DiscChoice choice = DiscFromCommandLine(QCoreApplication::arguments(), currentDir);
    if (choice.exitCode)
        return *choice.exitCode;
    if (const std::optional<std::vector<std::string>> again = RestartArguments(choice, argv[0])) {
        // The same program, opening the image as if it had been given, in
        // the user's environment (it prepares its own again).
        std::vector<char*> args;
        for (const std::string& argument : *again)
            args.push_back(const_cast<char*>(argument.c_str()));
        args.push_back(nullptr);
        std::vector<QByteArray> variables;
        for (const QString& variable : platform::EnvironmentForOtherPrograms().toStringList())
            variables.push_back(variable.toLocal8Bit());
        std::vector<char*> environment;
        for (QByteArray& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        execve("/proc/self/exe", args.data(), environment.data());
        std::perror("/proc/self/exe");
        return 1;
    }
    // The windows speak Russian; from here on so do the toolkit's own texts
    // (message boxes, the articles' context menu). The command line's
    // answers above stay in English.
    platform::InstallQtTranslations(app);
    const DiscRoot disc(choice.root, currentDir, choice.files);
    XdgOpenShell shell;

    // The main window's creation already loads the start page; the screenshot
    // window, its child, stays above it and is modal to it.
    TForm1 form1(disc, shell, PUBLISHER_URL);
    auto* form2 = new TForm2(disc, &form1);
    form1.Logic().Form2 = form2;

    form1.CentreOnDesktop();
    form1.show();
    return app.exec();
}
