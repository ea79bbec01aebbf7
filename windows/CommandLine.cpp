#include "windows/CommandLine.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "browsing/DiscLocation.h"
#include "catalogue/DiscImage.h"
#include "checking/DiscCheck.h"

namespace fs = std::filesystem;

namespace {

Q_LOGGING_CATEGORY(lcStartup, "discshell.startup", QtWarningMsg)

constexpr int kUsageError = 2;

fs::path ToPath(const QString& s)
{
    return fs::path(s.toStdString());
}

QString ToQString(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

std::string UserName()
{
    if (const passwd* entry = getpwuid(geteuid()))
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// One line on standard error, led by the program's name.
int UsageError(const QString& message)
{
    const QString program = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(program), qUtf8Printable(message));
    return kUsageError;
}

// A file:// URL names a local path; anything else is a path as typed.
fs::path RootArgument(const QString& argument)
{
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return ToPath(QUrl(argument).toLocalFile());
    return ToPath(argument);
}

// The window's own title, for the dialogs shown before the window.
QString DialogTitle()
{
    return QCoreApplication::applicationName();
}

// The disc the user chose, and whether it is an image picked in the chooser.
struct Asked {
    fs::path root;
    bool image = false;
};

Asked AskForDisc(const std::vector<fs::path>& discs, const fs::path& currentDir)
{
    if (discs.size() == 1)
        return {discs.front()};
    if (discs.size() > 1) {
        QStringList items;
        for (const fs::path& disc : discs)
            items << ToQString(disc);
        bool ok = false;
        const QString chosen = QInputDialog::getItem(
            nullptr, DialogTitle(), QStringLiteral("Найдено несколько дисков коллекции. Какой открыть?"), items, 0,
            false, &ok);
        return {ok && !chosen.isEmpty() ? ToPath(chosen) : currentDir};
    }
    QMessageBox question(QMessageBox::Question, DialogTitle(), QStringLiteral("Диск коллекции не найден."));
    QPushButton* folder = question.addButton(QStringLiteral("Папка диска…"), QMessageBox::AcceptRole);
    QPushButton* image = question.addButton(QStringLiteral("Образ диска…"), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    question.setDefaultButton(folder);
    question.setEscapeButton(cancel);
    // A picked file that is no readable image is said at once, and the
    // question comes back: the program started again on it could only
    // report that on standard error.
    for (;;) {
        question.exec();
        if (question.clickedButton() == folder) {
            const QString chosen = QFileDialog::getExistingDirectory(
                nullptr, QStringLiteral("Выберите папку диска (в ней есть папка Coll)"), ToQString(currentDir));
            if (!chosen.isEmpty())
                return {ToPath(chosen)};
        } else if (question.clickedButton() == image) {
            const QString chosen =
                QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите образ диска"), ToQString(currentDir),
                                             QStringLiteral("Образы дисков (*.iso *.zip)"));
            if (chosen.isEmpty())
                return {currentDir};
            if (const std::optional<std::string> problem = PickedImageProblem(ToPath(chosen))) {
                QMessageBox::warning(nullptr, DialogTitle(),
                                     QStringLiteral("Не удаётся открыть образ диска %1:\n%2")
                                         .arg(chosen, QString::fromStdString(*problem)));
                continue;
            }
            return {ToPath(chosen), true};
        }
        return {currentDir};
    }
}

// The options both the window and the disc checker understand, so that
// --help lists them all.
struct Options {
    QCommandLineOption help;
    QCommandLineOption version;
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Check the disc at root (or the current folder) without opening a window: "
                                            "print what a user would meet as errors; exit 0 if clean, 1 if not.")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("With --check, print the report as JSON.")};
};

Options AddOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("The start-up shell of a software collection disc.\n"
                       "Without a root it opens the current folder if it holds a disc (a Coll folder),\n"
                       "else the disc the program itself is on, else a disc among the mounted media\n"
                       "(/media/$USER, /run/media/$USER, /media, /mnt); it asks when there are\n"
                       "several or none."));
    Options options{parser.addHelpOption(), parser.addVersionOption()};
    parser.addOption(options.check);
    parser.addOption(options.json);
    parser.addPositionalArgument(QStringLiteral("root"),
                                 QStringLiteral("The disc's root folder, as a path or a file:// URL."),
                                 QStringLiteral("[root]"));
    return options;
}

// What the parsed arguments settle by themselves: help, version and usage
// errors give an exit code; otherwise the root given, if any (checked to be
// an existing folder, or a disc image whose directory reads).
struct Parsed {
    std::optional<fs::path> root;
    std::optional<int> exitCode;
    std::shared_ptr<const DiscFiles> files;  // a disc image's, read once here
};

Parsed Parse(QCommandLineParser& parser, const Options& options, const QStringList& arguments)
{
    if (!parser.parse(arguments))
        return {{}, UsageError(parser.errorText()), nullptr};
    if (parser.isSet(options.help)) {
        std::fputs(qUtf8Printable(parser.helpText()), stdout);
        return {{}, 0, nullptr};
    }
    if (parser.isSet(options.version)) {
        std::printf("%s %s\n", qUtf8Printable(QFileInfo(arguments.value(0)).fileName()),
                    qUtf8Printable(QCoreApplication::applicationVersion()));
        return {{}, 0, nullptr};
    }
    if (parser.isSet(options.json) && !parser.isSet(options.check))
        return {{}, UsageError(QStringLiteral("--json goes with --check")), nullptr};

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return {{},
                UsageError(QStringLiteral("only one disc root may be given, not also '%1'").arg(positional[1])),
                nullptr};
    if (positional.isEmpty())
        return {};
    const fs::path given = RootArgument(positional[0]);
    std::error_code ec;
    const fs::file_status status = given.empty() ? fs::file_status() : fs::status(given, ec);
    if (!fs::exists(status))
        return {{}, UsageError(QStringLiteral("no such folder: '%1'").arg(positional[0])), nullptr};
    if (fs::is_directory(status))
        return {fs::absolute(given).lexically_normal(), std::nullopt, nullptr};
    if (!fs::is_regular_file(status) || !LooksLikeDiscImage(given))
        return {{}, UsageError(QStringLiteral("not a folder or a disc image: '%1'").arg(positional[0])), nullptr};
    const fs::path image = fs::absolute(given).lexically_normal();
    std::string error;
    std::shared_ptr<const DiscFiles> files = OpenDiscImage(image, error);
    if (!files)
        return {{}, UsageError(QStringLiteral("'%1': %2").arg(positional[0], QString::fromStdString(error))), nullptr};
    return {image, std::nullopt, std::move(files)};
}

}  // namespace

DiscChoice DiscFromCommandLine(const QStringList& arguments, const fs::path& currentDir)
{
    QCommandLineParser parser;
    const Options options = AddOptions(parser);
    const Parsed parsed = Parse(parser, options, arguments);
    if (parsed.exitCode)
        return {{}, parsed.exitCode, nullptr};

    fs::path root;
    std::shared_ptr<const DiscFiles> files = FolderFiles();
    if (parsed.root) {
        root = *parsed.root;
        if (parsed.files)
            files = parsed.files;
    } else {
        const DiscSearch search{currentDir, ToPath(QCoreApplication::applicationDirPath()), MediaRoots(UserName())};
        const Asked asked = AskForDisc(FindDiscs(search), currentDir);
        if (asked.image)
            return {asked.root.lexically_normal(), std::nullopt, nullptr, true};
        root = asked.root.lexically_normal();
    }
    qCInfo(lcStartup, "disc root: %s", root.c_str());
    return {root, std::nullopt, std::move(files)};
}

std::optional<std::string> PickedImageProblem(const fs::path& file)
{
    if (!LooksLikeDiscImage(file))
        return "neither an ISO 9660 image nor a ZIP archive";
    std::string error;
    if (!OpenDiscImage(file, error))
        return error;
    return std::nullopt;
}

std::optional<std::vector<std::string>> RestartArguments(const DiscChoice& choice, const std::string& program)
{
    if (choice.exitCode || !choice.imagePicked)
        return std::nullopt;
    return std::vector<std::string>{program, choice.root.string()};
}

std::optional<int> RunCheckerIfAsked(int argc, char** argv)
{
    // --json alone is a usage error, and is reported without a display too.
    const bool asked = std::any_of(argv + 1, argv + argc, [](const char* a) {
        return std::strcmp(a, "--check") == 0 || std::strcmp(a, "--json") == 0;
    });
    if (!asked)
        return std::nullopt;
    // A core application only: the checker runs where there is no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(DISCSHELL_VERSION));
    QCommandLineParser parser;
    const Options options = AddOptions(parser);
    const Parsed parsed = Parse(parser, options, QCoreApplication::arguments());
    if (parsed.exitCode)
        return parsed.exitCode;
    const fs::path root = parsed.root ? *parsed.root : fs::current_path();
    return RunDiscCheck(root, parser.isSet(options.json), true, std::cout, std::cerr);
}
