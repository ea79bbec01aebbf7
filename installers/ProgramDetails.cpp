#include "installers/ProgramDetails.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/Cp1251.h"
#include "base/ShellError.h"
#include "disc/DiscFiles.h"
#include "base/Sha256.h"
#include "installers/Aif.h"
#include "installers/ProgramFacts.h"
#include "installers/Sibo.h"

namespace fs = std::filesystem;

namespace installers {

namespace {

constexpr uint16_t kEnglish = 0x01;
constexpr uint16_t kAmerican = 0x0A;
constexpr uint16_t kRussian = 0x10;

// An old program's folder holds a handful of files; a folder that goes on
// for ever (a loop of links, a hostile image) is cut off here.
constexpr uint64_t kMaxFolderEntries = 100000;
constexpr int kMaxFolderDepth = 32;

using facts::IsInstaller;

bool IsNativeSiboApplication(const base::ByteReader& file)
{
    static constexpr char kMagic[] = "ImageFileType**";
    return file.Has(0, sizeof kMagic - 1) && std::memcmp(file.Data(), kMagic, sizeof kMagic - 1) == 0;
}

bool IsEnglish(uint16_t language)
{
    // Every English of the handhelds' list: British, American, Australian,
    // New Zealand, International, Canadian, South African.
    return language == kEnglish || language == kAmerican || language == 0x14 || language == 0x17 || language == 0x2F ||
           language == 0x2E || language == 0x30;
}

// An installer or a SIBO program, by the first bytes alone.
std::optional<ProgramKind> HandheldKindOf(const base::ByteReader& file)
{
    if (IsInstaller(file))
        return ProgramKind::EpocInstaller;
    if (LooksLikeSiboProgram(file))
        return IsNativeSiboApplication(file) ? ProgramKind::SiboApp : ProgramKind::SiboOpl;
    return std::nullopt;
}

ProgramName NameOf(const Text& text, uint16_t language)
{
    return ProgramName{language, text, ToUtf8(text, language)};
}

}  // namespace

namespace facts {

void AddRecords(const Installer& installer, ProgramDetails& details)
{
    details.uid = installer.uid;
    details.version = VersionText(installer);
    details.languages = installer.languages;
    details.target = installer.target;
    for (size_t i = 0; i < installer.names.size(); ++i) {
        const uint16_t language = i < installer.languages.size() ? installer.languages[i] : 0;
        details.names.push_back(NameOf(installer.names[i], language));
    }
    for (const Requisite& requisite : installer.requisites) {
        RequiredProgram required{requisite.uid, VersionText(requisite.versionMajor, requisite.versionMinor), {}};
        for (size_t i = 0; i < requisite.names.size(); ++i)
            required.names.push_back(
                NameOf(requisite.names[i], i < installer.languages.size() ? installer.languages[i] : 0));
        details.requisites.push_back(std::move(required));
    }
    details.release = ReleaseOf(installer);
    size_t embedded = 0;
    for (const FileRecord& record : installer.files) {
        const uint16_t first = installer.languages.empty() ? kEnglish : installer.languages.front();
        const uint64_t length = record.data.empty() ? 0 : record.data.front().originalLength;
        details.files.push_back(InstalledFile{ToUtf8(record.destination, first), length});
        if (record.Is(FileKind::Installer))
            ++embedded;
    }
    details.embeddedInstallers = embedded;
    // An embedded installer's damage fails the install as its own does.
    details.problems = AllProblems(installer);
}

void AddIcon(const Aif& aif, ProgramDetails& details)
{
    if (const AifIcon* icon = LargestIcon(aif))
        details.icon = icon->picture;
}

void AddAifProblem(const base::ReadError& error, ProgramDetails& details)
{
    details.problems.push_back(std::string("application information file: ") + error.what());
}

bool IsInstaller(const base::ByteReader& file)
{
    return file.Has(0, 12) && file.U32(8) == kInstallerUid;
}

}  // namespace facts

namespace {

using namespace facts;

void ReadEpoc(const base::ByteReader& file, ProgramDetails& details)
{
    const Installer installer = ReadInstaller(file);
    AddRecords(installer, details);
    details.code = CodeOfInstaller(file, installer);
    details.machines = ReachOf(*details.release, details.code);
    if (installer.aif) {
        try {
            AddIcon(ReadInstallerAif(file, installer), details);
        } catch (const base::ReadError& error) {
            AddAifProblem(error, details);
        }
    }
}

void ReadSibo(const base::ByteReader& file, ProgramDetails& details)
{
    const SiboProgram program = ReadSiboProgram(file);
    details.kind = program.kind == SiboKind::NativeApplication ? ProgramKind::SiboApp : ProgramKind::SiboOpl;
    details.target = Target::Epoc16;
    details.code.Add(CodeOfFile(file));
    details.release = Release::Epoc16;
    details.machines = ReachOf(Release::Epoc16, details.code, true);
    if (!program.name.empty())
        details.names.push_back(ProgramName{0, Text{program.name, false}, base::Cp1251ToUtf8(program.name)});
    if (program.icon)
        details.icon = PicToImage(*program.icon);
}

// An archive's handheld programs, each read as a file of its own; their
// damage is the archive's, as a user who unpacks it meets it.
void ReadArchived(const base::ByteReader& file, ProgramDetails& details)
{
    const ArchiveListing listing = ReadArchive(
        file, kMaxProgramFileBytes, [](const base::ByteReader& prefix) { return HandheldKindOf(prefix).has_value(); },
        [&](const std::string& path, std::vector<uint8_t> bytes) {
            ArchivedProgram program{path, ReadProgramDetails(bytes)};
            if (!program.details.error.empty())
                details.problems.push_back("in the archive, " + path + ": " + program.details.error);
            for (const std::string& problem : program.details.problems)
                details.problems.push_back("in the archive, " + path + ": " + problem);
            details.archive.programs.push_back(std::move(program));
        });
    details.archive.format = listing.format;
    details.archive.entries = listing.entries;
    for (const std::string& problem : listing.problems)
        details.problems.push_back(problem);
}

void ReadFacts(const std::vector<uint8_t>& bytes, ProgramDetails& details)
{
    const base::ByteReader file(bytes);
    try {
        // The kind is known from the first bytes, so a damaged file still
        // says what it was meant to be.
        if (const std::optional<ProgramKind> handheld = HandheldKindOf(file)) {
            details.kind = *handheld;
            if (details.kind == ProgramKind::EpocInstaller)
                ReadEpoc(file, details);
            else
                ReadSibo(file, details);
        } else if ((details.foreign = ForeignFormatOf(file))) {
            details.kind = KindOf(*details.foreign);
            if (details.kind == ProgramKind::Archive)
                ReadArchived(file, details);
        }
    } catch (const base::ReadError& error) {
        details.error = error.what();
    }
}

// Sizes of every file below a folder, counted through the disc's listings.
void AddFolder(const disc::DiscFiles& files, const fs::path& dir, int depth, uint64_t& entriesLeft,
               ProgramDetails& details)
{
    std::vector<disc::DiscFiles::Entry> entries;
    if (depth > kMaxFolderDepth || !files.List(dir, entries))
        return;
    for (const disc::DiscFiles::Entry& entry : entries) {
        if (entriesLeft == 0)
            return;
        --entriesLeft;
        const fs::path path = dir / entry.name;
        if (entry.kind == disc::DiscFiles::Kind::Directory) {
            AddFolder(files, path, depth + 1, entriesLeft, details);
        } else if (entry.kind == disc::DiscFiles::Kind::RegularFile) {
            ++details.fileCount;
            details.size += files.SizeOf(path).value_or(0);
        }
    }
}

}  // namespace

const char* ProgramKindKey(ProgramKind kind)
{
    switch (kind) {
    case ProgramKind::EpocInstaller: return "epoc-sis";
    case ProgramKind::SiboOpl: return "sibo-opl";
    case ProgramKind::SiboApp: return "sibo-app";
    case ProgramKind::Folder: return "folder";
    case ProgramKind::PcProgram: return "pc-program";
    case ProgramKind::Archive: return "archive";
    case ProgramKind::Document: return "document";
    case ProgramKind::Unknown: break;
    }
    return "unknown";
}

bool IsHandheldKind(ProgramKind kind)
{
    return kind == ProgramKind::EpocInstaller || kind == ProgramKind::SiboOpl || kind == ProgramKind::SiboApp;
}

ProgramKind KindOf(ForeignFormat format)
{
    switch (format) {
    case ForeignFormat::DosProgram:
    case ForeignFormat::WindowsProgram:
    case ForeignFormat::WindowsInstaller: return ProgramKind::PcProgram;
    case ForeignFormat::Zip:
    case ForeignFormat::Archive: return ProgramKind::Archive;
    case ForeignFormat::Pdf:
    case ForeignFormat::Html:
    case ForeignFormat::Rtf:
    case ForeignFormat::Text:
    case ForeignFormat::OfficeDocument: return ProgramKind::Document;
    }
    return ProgramKind::Unknown;
}

ProgramKind ProgramKindOf(const base::ByteReader& file)
{
    if (const std::optional<ProgramKind> handheld = HandheldKindOf(file))
        return *handheld;
    if (const std::optional<ForeignFormat> foreign = ForeignFormatOf(file))
        return KindOf(*foreign);
    return ProgramKind::Unknown;
}

std::string ProblemsText(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& problem : problems)
        text += (text.empty() ? "" : "; ") + problem;
    return text;
}

ProgramDetails ReadProgramDetails(const std::vector<uint8_t>& bytes, Hashing hashing)
{
    ProgramDetails details;
    details.size = bytes.size();
    if (hashing == Hashing::Sha256)
        details.sha256 = base::Sha256Hex(bytes.data(), bytes.size());
    ReadFacts(bytes, details);
    return details;
}

ProgramDetails ReadProgramDetails(const std::string& discPath, const disc::DiscFile& file, Hashing hashing)
{
    // Read first: an installer, by far the most asked for, costs no look at
    // its kind beside the reading.
    std::vector<uint8_t> bytes;
    const disc::ReadOutcome outcome = file.Read(kMaxProgramFileBytes, bytes);
    return ReadProgramDetails(discPath, file, outcome, bytes, hashing);
}

ProgramDetails ReadProgramDetails(const std::string& discPath, const disc::DiscFile& file, disc::ReadOutcome outcome,
                                  const std::vector<uint8_t>& bytes, Hashing hashing)
{
    switch (outcome) {
    case disc::ReadOutcome::Read: return ReadProgramDetails(bytes, hashing);
    case disc::ReadOutcome::TooBig: {
        ProgramDetails details;
        details.size = file.Size().value_or(0);
        details.error = "larger than " + std::to_string(kMaxProgramFileBytes >> 20) + " MB";
        return details;
    }
    case disc::ReadOutcome::CannotOpen: break;
    }
    if (file.Kind() == disc::DiscFiles::Kind::Directory) {
        ProgramDetails details;
        details.kind = ProgramKind::Folder;
        uint64_t entriesLeft = kMaxFolderEntries;
        AddFolder(file.Files(), file.Host(), 0, entriesLeft, details);
        return details;
    }
    ProgramDetails details;
    details.error = base::CannotOpenFile(discPath).what();
    details.cannotOpen = true;
    return details;
}

bool NamedAs(const ProgramDetails& details, const std::string& cp1251)
{
    for (const ProgramName& name : details.names) {
        if (base::Cp1251CanSpell(name.utf8) && base::Cp1251EqualIgnoringCase(cp1251, base::Utf8ToCp1251(name.utf8)))
            return true;
    }
    return false;
}

const ArchivedProgram* ArchivedProgramFor(const ProgramDetails& details, const std::string& listNameCp1251)
{
    const std::vector<ArchivedProgram>& programs = details.archive.programs;
    for (const ArchivedProgram& program : programs) {
        if (NamedAs(program.details, listNameCp1251))
            return &program;
    }
    return programs.empty() ? nullptr : &programs.front();
}

const ProgramName* PreferredName(const ProgramDetails& details)
{
    const auto with = [&](auto wanted) -> const ProgramName* {
        const auto found = std::find_if(details.names.begin(), details.names.end(),
                                        [&](const ProgramName& name) { return wanted(name.language); });
        return found == details.names.end() ? nullptr : &*found;
    };
    if (const ProgramName* russian = with([](uint16_t language) { return language == kRussian; }))
        return russian;
    if (const ProgramName* english = with(IsEnglish))
        return english;
    return details.names.empty() ? nullptr : &details.names.front();
}

bool InDiscCodePage(const ProgramName& name)
{
    constexpr int kDiscCodePage = 1251;
    return !name.text.utf16 && (name.language == 0 || LanguageCodePage(name.language) == kDiscCodePage);
}

std::string NameLocale(const ProgramName& name)
{
    const std::string locale = name.language == 0 ? std::string() : LanguageLocale(name.language);
    return locale.empty() ? "und" : locale;
}

}  // namespace installers
