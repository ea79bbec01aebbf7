#include "browsing/ProgramCard.h"

#include <algorithm>
#include <exception>

#include "base/Cp1251.h"
#include "catalogue/DiscPaths.h"
#include "disc/DiscRoot.h"
#include "catalogue/Lookups.h"
#include "installers/Languages.h"

namespace browsing {

using installers::ProgramDetails;
using installers::ProgramKind;

namespace {

std::string TargetText(installers::Target target)
{
    switch (target) {
    case installers::Target::Epoc32: return "EPOC32";
    case installers::Target::Epoc16: return "EPOC16";
    }
    return {};
}

std::string LanguagesText(const std::vector<uint16_t>& languages)
{
    std::string text;
    for (uint16_t language : languages) {
        const std::string code = installers::LanguageShortCode(language);
        // A code no handheld knows says nothing to the reader.
        if (code.empty() || text.find(code) != std::string::npos)
            continue;
        text += (text.empty() ? "" : ", ") + code;
    }
    return text;
}

// One decimal below ten units, with the Russian decimal comma.
std::string UnitsText(uint64_t bytes, uint64_t unit, const char* name)
{
    const uint64_t tenths = (bytes * 10 + unit / 2) / unit;
    if (tenths < 100)
        return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " " + name;
    return std::to_string((bytes + unit / 2) / unit) + " " + name;
}

// The status of a file that was found: damaged, of no kind, or empty.
std::string InstallerStatus(const ProgramDetails& details)
{
    if (!details.error.empty() || !details.problems.empty())
        return kCardDamaged;
    if (details.size == 0)
        return kCardEmptyInstaller;
    if (details.kind == ProgramKind::Unknown)
        return kCardUnknownFile;
    if (details.kind == ProgramKind::EpocInstaller && details.files.empty())
        return kCardEmptyInstaller;
    return {};
}

}  // namespace

CardSubject CardSubjectOf(const disc::DiscRoot& disc, const CardChoice& choice)
{
    CardSubject subject;
    try {
        if (choice.oldSoft) {
            // Install opens every folder named; the card tells of the first.
            const catalogue::Lines folders =
                choice.oldFolders ? *choice.oldFolders : catalogue::OldSoftFolders(disc, choice.name);
            subject.kind = folders.empty() ? CardSubject::Kind::NoFolder : CardSubject::Kind::Folder;
            if (!folders.empty())
                subject.discPath = catalogue::kOldSoftDir + folders.front() + "\\";
            return subject;
        }
        if (!choice.list)
            return subject;
        if (std::optional<std::string> installer =
                catalogue::InstallTargetIn(disc, choice.platform, *choice.list, choice.name)) {
            subject.kind = CardSubject::Kind::Installer;
            subject.discPath = *installer;
        }
    } catch (const std::exception&) {
        // Install reports it when clicked; the card only says there is nothing.
        subject.kind = choice.oldSoft ? CardSubject::Kind::NoFolder : CardSubject::Kind::NoInstaller;
        subject.discPath.clear();
    }
    return subject;
}

ProgramCard CardOf(const CardChoice& choice, const CardSubject& subject, const ProgramDetails& details)
{
    ProgramCard card;
    card.name = base::Cp1251ToUtf8(choice.name);
    switch (subject.kind) {
    case CardSubject::Kind::NoInstaller: card.status = kCardNoInstaller; return card;
    case CardSubject::Kind::NoFolder: card.status = kCardNoFolder; return card;
    case CardSubject::Kind::Folder:
        if (details.kind != ProgramKind::Folder) {
            card.status = kCardNoFolder;
            return card;
        }
        card.lines.push_back("Размер: " + CardSizeText(details.size));
        card.lines.push_back("Файлов: " + std::to_string(details.fileCount));
        if (details.fileCount == 0)
            card.status = kCardEmptyFolder;
        return card;
    case CardSubject::Kind::Installer: break;
    }

    if (details.cannotOpen) {
        card.status = kCardNoInstaller;
        return card;
    }
    if (const installers::ProgramName* name = installers::PreferredName(details); name && !name->utf8.empty())
        card.name = name->utf8;
    card.icon = details.icon;
    if (!details.version.empty())
        card.lines.push_back("Версия: " + details.version);
    if (const std::string languages = LanguagesText(details.languages); !languages.empty())
        card.lines.push_back("Языки: " + languages);
    card.lines.push_back("Размер: " + CardSizeText(details.size));
    if (details.target)
        card.lines.push_back("Система: " + TargetText(*details.target));
    card.status = InstallerStatus(details);
    return card;
}

ProgramCard ReadProgramCard(const disc::DiscRoot& disc, const CardChoice& choice)
{
    const CardSubject subject = CardSubjectOf(disc, choice);
    ProgramDetails details;
    if (subject.kind == CardSubject::Kind::Installer || subject.kind == CardSubject::Kind::Folder) {
        try {
            details = installers::ReadProgramDetails(subject.discPath, disc.File(subject.discPath));
        } catch (const std::exception&) {
            // Only memory runs out here; the card says the file is unreadable.
            details = ProgramDetails{};
            details.error = "not read";
        }
    }
    return CardOf(choice, subject, details);
}

std::string CardSizeText(uint64_t bytes)
{
    constexpr uint64_t kKilo = 1024;
    constexpr uint64_t kMega = kKilo * 1024;
    if (bytes < kKilo)
        return std::to_string(bytes) + " Б";
    // What would round to "1024 КБ" is a megabyte.
    if (bytes < kMega - kKilo / 2)
        return UnitsText(bytes, kKilo, "КБ");
    return UnitsText(bytes, kMega, "МБ");
}

int CardIconScale(int width, int height, int boxSide, double ratio)
{
    const int logical = width <= 0 || height <= 0 ? 1 : std::max(1, std::min(boxSide / width, boxSide / height));
    return std::max(1, static_cast<int>(logical * ratio));
}

}  // namespace browsing
