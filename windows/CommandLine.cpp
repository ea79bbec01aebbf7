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
#include "checking/Manifest.h"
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

// The actions that answer without a window go alone: each given is a bit.
unsigned Bit(CommandLine::Action action)
{
    return 1u << static_cast<unsigned>(action);
}

// What the options read make together: the actions that go alone given
// once, each option with its action, and the roots the action takes.
CommandLine Combined(CommandLine line, const std::vector<std::string>& positional, unsigned given, bool formatGiven)
{
    using Action = CommandLine::Action;
    // Help and version answer whatever else is given.
    if (line.action == Action::Help || line.action == Action::Version)
        return line;
    if ((given & Bit(Action::Extract)) && given != Bit(Action::Extract))
        return UsageError(
            std::move(line), "--extract goes alone",
            QStringLiteral("Параметр --extract нельзя указать вместе с --check, --catalogue или --manifest."));
    if ((given & Bit(Action::Manifest)) && given != Bit(Action::Manifest))
        return UsageError(std::move(line), "--manifest goes alone",
                          QStringLiteral("Параметр --manifest нельзя указать вместе с --check или --catalogue."));
    if (given == (Bit(Action::Check) | Bit(Action::Catalogue)))
        return UsageError(std::move(line), "--check and --catalogue go alone",
                          QStringLiteral("Параметры --check и --catalogue нельзя указать вместе."));
    if (line.language && line.action != Action::Extract)
        return UsageError(std::move(line), "--language goes with --extract",
                          QStringLiteral("Параметр --language действует только вместе с --extract."));
    if (line.shelf && line.action != Action::Catalogue && line.action != Action::Open)
        return UsageError(std::move(line), "--shelf goes with --catalogue or alone",
                          QStringLiteral("Параметр --shelf действует только сам по себе или вместе с --catalogue."));
    if (formatGiven && line.action != Action::Manifest)
        return UsageError(std::move(line), "--format goes with --manifest",
                          QStringLiteral("Параметр --format действует только вместе с --manifest."));
    if (line.against && line.action != Action::Check)
        return UsageError(std::move(line), "--against goes with --check",
                          QStringLiteral("Параметр --against действует только вместе с --check."));
    // The comparison is one line a file, in text alone.
    if (line.against && line.json)
        return UsageError(std::move(line), "--json goes with --check alone, not with --against",
                          QStringLiteral("Параметр --json нельзя указать вместе с --against."));
    if (line.action == Action::Extract) {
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
    if (line.json && line.action != Action::Check && line.action != Action::Catalogue)
        return UsageError(std::move(line), "--json goes with --check",
                          QStringLiteral("Параметр --json действует только вместе с --check."));
    if (line.shelf && !positional.empty())
        return UsageError(std::move(line), "--shelf takes no disc root, not '" + positional.front() + "'",
                          QStringLiteral("Вместе с --shelf диск указывать не нужно, а указан «%1».")
                              .arg(FromUtf8(positional.front())));
    // The catalogue of several discs is one document.
    if (positional.size() > 1 && line.action == Action::Catalogue) {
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

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments)
{
    using Action = CommandLine::Action;
    CommandLine line;
    line.program = arguments.empty() ? std::string() : fs::path(arguments[0]).filename().string();
    std::vector<std::string> positional;
    bool optionsEnded = false;
    bool formatGiven = false;
    unsigned given = 0;  // the actions that go alone, as Bit gives them
    // The first action given is the line's; another beside it is a mistake (Combined).
    const auto act = [&line, &given](Action action) {
        given |= Bit(action);
        line.action = line.action == Action::Open ? action : line.action;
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
        // An option's value, after '=' or the next argument; nothing when there is none.
        const auto value = [&]() -> std::optional<std::string> {
            if (hasValue)
                return std::string(name.substr(name.find('=') + 1));
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        if (OneOf(bare, kQtOptionsWithValue)) {
            if (!hasValue && bare != "qmljsdebugger")
                ++i;
            continue;
        }
        if (OneOf(bare, kQtFlags))
            continue;
        if (doubleDash && !hasValue && name == "help")
            line.action = line.action == Action::Open ? Action::Help : line.action;
        else if (doubleDash && !hasValue && name == "version")
            line.action = line.action == Action::Open ? Action::Version : line.action;
        else if (doubleDash && !hasValue && name == "extract")
            act(Action::Extract);
        else if (doubleDash && !hasValue && name == "check")
            act(Action::Check);
        else if (doubleDash && !hasValue && name == "catalogue")
            act(Action::Catalogue);
        else if (doubleDash && !hasValue && name == "manifest")
            act(Action::Manifest);
        else if (doubleDash && !hasValue && name == "json")
            line.json = true;
        else if (doubleDash && bare == "language") {
            line.language = value();
            if (!line.language)
                return UsageError(std::move(line), "--language needs a locale (ru, en_GB)",
                                  QStringLiteral("После --language нужен язык (ru, en_GB)."));
        } else if (doubleDash && bare == "shelf") {
            line.shelf = value();
            if (!line.shelf)
                return UsageError(std::move(line), "--shelf needs a folder",
                                  QStringLiteral("После --shelf нужна папка с образами дисков."));
        } else if (doubleDash && bare == "against") {
            line.against = value();
            if (!line.against || line.against->empty())
                return UsageError(std::move(line), "--against needs a manifest file (a DAT or sha256sum lines)",
                                  QStringLiteral("После --against нужен файл манифеста (DAT или строки sha256sum)."));
        } else if (doubleDash && bare == "format") {
            const std::optional<std::string> format = value();
            if (!format)
                return UsageError(std::move(line), "--format needs dat or sha256sum",
                                  QStringLiteral("После --format нужен формат: dat или sha256sum."));
            if (*format != "dat" && *format != "sha256sum")
                return UsageError(std::move(line), "--format takes dat or sha256sum, not '" + *format + "'",
                                  QStringLiteral("После --format нужен формат dat или sha256sum, а указан «%1».")
                                      .arg(FromUtf8(*format)));
            line.manifestFormat =
                *format == "dat" ? checking::ManifestFormat::Dat : checking::ManifestFormat::Sha256Sum;
            formatGiven = true;
        } else if (!doubleDash && (name == "h" || name == "?"))
            line.action = Action::Help;
        else if (!doubleDash && name == "v")
            line.action = line.action == Action::Open ? Action::Version : line.action;
        else {
            // A run of short options is named by its first letter, as Qt names it.
            const std::string unknown = doubleDash ? std::string(bare) : std::string(1, name[0]);
            return UsageError(std::move(line), "Unknown option '" + unknown + "'.",
                              QStringLiteral("Неизвестный параметр «%1».").arg(FromUtf8(argument)));
        }
    }
    return Combined(std::move(line), positional, given, formatGiven);
}

CommandLine ReadCommandLine(int argc, char** argv)
{
    return ReadCommandLine(std::vector<std::string>(argv, argv + argc));
}

std::string HelpText(const std::string& program)
{
    return "Usage: " + program + " [options] [root]\n" + "       " + program +
           " --extract ROOT PROGRAM-OR-INSTALLER DIR [--language LOCALE]\n" + "       " + program +
           " --manifest [--format dat|sha256sum] [root]\n" + "       " + program + " --check --against FILE [root]\n" +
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
           "  --shelf DIR     Open the window on a shelf: every disc image and disc\n"
           "                  folder in DIR (and the folders below it), read into a\n"
           "                  library in the user's cache folder, so that an image read\n"
           "                  before and unchanged (its size and times) is not read again.\n"
           "                  The window opens the shelf's first disc that opens; its\n"
           "                  search finds programs on every disc, and a result on another\n"
           "                  disc opens that disc. With --catalogue, one document of all\n"
           "                  the shelf's discs instead, without a window.\n"
           "  --manifest      Print every file of the disc at root (or the current folder),\n"
           "                  inside an image too, with its size, CRC32, MD5, SHA-1 and\n"
           "                  SHA-256, and an image's own, without a window.\n"
           "  --format dat|sha256sum\n"
           "                  With --manifest: dat (the default), a Logiqx DAT, the XML\n"
           "                  of game and rom elements archives keep, with every figure;\n"
           "                  or sha256sum, the lines GNU sha256sum prints (SHA-256\n"
           "                  alone), which sha256sum -c checks in a copy of the disc.\n"
           "  --against FILE  With --check, compare the disc with the manifest FILE (a\n"
           "                  DAT or sha256sum lines) instead of checking it: every file\n"
           "                  missing, extra, different (which figures) or unreadable.\n"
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
           "      aside); --manifest: every file was read; --against: no difference;\n"
           "      --extract: the program was unpacked\n"
           "  1   --check, --catalogue: problems were found; --manifest: a file could\n"
           "      not be read; --against: differences; --extract: nothing was\n"
           "      unpacked (no such program, a damaged installer, a refusal)\n"
           "  2   wrong arguments, a root that is no folder or readable disc image\n"
           "      (--check, --catalogue, --manifest: also a folder that holds no disc),\n"
           "      or no disc chosen; --against: a manifest that cannot be read;\n"
           "      --extract: a locale no handheld language is of\n";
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

// A path or file:// URL given on the command line, from the current folder.
fs::path GivenPath(const std::string& argument, const fs::path& currentDir)
{
    return fs::absolute(currentDir / RootArgument(argument)).lexically_normal();
}

// The root the checker, the export and the manifest read: the one given, else the current folder.
fs::path CheckedRoot(const CommandLine& line, const fs::path& currentDir)
{
    return line.root ? GivenPath(*line.root, currentDir) : currentDir;
}

}  // namespace

std::optional<int> AnswerWithoutWindow(const CommandLine& line, const fs::path& currentDir, std::ostream& out,
                                       std::ostream& err)
{
    using Action = CommandLine::Action;
    // A script's mistake: said on standard error only, never in a box.
    const bool windowless = line.action == Action::Check || line.action == Action::Catalogue ||
                            line.action == Action::Manifest || line.action == Action::Extract;
    if (windowless && !line.error.empty()) {
        err << line.program << ": " << line.error << "\n" << std::flush;
        return kUsageError;
    }
    switch (line.action) {
    case Action::Help: out << HelpText(line.program) << std::flush; return 0;
    case Action::Version: out << line.program << " " << DISCSHELL_VERSION << "\n" << std::flush; return 0;
    case Action::Check:
        // Against a manifest, the copy alone is judged: a faithful copy of a
        // disc with problems is still a good copy.
        if (line.against)
            return checking::RunManifestCheck(CheckedRoot(line, currentDir), GivenPath(*line.against, currentDir), out,
                                              err);
        return checking::RunDiscCheck(CheckedRoot(line, currentDir), line.json, true, out, err);
    case Action::Manifest: return checking::RunManifest(CheckedRoot(line, currentDir), line.manifestFormat, out, err);
    case Action::Catalogue:
        if (line.shelf)
            return shelf::RunShelfCatalogue(GivenShelfFolder(line, currentDir), shelf::Library::DefaultFile(), out, err,
                                            TerminalProgress());
        if (!line.roots.empty()) {
            std::vector<fs::path> roots;
            for (const std::string& root : line.roots)
                roots.push_back(GivenPath(root, currentDir));
            return shelf::RunRootsCatalogue(roots, out, TerminalProgress());
        }
        return checking::RunCatalogueExport(CheckedRoot(line, currentDir), out, err);
    case Action::Extract: {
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
    case Action::Open: break;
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

fs::path GivenShelfFolder(const CommandLine& line, const fs::path& currentDir)
{
    return line.shelf ? GivenPath(*line.shelf, currentDir) : fs::path();
}
