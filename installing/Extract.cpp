#include "installing/Extract.h"

#include <ostream>

#include "base/Cp1251.h"
#include "base/HexText.h"
#include "base/ShellError.h"
#include "catalogue/DiscPaths.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "installers/Languages.h"
#include "installing/FolderUnpack.h"
#include "installing/InstallPlan.h"

namespace installing {

namespace {

// What Install opens for one list entry, as FindProgram gives it.
ProgramOnDisc Opened(const catalogue::WalkList& list, const catalogue::WalkProgram& program,
                     const catalogue::DiscWalk& walk)
{
    ProgramOnDisc found;
    if (list.oldSoft) {
        if (!walk.oldIndexError.empty()) {
            found.error = walk.oldIndexError;
            return found;
        }
        for (const std::string& folder : program.oldFolders)
            found.folders.push_back(catalogue::kOldSoftDir + folder + "\\");
        if (found.folders.empty())
            found.error = "no folder for \"" + base::Cp1251ToUtf8(program.name) + "\" in " +
                          base::Cp1251ToUtf8(catalogue::kOldSoftIndexPath);
        return found;
    }
    if (program.installer) {
        found.file = *program.installer;
    } else if (!program.installError.empty()) {
        found.error = program.installError;
    } else {
        const std::string coll = base::Cp1251ToUtf8(catalogue::kCollDir + program.target);
        found.error = list.platform == 2
                          ? "no installer: neither " + base::Cp1251ToUtf8(catalogue::kSeries3CollDir + program.target) +
                                " nor " + coll + " exists"
                          : "no installer: " + coll + " does not exist";
    }
    return found;
}

bool SameThing(const ProgramOnDisc& a, const ProgramOnDisc& b)
{
    return a.file == b.file && a.folders == b.folders && a.error == b.error;
}

std::string Opens(const ProgramOnDisc& found)
{
    if (found.file)
        return base::Cp1251ToUtf8(*found.file);
    std::string text;
    for (const std::string& folder : found.folders)
        text += (text.empty() ? "" : ", ") + base::Cp1251ToUtf8(folder);
    return text.empty() ? found.error : text;
}

std::string OutcomeText(const UnpackedFile& file, const UnpackOptions& options)
{
    switch (file.outcome) {
    case Unpacked::Written: return "written";
    case Unpacked::Replaced: return "replaced";
    case Unpacked::AlreadyThere: return "already there";
    case Unpacked::NotWritten: break;
    }
    if (file.file->action == FileAction::InstallRecord && !options.installRecords)
        return "install record, left out";
    return "made by the program itself, not written";
}

std::string LanguageText(uint16_t language)
{
    const std::string code = installers::LanguageShortCode(language);
    const std::string locale = installers::LanguageLocale(language);
    return code.empty() ? "language " + std::to_string(language) : code + " (" + locale + ")";
}

void Report(const InstallPlan& plan, const UnpackResult& result, const UnpackOptions& options,
            const std::filesystem::path& dir, std::ostream& out)
{
    if (!plan.installers.empty()) {
        const PlannedInstaller& top = plan.installers.front();
        out << "Unpacked " << top.name << " " << top.version << " (" << plan.shownName << ") in "
            << LanguageText(top.language) << ", \"!:\" as " << top.drive << ":, into " << dir.string() << "\n";
        for (const PlannedInstaller& installer : plan.installers) {
            if (installer.parent)
                out << "  embedded: " << installer.name << " " << installer.version << " in "
                    << LanguageText(installer.language) << "\n";
            for (const PlannedRequisite& requisite : installer.requisites) {
                out << "  " << installer.name << " needs " << (requisite.name.empty() ? "" : requisite.name + " ")
                    << requisite.version << " (UID " << base::UidText(requisite.uid) << ") on the handheld first\n";
            }
        }
        for (const ShownText& text : plan.texts)
            out << "  shown while installing, not written: file " << text.record << " of "
                << plan.installers[text.installer].shownName << "\n";
    } else {
        out << "Unpacked " << plan.shownName << " into " << dir.string() << "\n";
    }
    for (const UnpackedFile& file : result.files)
        out << "  " << file.file->destination.Text() << ": " << file.host.string() << " (" << OutcomeText(file, options)
            << ")\n";
}

}  // namespace

ProgramOnDisc FindProgram(const disc::DiscRoot& disc, const std::string& program)
{
    ProgramOnDisc found;
    if (program.empty()) {
        found.error = "no program named";
        return found;
    }
    if (program[0] == '\\' || program[0] == '/') {
        const std::string path = base::Utf8ToCp1251(program);
        switch (disc.File(path).Kind()) {
        case disc::DiscFiles::Kind::RegularFile: found.file = path; break;
        case disc::DiscFiles::Kind::Directory: found.folders.push_back(path); break;
        case disc::DiscFiles::Kind::Missing: found.error = "no file or folder " + program + " on the disc"; break;
        case disc::DiscFiles::Kind::Other: found.error = base::CannotOpenFile::NamedInUtf8(program).what(); break;
        }
        return found;
    }
    const std::string name = base::Utf8ToCp1251(program);
    const catalogue::DiscWalk walk = catalogue::WalkDisc(disc);
    bool matched = false;
    for (const catalogue::WalkList& list : walk.lists) {
        for (const catalogue::WalkProgram& entry : list.programs) {
            if (entry.name != name)
                continue;
            ProgramOnDisc opened = Opened(list, entry, walk);
            if (!matched) {
                found = std::move(opened);
                matched = true;
            } else if (!SameThing(found, opened)) {
                found.notes.push_back("\"" + program + "\" is also on " + base::Cp1251ToUtf8(list.path) +
                                      ", where Install opens " + Opens(opened));
            }
            break;  // a list's first pair of the name is the one Install takes
        }
    }
    if (!matched)
        found.error = "no program named \"" + program + "\" on any list";
    return found;
}

int RunExtract(const disc::DiscRoot& disc, const ExtractRequest& request, std::ostream& out, std::ostream& err)
{
    const std::string& me = request.programName;
    PlanChoices choices;
    choices.drive = request.drive;
    if (request.locale) {
        choices.languages = installers::LanguagesOfLocale(*request.locale);
        choices.languageRequired = true;
        if (choices.languages.empty()) {
            err << me << ": no handheld language for the locale '" << *request.locale << "'\n" << std::flush;
            return kExtractUsage;
        }
    } else if (request.userLocale) {
        choices.languages = installers::LanguagesOfLocale(*request.userLocale);
    }

    const ProgramOnDisc found = FindProgram(disc, request.program);
    for (const std::string& note : found.notes)
        err << me << ": note: " << note << "\n";
    if (!found.error.empty()) {
        err << me << ": " << found.error << "\n" << std::flush;
        return kNotExtracted;
    }
    const Planned planned = found.file ? PlanDiscProgram(disc, *found.file, choices) : PlanFolders(disc, found.folders);
    if (!planned.plan) {
        err << me << ": nothing unpacked: " << planned.refusal << "\n" << std::flush;
        return kNotExtracted;
    }
    UnpackOptions options;
    options.replaceDifferent = request.replaceDifferent;
    const UnpackResult result = UnpackIntoFolder(*planned.plan, request.dir, options);
    if (!result.Ok()) {
        err << me << ": nothing unpacked: " << result.error << "\n" << std::flush;
        return kNotExtracted;
    }
    Report(*planned.plan, result, options, request.dir, out);
    out << std::flush;
    err << std::flush;
    return kExtracted;
}

}  // namespace installing
