#include "windows/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QUrl>

#include "disc/DiscImage.h"
#include "disc/DiscRoot.h"
#include "checking/CatalogueExport.h"
#include "checking/CheckReports.h"
#include "shelf/Library.h"
#include "shelf/ShelfCatalogue.h"
#include "installing/DesktopLanguages.h"
#include "installing/Extract.h"

namespace fs = std::filesystem;

namespace {

QString FromUtf8(const std::string& s)
{
    return QString::fromStdString(s);
}

// A file:// URL names a local path; anything else is a path as typed.
fs::path RootArgument(const std::string& argument)
{
    const QString text = FromUtf8(argument);
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return fs::path(QUrl(text).toLocalFile().toStdString());
    return fs::path(argument);
}

// Qt's own options, which the application object takes out of the
// arguments itself: those followed by a value, then those that stand alone.
constexpr std::string_view kQtOptionsWithValue[] = {"platform",
                                                    "platformpluginpath",
                                                    "platformtheme",
                                                    "plugin",
                                                    "qwindowgeometry",
                                                    "geometry",
                                                    "qwindowtitle",
                                                    "title",
                                                    "qwindowicon",
                                                    "icon",
                                                    "session",
                                                    "style",
                                                    "stylesheet",
                                                    "display",
                                                    "name",
                                                    "visual",
                                                    "ncols",
                                                    "cmap",
                                                    "im",
                                                    "inputstyle",
                                                    "qmljsdebugger"};
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};

bool OneOf(std::string_view name, const auto& names)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

CommandLine UsageError(CommandLine line, std::string error, QString shown)
{
    line.error = std::move(error);
    line.shownError = std::move(shown);
    return line;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    line.program = arguments.empty() ? std::string() : fs::path(arguments[0]).filename().string();
    std::vector<std::string> positional;
    bool optionsEnded = false;
    bool checkAndCatalogue = false;
    bool extractAndAnother = false;
    // Another action than Open taken by one that is not --extract, or the other way round.
    const auto another = [&line](CommandLine::Action action) {
        return line.action != CommandLine::Action::Open && line.action != action;
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const bool doubleDash = argument[1] == '-';
        std::string_view name(argument);
        name.remove_prefix(doubleDash ? 2 : 1);
        const bool hasValue = name.find('=') != std::string_view::npos;
        const std::string_view bare = name.substr(0, name.find('='));
        if (OneOf(bare, kQtOptionsWithValue)) {
            if (!hasValue && bare != "qmljsdebugger")
                ++i;
            continue;
        }
        if (OneOf(bare, kQtFlags))
            continue;
        if (doubleDash && !hasValue && name == "help")
            line.action = line.action == CommandLine::Action::Open ? CommandLine::Action::Help : line.action;
        else if (doubleDash && !hasValue && name == "version")
            line.action = line.action == CommandLine::Action::Open ? CommandLine::Action::Version : line.action;
        else if (doubleDash && !hasValue && name == "extract") {
            extractAndAnother = extractAndAnother || another(CommandLine::Action::Extract);
            line.action = line.action == CommandLine::Action::Open ? CommandLine::Action::Extract : line.action;
        } else if (doubleDash && bare == "language") {
            if (hasValue) {
                line.language = std::string(name.substr(name.find('=') + 1));
            } else if (i + 1 < arguments.size()) {
                line.language = arguments[++i];
            } else {
                return UsageError(std::move(line), "--language needs a locale (ru, en_GB)",
                                  QStringLiteral("После --language нужен язык (ru, en_GB)."));
            }
        } else if (doubleDash && !hasValue && name == "check") {
            extractAndAnother = extractAndAnother || line.action == CommandLine::Action::Extract;
            checkAndCatalogue = checkAndCatalogue || line.action == CommandLine::Action::Catalogue;
            line.action = line.action == CommandLine::Action::Open ? CommandLine::Action::Check : line.action;
        } else if (doubleDash && !hasValue && name == "catalogue") {
            extractAndAnother = extractAndAnother || line.action == CommandLine::Action::Extract;
            checkAndCatalogue = checkAndCatalogue || line.action == CommandLine::Action::Check;
            line.action = line.action == CommandLine::Action::Open ? CommandLine::Action::Catalogue : line.action;
        } else if (doubleDash && !hasValue && name == "json")
            line.json = true;
        else if (doubleDash && bare == "shelf") {
            if (!hasValue && i + 1 >= arguments.size())
                return UsageError(std::move(line), "--shelf needs a folder",
                                  QStringLiteral("После --shelf нужна папка с образами дисков."));
            line.shelf = hasValue ? std::string(name.substr(name.find('=') + 1)) : arguments[++i];
        } else if (!doubleDash && (name == "h" || name == "?"))
            line.action = CommandLine::Action::Help;
        else if (!doubleDash && name == "v")
            line.action = line.action == CommandLine::Action::Open ? CommandLine::Action::Version : line.action;
        else {
            // A run of short options is named by its first letter, as Qt names it.
            const std::string unknown = doubleDash ? std::string(bare) : std::string(1, name[0]);
            return UsageError(std::move(line), "Unknown option '" + unknown + "'.",
                              QStringLiteral("Неизвестный параметр «%1».").arg(FromUtf8(argument)));
        }
    }
    // Help and version answer whatever else is given.
    if (line.action == CommandLine::Action::Help || line.action == CommandLine::Action::Version)
        return line;
    if (extractAndAnother)
        return UsageError(std::move(line), "--extract goes alone",
                          QStringLiteral("Параметр --extract нельзя указать вместе с --check или --catalogue."));
    if (checkAndCatalogue)
        return UsageError(std::move(line), "--check and --catalogue go alone",
                          QStringLiteral("Параметры --check и --catalogue нельзя указать вместе."));
    if (line.language && line.action != CommandLine::Action::Extract)
        return UsageError(std::move(line), "--language goes with --extract",
                          QStringLiteral("Параметр --language действует только вместе с --extract."));
    if (line.shelf && line.action != CommandLine::Action::Catalogue)
        return UsageError(std::move(line), "--shelf goes with --catalogue",
                          QStringLiteral("Параметр --shelf действует только вместе с --catalogue."));
    if (line.action == CommandLine::Action::Extract) {
        if (line.json)
            return UsageError(std::move(line), "--json goes with --check",
                              QStringLiteral("Параметр --json действует только вместе с --check."));
        if (positional.size() != 3)
            return UsageError(std::move(line), "--extract takes ROOT PROGRAM-OR-INSTALLER DIR",
                              QStringLiteral("После --extract нужны диск, программа и папка."));
        line.root = positional[0];
        line.extractProgram = positional[1];
        line.extractDir = positional[2];
        return line;
    }
    // The catalogue is JSON anyway.
    if (line.json && line.action != CommandLine::Action::Check && line.action != CommandLine::Action::Catalogue)
        return UsageError(std::move(line), "--json goes with --check",
                          QStringLiteral("Параметр --json действует только вместе с --check."));
    if (line.shelf && !positional.empty())
        return UsageError(std::move(line), "--shelf takes no disc root, not '" + positional.front() + "'",
                          QStringLiteral("Вместе с --shelf диск указывать не нужно, а указан «%1».")
                              .arg(FromUtf8(positional.front())));
    // The catalogue of several discs is one document.
    if (positional.size() > 1 && line.action == CommandLine::Action::Catalogue) {
        line.roots = positional;
        return line;
    }
    if (positional.size() > 1)
        return UsageError(
            std::move(line), "only one disc root may be given, not also '" + positional[1] + "'",
            QStringLiteral("Можно указать только один диск, а указан ещё и «%1».").arg(FromUtf8(positional[1])));
    if (!positional.empty())
        line.root = positional.front();
    return line;
}

CommandLine ReadCommandLine(int argc, char** argv)
{
    return ReadCommandLine(std::vector<std::string>(argv, argv + argc));
}

std::string HelpText(const std::string& program)
{
    return "Usage: " + program + " [options] [root]\n" + "       " + program +
           " --extract ROOT PROGRAM-OR-INSTALLER DIR [--language LOCALE]\n"
           "The start-up shell of a software collection disc.\n"
           "\n"
           "Arguments:\n"
           "  [root]          The disc: its folder (where it is mounted or copied), or an\n"
           "                  image of it, an ISO 9660 image or a ZIP archive of its files\n"
           "                  (.iso, .zip; told by their content). A path or a file:// URL.\n"
           "                  An image whose one top folder holds the disc opens that folder.\n"
           "\n"
           "Without a root it opens the current folder if it holds a disc (a Coll folder),\n"
           "else the disc the program itself is on, else a disc among the mounted media\n"
           "(/media/$USER, /run/media/$USER, /media, /mnt); it asks when there are\n"
           "several or none.\n"
           "\n"
           "Options:\n"
           "  -h, --help      Print this help and exit.\n"
           "  -v, --version   Print the version and exit.\n"
           "  --check         Check the disc at root (or the current folder) without\n"
           "                  opening a window (no display needed): print every problem a\n"
           "                  user would meet.\n"
           "  --json          With --check, print the report as JSON (a root that cannot\n"
           "                  be used gives a report holding the error).\n"
           "  --catalogue     Print every program of the disc at root (or the current\n"
           "                  folder) as JSON, without a window: its platform, category,\n"
           "                  name, installer, size, SHA-256, what its installer says of\n"
           "                  it (names, version, UID, files, icon) and its problems.\n"
           "                  With several roots, one document of them all: each disc,\n"
           "                  and each program once (by UID, else by the installer's\n"
           "                  checksum) with its releases and where each is.\n"
           "  --shelf DIR     With --catalogue, that document for every disc image and\n"
           "                  disc folder in DIR (and the folders below it), kept in a\n"
           "                  library in the user's cache folder, so that an image read\n"
           "                  before and unchanged (its size and times) is not read again.\n"
           "  --extract ROOT PROGRAM-OR-INSTALLER DIR\n"
           "                  Unpack a program of the disc at ROOT into the folder DIR as\n"
           "                  the handheld lays it out, without a window: an EPOC\n"
           "                  installer's files of one language at their places (each\n"
           "                  drive a folder: DIR/C/System/Apps/...), the installers it\n"
           "                  carries and its install record; a SIBO program's file; an\n"
           "                  old program's folders. PROGRAM-OR-INSTALLER is a disc path\n"
           "                  (\\Coll\\faxrelay.sis) or a program's name as a list gives it.\n"
           "                  Nothing is written for a damaged installer, nor outside DIR.\n"
           "  --language LOCALE\n"
           "                  With --extract, the installer's language for the locale\n"
           "                  (ru, en_GB); refused when it has none of its languages.\n"
           "                  Without it, the language of LC_ALL, LC_MESSAGES or LANG\n"
           "                  when the installer has it, else its first.\n"
           "\n"
           "Exit status:\n"
           "  0   the window was closed; --check, --catalogue: the disc is clean (notes\n"
           "      aside); --extract: the program was unpacked\n"
           "  1   --check, --catalogue: problems were found; --extract: nothing was\n"
           "      unpacked (no such program, a damaged installer, a refusal)\n"
           "  2   wrong arguments, a root that is no folder or readable disc image\n"
           "      (--check, --catalogue: also a folder that holds no disc), or no disc\n"
           "      chosen; --extract: a locale no handheld language is of\n";
}

namespace {

// How far the reading of several discs is, on a terminal's standard error
// alone (a script's is left quiet): one line, rewritten.
shelf::ProgressFn TerminalProgress()
{
    if (!isatty(STDERR_FILENO))
        return {};
    return [](const shelf::ShelfProgress& progress) {
        std::cerr << "\r\033[K";
        if (progress.done < progress.total)
            std::cerr << "Reading disc " << progress.done + 1 << " of " << progress.total << ": " << progress.current;
        std::cerr << std::flush;
    };
}

// The root the checker and the export read: the one given, else the current folder.
fs::path CheckedRoot(const CommandLine& line, const fs::path& currentDir)
{
    return line.root ? fs::absolute(currentDir / RootArgument(*line.root)).lexically_normal() : currentDir;
}

}  // namespace

std::optional<int> AnswerWithoutWindow(const CommandLine& line, const fs::path& currentDir, std::ostream& out,
                                       std::ostream& err)
{
    switch (line.action) {
    case CommandLine::Action::Help: out << HelpText(line.program) << std::flush; return 0;
    case CommandLine::Action::Version: out << line.program << " " << DISCSHELL_VERSION << "\n" << std::flush; return 0;
    case CommandLine::Action::Check:
        // A script's mistake: said on standard error only, never in a box.
        if (!line.error.empty()) {
            err << line.program << ": " << line.error << "\n" << std::flush;
            return kUsageError;
        }
        return checking::RunDiscCheck(CheckedRoot(line, currentDir), line.json, true, out, err);
    case CommandLine::Action::Catalogue:
        if (!line.error.empty()) {
            err << line.program << ": " << line.error << "\n" << std::flush;
            return kUsageError;
        }
        if (line.shelf)
            return shelf::RunShelfCatalogue(fs::absolute(currentDir / RootArgument(*line.shelf)).lexically_normal(),
                                            shelf::Library::DefaultFile(), out, err, TerminalProgress());
        if (!line.roots.empty()) {
            std::vector<fs::path> roots;
            for (const std::string& root : line.roots)
                roots.push_back(fs::absolute(currentDir / RootArgument(root)).lexically_normal());
            return shelf::RunRootsCatalogue(roots, out, TerminalProgress());
        }
        return checking::RunCatalogueExport(CheckedRoot(line, currentDir), out, err);
    case CommandLine::Action::Extract: {
        if (!line.error.empty()) {
            err << line.program << ": " << line.error << "\n" << std::flush;
            return kUsageError;
        }
        const DiscChoice choice = GivenRoot(line, currentDir);
        if (choice.exitCode) {
            err << line.program << ": " << choice.error << "\n" << std::flush;
            return *choice.exitCode;
        }
        const disc::DiscRoot disc(choice.root, currentDir, choice.files);
        installing::ExtractRequest request;
        request.program = line.extractProgram;
        request.dir = (currentDir / line.extractDir).lexically_normal();
        request.locale = line.language;
        request.userLocale = installing::DesktopLocale();
        request.programName = line.program;
        return installing::RunExtract(disc, request, out, err);
    }
    case CommandLine::Action::Open: break;
    }
    return std::nullopt;
}

DiscChoice UsageFailure(std::string error, QString shownError)
{
    DiscChoice choice;
    choice.exitCode = kUsageError;
    choice.error = std::move(error);
    choice.shownError = std::move(shownError);
    return choice;
}

DiscChoice GivenRoot(const CommandLine& line, const fs::path& currentDir)
{
    if (!line.error.empty())
        return UsageFailure(line.error, line.shownError);
    if (!line.root)
        return UsageFailure("no root given", QStringLiteral("Диск не указан."));
    const std::string& typed = *line.root;
    const QString shownName = FromUtf8(typed);
    const fs::path given = RootArgument(typed);
    const fs::path absolute = (currentDir / given).lexically_normal();
    const disc::DiscOpening opening = given.empty() ? disc::DiscOpening{std::nullopt, disc::DiscProblem::Missing, {}}
                                                    : disc::DiscRoot::Open(absolute, currentDir);
    switch (opening.problem) {
    case disc::DiscProblem::None: break;
    case disc::DiscProblem::Missing:
        return UsageFailure("no such folder: '" + typed + "'",
                            QStringLiteral("Папка или образ диска %1 не найдены.").arg(shownName));
    case disc::DiscProblem::NotAnImage:
    case disc::DiscProblem::CannotList:  // not asked for
    case disc::DiscProblem::NoDisc:
        return UsageFailure("not a folder or a disc image: '" + typed + "'",
                            QStringLiteral("%1 — не папка диска и не образ диска (ISO или ZIP).").arg(shownName));
    case disc::DiscProblem::UnreadableImage: {
        const std::string error = std::string(disc::kUnreadableImage) + opening.why;
        return UsageFailure("'" + typed + "': " + error,
                            QStringLiteral("Не удаётся открыть образ диска %1:\n%2").arg(shownName, FromUtf8(error)));
    }
    }
    DiscChoice choice;
    choice.root = absolute;
    choice.files = opening.disc->SharedFiles();
    return choice;
}
