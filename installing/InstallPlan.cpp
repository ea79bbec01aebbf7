#include "installing/InstallPlan.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "base/ByteReader.h"
#include "base/Cp1251.h"
#include "base/HexText.h"
#include "base/ShellError.h"
#include "disc/DiscRoot.h"
#include "installers/ProgramDetails.h"
#include "installers/Sibo.h"

namespace installing {

namespace {

using installers::FileKind;
using installers::FileRecord;
using installers::Installer;

// A refusal on the way to a plan; what() is the whole message.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A destination as a message quotes it: control characters shown as '?'.
std::string Quoted(const std::string& text)
{
    std::string shown;
    for (const char c : text)
        shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return "\"" + shown + "\"";
}

std::string LanguagesText(const std::vector<uint16_t>& languages)
{
    std::string text;
    for (const uint16_t language : languages) {
        const std::string code = installers::LanguageShortCode(language);
        text += (text.empty() ? "" : ", ") + (code.empty() ? "0x" + base::HexDigitsUpper(language, 4) : code);
    }
    return text;
}

bool KnownKind(const FileRecord& record)
{
    return record.kind <= static_cast<uint32_t>(FileKind::Mime);
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The handheld's file names ignore letter case: every file's folders take
// the spelling the plan named them by first, and of two files at one place
// the one written last stays. A file that another's path runs through
// cannot be both.
void SettlePlaces(InstallPlan& plan)
{
    std::map<std::string, std::string> spelling;  // folded path so far -> the first spelling of its last name
    const auto key = [](const DevicePath& path, std::size_t parts) {
        std::string text(1, path.drive);
        for (std::size_t i = 0; i < parts; ++i)
            text += "\\" + FoldedName(path.parts[i]);
        return text;
    };
    for (PlannedFile& file : plan.files) {
        for (std::size_t i = 0; i < file.destination.parts.size(); ++i) {
            const auto [at, added] = spelling.try_emplace(key(file.destination, i + 1), file.destination.parts[i]);
            file.destination.parts[i] = at->second;
        }
    }
    std::map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < plan.files.size(); ++i)
        last[key(plan.files[i].destination, plan.files[i].destination.parts.size())] = i;
    std::vector<PlannedFile> kept;
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const DevicePath& path = plan.files[i].destination;
        if (last[key(path, path.parts.size())] != i)
            continue;
        for (std::size_t parts = 1; parts < path.parts.size(); ++parts) {
            if (const auto file = last.find(key(path, parts)); file != last.end()) {
                const PlannedFile& other = plan.files[file->second];
                const std::string which = other.record == 0 || plan.installers.empty()
                                              ? plan.shownName + ": " + Quoted(other.destination.Text())
                                              : plan.installers[other.installer].shownName + ": file " +
                                                    std::to_string(other.record) + " (" +
                                                    Quoted(other.destination.Text()) + ")";
                throw Refused(which + " is also a folder on the way to " + Quoted(path.Text()));
            }
        }
        kept.push_back(std::move(plan.files[i]));
    }
    plan.files = std::move(kept);
}

class EpocPlanner {
public:
    EpocPlanner(InstallPlan& plan, const PlanChoices& choices) : plan_(plan), choices_(choices) {}

    // One installer whose bytes start at `base` in the plan's source, and all
    // it carries, in the order the handheld installs them: its file list
    // from the last record to the first, an embedded installer where its
    // record comes, then its install record.
    void Plan(const Installer& installer, uint64_t base, uint64_t length, std::optional<std::size_t> parent,
              const std::string& shownName)
    {
        // The checker's reason: the damage of the installer and of all it carries.
        if (!parent) {
            if (const std::vector<std::string> problems = installers::AllProblems(installer); !problems.empty())
                throw Refused(shownName + " is damaged: " + installers::ProblemsText(problems));
        }
        if (installer.compressed)
            throw Refused(shownName + ": its files are compressed, which unpacking does not read");
        for (std::size_t r = 0; r < installer.files.size(); ++r) {
            if (installer.files[r].conditional)
                throw Refused(shownName + ": file " + std::to_string(r + 1) +
                              " is installed only when a condition holds on the handheld (IF ... ENDIF), "
                              "which unpacking cannot tell");
            if (!KnownKind(installer.files[r]))
                throw Refused(shownName + ": file " + std::to_string(r + 1) + " is of a kind unknown here (" +
                              std::to_string(installer.files[r].kind) + ")");
        }

        PlannedInstaller planned;
        planned.shownName = shownName;
        planned.uid = installer.uid;
        planned.version = installers::VersionText(installer);
        planned.bytes = {0, base, length};
        planned.parent = parent;
        const std::vector<uint16_t> preferred = Preferred(parent);
        planned.languages = LanguageChoices(installer, preferred);
        const bool hasPreferred = std::find_first_of(installer.languages.begin(), installer.languages.end(),
                                                     preferred.begin(), preferred.end()) != installer.languages.end();
        if (!parent && choices_.languageRequired && !hasPreferred)
            throw Refused(shownName +
                          " has no language asked for (its languages: " + LanguagesText(installer.languages) + ")");
        planned.language = planned.languages.front();
        const std::size_t languageIndex = static_cast<std::size_t>(
            std::find(installer.languages.begin(), installer.languages.end(), planned.language) -
            installer.languages.begin());
        const bool sibo = installer.target == installers::Target::Epoc16;
        planned.drive = choices_.drive != 0 ? Upper(choices_.drive) : sibo ? kDefaultSiboDrive : kDefaultEpocDrive;
        planned.sibo = sibo;
        if (languageIndex < installer.names.size())
            planned.name = installers::ToUtf8(installer.names[languageIndex], planned.language);
        for (const installers::Requisite& requisite : installer.requisites) {
            const std::string version = installers::VersionText(requisite.versionMajor, requisite.versionMinor);
            const std::string name = languageIndex < requisite.names.size()
                                         ? installers::ToUtf8(requisite.names[languageIndex], planned.language)
                                         : "";
            planned.requisites.push_back({requisite.uid, version, name});
        }
        const std::size_t index = plan_.installers.size();
        plan_.installers.push_back(planned);

        const uint8_t* data = plan_.sources.front().bytes->data() + base;
        for (std::size_t r = installer.files.size(); r-- > 0;)
            PlanRecord(installer, r, languageIndex, index, base, shownName);
        // SIBO keeps no record of what it installed.
        if (!sibo) {
            PlannedFile record;
            record.action = FileAction::InstallRecord;
            record.destination = InstallRecordPath(planned.name, installer.uid);
            record.made = InstallRecordBytes(data, installer, languageIndex, planned.drive);
            record.installer = index;
            plan_.files.push_back(std::move(record));
        }
    }

private:
    // An embedded installer's language: the one its parent installs in
    // first, then the ones asked for.
    std::vector<uint16_t> Preferred(std::optional<std::size_t> parent) const
    {
        std::vector<uint16_t> preferred;
        if (parent)
            preferred.push_back(plan_.installers[*parent].language);
        preferred.insert(preferred.end(), choices_.languages.begin(), choices_.languages.end());
        return preferred;
    }

    void PlanRecord(const Installer& installer, std::size_t r, std::size_t languageIndex, std::size_t index,
                    uint64_t base, const std::string& shownName)
    {
        const FileRecord& record = installer.files[r];
        const std::size_t number = r + 1;
        const std::string which = shownName + ": file " + std::to_string(number);
        const std::size_t variant = record.perLanguage ? languageIndex : 0;
        if (variant >= record.data.size())
            throw Refused(which + " has no data for its language");
        const installers::FileData& data = record.data[variant];
        const ByteRange bytes{0, base + data.offset, data.length};
        const uint16_t language = plan_.installers[index].language;
        switch (static_cast<FileKind>(record.kind)) {
        case FileKind::Text: plan_.texts.push_back({index, number, bytes, record.details}); return;
        case FileKind::Installer: {
            if (variant >= record.embedded.size())
                throw Refused(which + ": its embedded installer cannot be read");
            Plan(record.embedded[variant], base + data.offset, data.length, index,
                 shownName + ", embedded installer " + std::to_string(number));
            return;
        }
        case FileKind::File:
        case FileKind::Mime:
        case FileKind::Run:
        case FileKind::Null: break;
        }
        const std::string destination = installers::ToUtf8(record.destination, language);
        if (destination.starts_with('!'))
            plan_.choosesDrive = true;
        Destination place = ReadDestination(destination, plan_.installers[index].drive);
        if (!place.refusal.empty())
            throw Refused(which + " (" + Quoted(destination) + "): refused for " + place.refusal);
        PlannedFile file;
        file.destination = std::move(place.path);
        file.installer = index;
        file.record = number;
        file.details = record.details;
        if (record.Is(FileKind::Null)) {
            file.action = FileAction::MadeByProgram;
            file.bytes = {0, 0, 0};
        } else {
            file.action = record.Is(FileKind::Run) ? FileAction::WriteAndRun : FileAction::Write;
            file.bytes = bytes;
        }
        plan_.files.push_back(std::move(file));
    }

    InstallPlan& plan_;
    const PlanChoices& choices_;
};

// A SIBO program's place: the folder of its kind on the drive, under the
// disc's name when it fits the handheld's eight letters and three, else the
// program's own name (an OPL application's), else the disc's name cut short.
DevicePath SiboPlace(const std::string& discName, const installers::SiboProgram& program, char drive)
{
    const std::size_t dot = discName.rfind('.');
    const std::string stem = discName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : discName.substr(dot + 1, 3);
    std::string name = discName;
    if (stem.empty() || stem.size() > 8 || (dot != std::string::npos && discName.size() - dot - 1 > 3)) {
        const std::string own = program.name.substr(0, program.name.find('.'));
        const std::string base = !own.empty() && own.size() <= 8 ? own : stem.substr(0, 8);
        name = extension.empty() ? base : base + "." + extension;
    }
    std::string folder = "APP";
    if (program.kind == installers::SiboKind::OplModule)
        folder = "OPO";
    else if (program.kind == installers::SiboKind::NativeApplication && FoldedName(extension) == "img")
        folder = "IMG";
    return DevicePath{drive, {folder, base::Cp1251ToUtf8(name)}};
}

std::string DiscName(const std::string& discPath)
{
    const std::size_t cut = discPath.find_last_of("\\/");
    return cut == std::string::npos ? discPath : discPath.substr(cut + 1);
}

class FolderPlanner {
public:
    FolderPlanner(const disc::DiscRoot& disc, InstallPlan& plan) : disc_(disc), plan_(plan) {}

    void Plan(const std::string& discPath)
    {
        const disc::DiscFile folder = disc_.File(discPath);
        const std::string shown = base::Cp1251ToUtf8(discPath);
        if (folder.Kind() != disc::DiscFiles::Kind::Directory)
            throw Refused("no folder " + shown);
        std::filesystem::path host = folder.Host();
        if (host.filename().empty())
            host = host.parent_path();
        const std::string name = host.filename().string();
        if (const std::string why = NameRefusal(name); !why.empty())
            throw Refused(shown + ": refused for " + why);
        Walk(host, {name}, shown, 0);
    }

private:
    void Walk(const std::filesystem::path& dir, const std::vector<std::string>& parts, const std::string& shown,
              int depth)
    {
        if (depth > kMaxFolderDepth)
            throw Refused(shown + ": folders nested more than " + std::to_string(kMaxFolderDepth) + " deep");
        std::vector<disc::DiscFiles::Entry> entries;
        if (!disc_.Files().List(dir, entries))
            throw Refused("Cannot open folder " + shown);
        std::sort(entries.begin(), entries.end(),
                  [](const disc::DiscFiles::Entry& a, const disc::DiscFiles::Entry& b) { return a.name < b.name; });
        for (const disc::DiscFiles::Entry& entry : entries) {
            const std::string path = shown + (shown.ends_with("\\") ? "" : "\\") + entry.name;
            if (const std::string why = NameRefusal(entry.name); !why.empty())
                throw Refused(path + ": refused for " + why);
            std::vector<std::string> below = parts;
            below.push_back(entry.name);
            const std::filesystem::path host = dir / entry.name;
            const disc::DiscFiles::Kind kind = disc_.Files().KindOf(host);
            if (kind == disc::DiscFiles::Kind::Directory) {
                Walk(host, below, path, depth + 1);
                continue;
            }
            if (kind == disc::DiscFiles::Kind::Other)
                continue;  // a socket or a device: nothing a program is made of
            if (plan_.files.size() >= kMaxFolderFiles)
                throw Refused(shown + ": more than " + std::to_string(kMaxFolderFiles) + " files");
            auto bytes = std::make_shared<std::vector<uint8_t>>();
            switch (disc_.Files().Read(host, kMaxFolderBytes - total_, *bytes)) {
            case disc::ReadOutcome::Read: break;
            case disc::ReadOutcome::TooBig:
                throw Refused(path + ": more than " + std::to_string(kMaxFolderBytes >> 20) + " MB in all");
            case disc::ReadOutcome::CannotOpen: throw Refused(base::CannotOpenFile::NamedInUtf8(path).what());
            }
            total_ += bytes->size();
            PlannedFile file;
            file.destination = DevicePath{0, below};
            file.bytes = {plan_.sources.size(), 0, bytes->size()};
            plan_.files.push_back(std::move(file));
            plan_.sources.push_back({base::Utf8ToCp1251(path), std::move(bytes)});
        }
    }

    const disc::DiscRoot& disc_;
    InstallPlan& plan_;
    uint64_t total_ = 0;
};

}  // namespace

const uint8_t* InstallPlan::Data(const ByteRange& range) const
{
    if (range.length == 0 || range.source >= sources.size())
        return nullptr;
    return sources[range.source].bytes->data() + range.offset;
}

std::vector<uint16_t> LanguageChoices(const Installer& installer, const std::vector<uint16_t>& preferred)
{
    std::vector<uint16_t> choices;
    for (const uint16_t language : preferred)
        if (std::find(installer.languages.begin(), installer.languages.end(), language) != installer.languages.end() &&
            std::find(choices.begin(), choices.end(), language) == choices.end())
            choices.push_back(language);
    for (const uint16_t language : installer.languages)
        if (std::find(choices.begin(), choices.end(), language) == choices.end())
            choices.push_back(language);
    return choices;
}

Planned PlanProgramFile(const std::string& discPath, std::shared_ptr<const std::vector<uint8_t>> bytes,
                        const PlanChoices& choices)
{
    Planned planned;
    InstallPlan plan;
    plan.shownName = base::Cp1251ToUtf8(discPath);
    plan.sources.push_back({discPath, bytes});
    const base::ByteReader file(*bytes);
    try {
        if (choices.drive != 0 && !(Upper(choices.drive) >= 'A' && Upper(choices.drive) <= 'Z'))
            throw Refused(std::string("no drive ") + choices.drive + ": on a handheld");
        switch (installers::ProgramKindOf(file)) {
        case installers::ProgramKind::EpocInstaller: {
            plan.kind = PlanKind::EpocInstaller;
            Installer installer;
            try {
                installer = installers::ReadInstaller(file);
            } catch (const base::ReadError& error) {
                throw Refused(plan.shownName + " is damaged: " + error.what());
            }
            EpocPlanner(plan, choices).Plan(installer, 0, bytes->size(), std::nullopt, plan.shownName);
            SettlePlaces(plan);
            break;
        }
        case installers::ProgramKind::SiboOpl:
        case installers::ProgramKind::SiboApp: {
            plan.kind = PlanKind::SiboProgram;
            installers::SiboProgram program;
            try {
                program = installers::ReadSiboProgram(file);
            } catch (const base::ReadError& error) {
                throw Refused(plan.shownName + " is damaged: " + error.what());
            }
            PlannedFile only;
            only.destination =
                SiboPlace(DiscName(discPath), program, choices.drive != 0 ? Upper(choices.drive) : kDefaultSiboDrive);
            for (const std::string& part : only.destination.parts)
                if (const std::string why = NameRefusal(part); !why.empty())
                    throw Refused(plan.shownName + ": refused for " + why);
            only.bytes = {0, 0, bytes->size()};
            plan.files.push_back(std::move(only));
            break;
        }
        case installers::ProgramKind::Folder:
        case installers::ProgramKind::PcProgram:
        case installers::ProgramKind::Archive:
        case installers::ProgramKind::Document:
        case installers::ProgramKind::Unknown:
            throw Refused(plan.shownName + " is neither an EPOC installer nor a SIBO program (" +
                          std::to_string(bytes->size()) + (bytes->size() == 1 ? " byte)" : " bytes)"));
        }
    } catch (const Refused& refused) {
        planned.refusal = refused.what();
        return planned;
    }
    planned.plan = std::move(plan);
    return planned;
}

Planned PlanDiscProgram(const disc::DiscRoot& disc, const std::string& discPath, const PlanChoices& choices)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    const std::string shown = base::Cp1251ToUtf8(discPath);
    Planned planned;
    switch (disc.File(discPath).Read(installers::kMaxProgramFileBytes, *bytes)) {
    case disc::ReadOutcome::Read: return PlanProgramFile(discPath, std::move(bytes), choices);
    case disc::ReadOutcome::TooBig:
        planned.refusal = shown + " is larger than " + std::to_string(installers::kMaxProgramFileBytes >> 20) + " MB";
        break;
    case disc::ReadOutcome::CannotOpen: planned.refusal = base::CannotOpenFile(discPath).what(); break;
    }
    return planned;
}

Planned PlanFolders(const disc::DiscRoot& disc, const std::vector<std::string>& discPaths)
{
    Planned planned;
    InstallPlan plan;
    plan.kind = PlanKind::Folders;
    for (const std::string& path : discPaths)
        plan.shownName += (plan.shownName.empty() ? "" : ", ") + base::Cp1251ToUtf8(path);
    try {
        FolderPlanner planner(disc, plan);
        for (const std::string& path : discPaths)
            planner.Plan(path);
    } catch (const Refused& refused) {
        planned.refusal = refused.what();
        return planned;
    }
    planned.plan = std::move(plan);
    return planned;
}

}  // namespace installing
