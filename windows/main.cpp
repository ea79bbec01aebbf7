// Autorun: the disc's start-up shell. The optional argument is the catalogue
// root (the disc's mount point); without it the disc is looked for
// (windows/CommandLine.h).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>

#include "browsing/Startup.h"
#include "catalogue/DiscRoot.h"
#include "platform/Application.h"
#include "windows/CommandLine.h"
#include "platform/ShellOpen.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

namespace {

class QtShellHost : public ShellHost {
public:
    QtShellHost(int& argc, char** argv) : argc_(argc), argv_(argv) {}

    void InitializeApplication() override
    {
        // The web engine's sandbox refuses to run as root; only then is it off.
        if (geteuid() == 0)
            setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        // Everything is drawn in software, the articles too: no GL driver is
        // loaded at start-up. (The web engine, loaded later as a module, warns
        // that it wants shared GL contexts; in software it needs none.)
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
        if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
        // The web engine reports its graphics set-up on every start; the user
        // has no use for it. QT_LOGGING_RULES can still turn it back on.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        app_ = std::make_unique<QApplication>(argc_, argv_);

        const std::string title = platform::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString());
        platform::SetApplicationTitle(title);
        // The application name, not the display name: X11 appends a display
        // name to every window title, and the screenshot window's title must
        // be the program's name alone. Untitled windows still show this name.
        QCoreApplication::setApplicationName(QString::fromStdString(title));
        // Lets the desktop match the window with the installed desktop entry and its icon.
        QGuiApplication::setDesktopFileName(QStringLiteral(DISCSHELL_APP_ID));
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.ico")));
    }

    std::optional<int> ChooseDisc() override
    {
        // QApplication has taken its own options out of the arguments by now.
        QCoreApplication::setApplicationVersion(QStringLiteral(DISCSHELL_VERSION));
        const std::filesystem::path currentDir = std::filesystem::current_path();
        const DiscChoice choice = DiscFromCommandLine(QCoreApplication::arguments(), currentDir);
        if (!choice.exitCode)
            disc_.emplace(choice.root, currentDir);
        return choice.exitCode;
    }

    void CreateMainWindow() override
    {
        form1_ = std::make_unique<TForm1>(*disc_, shell_, PUBLISHER_URL);
    }

    void CreateScreenshotWindow() override
    {
        // A child of the main window: it stays above it and is modal to it.
        form2_ = new TForm2(*disc_, form1_.get());
        form1_->Logic().Form2 = form2_;
    }

    int RunMessageLoop() override
    {
        form1_->CentreOnDesktop();
        form1_->show();
        return app_->exec();
    }

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> app_;
    std::optional<DiscRoot> disc_;
    platform::XdgOpenShell shell_;
    // Declared after the application and the disc: destroyed before them.
    std::unique_ptr<TForm1> form1_;
    TForm2* form2_ = nullptr;  // owned by form1_
};

}  // namespace

int main(int argc, char** argv)
{
    QtShellHost host(argc, argv);
    return RunShell(host);
}
