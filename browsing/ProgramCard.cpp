/*
 * Turns the program chosen in the list into the texts and icon shown beside it. CardSubjectOf
 * settles which installer or folder stands for the choice, ReadProgramCard reads the facts of it,
 * and CardOf makes the name, lines, status and needs from those facts with no disc at hand.
 * Nothing is kept between calls: CardChoice, CardSubject, ProgramDetails and ProgramCard values
 * carry everything. Whether the disc holds the required programs is a second pass, once a search
 * index exists: RequisitesOnDisc asks it, and NeedsWhyOnDisc swaps the answers into the why that
 * CardOf made.
 */
#include "browsing/ProgramCard.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "base/Cp1251.h"
#include "base/HexText.h"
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

// Codes keep the order of the file and a repeat is dropped by looking for it in the text built so
// far: EN, RU, EN gives "EN, RU".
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
    // Adding half a unit before dividing rounds to the nearest tenth: 10035 bytes in units of 1024
    // give 100862 / 1024 = 98, shown as "9,8".
    const uint64_t tenths = (bytes * 10 + unit / 2) / unit;
    // The rounded tenths are tested, not the bytes, so 10189 bytes, which round to 100 tenths,
    // read "10 КБ" and never "10,0 КБ".
    if (tenths < 100)
        return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " " + name;
    return std::to_string((bytes + unit / 2) / unit) + " " + name;
}

// The status of a file that was found: damaged, of no kind, no handheld's,
// or empty.
std::string InstallerStatus(const ProgramDetails& details)
{
    // Damage goes first, since a file that failed to read may also look empty or of unknown kind,
    // and those answers would hide the failure.
    if (!details.error.empty() || !details.problems.empty())
        return kCardDamaged;
    // Asked before the kind, so that a file of no bytes is called empty even when its kind is
    // Unknown.
    if (details.size == 0)
        return kCardEmptyInstaller;
    if (details.kind == ProgramKind::Unknown)
        return kCardUnknownFile;
    if (details.kind == ProgramKind::EpocInstaller && details.files.empty())
        return kCardEmptyInstaller;
    // Empty for a handheld's own file, so a sound installer leaves the status line blank.
    return ForeignFileText(details);
}

// "2 установщика", "5 программ": a count with its noun's Russian form.
std::string Counted(std::size_t count, const char* one, const char* few, const char* many)
{
    // The last two digits decide first, because 11 to 14 take the "many" form whatever their last
    // digit: 21 takes "one" and 22 "few", but 12 and 112 take "many".
    const std::size_t tens = count % 100;
    const std::size_t units = count % 10;
    const char* noun = tens >= 11 && tens <= 14 ? many : units == 1 ? one : units >= 2 && units <= 4 ? few : many;
    return std::to_string(count) + " " + noun;
}

std::string CodeWord(const installers::ProgramCode& code)
{
    if (code.opl && code.native)
        return "OPL и нативная";
    if (code.opl)
        return "OPL";
    if (code.native)
        return "Нативная";
    return {};
}

// The release matters only within the EightBit and Unicode families. For EightBit, R5 is tested
// before anyOplRuntime, so a program needing R5 is never said to run on any EPOC machine.
std::string MachinesWord(const installers::MachineReach& reach)
{
    using Family = installers::MachineReach::Family;
    using installers::Release;
    switch (reach.family) {
    case Family::Sibo: return reach.anyOplRuntime ? "любая машина SIBO" : "машины SIBO";
    case Family::EightBit:
        if (reach.from == Release::R5)
            return "EPOC R5";
        return reach.anyOplRuntime ? "любая машина EPOC" : "EPOC R3–R5";
    case Family::Unicode: return reach.from == Release::R6 ? "EPOC R6" : "EPOC R5U и R6";
    }
    return {};
}

// Each rule in a sentence, with what in the file it comes from.
std::string RuleSentence(installers::ReachRule rule)
{
    using installers::ReachRule;
    switch (rule) {
    case ReachRule::SiboInstaller: return "Установщик для SIBO: так говорит версия установщика в его заголовке (0x10).";
    case ReachRule::SiboProgram:
        return "Программа SIBO: её файл начинается заголовком SIBO (OPLObjectFile** или ImageFileType**).";
    case ReachRule::Release3:
        return "Установщик выпусков EPOC R3–R5 (второй UID 0x1000006D) с версией установщика ниже 100: "
               "его ставит любая машина этих выпусков.";
    case ReachRule::Release5:
        return "Установщик выпусков EPOC R3–R5 (второй UID 0x1000006D) с версией установщика 100 и выше: "
               "нужна программа установки EPOC R5.";
    case ReachRule::Release5Unicode:
        return "Установщик EPOC R5 с Юникодом: в его заголовке стоит признак Юникода, машины без Юникода его не "
               "ставят.";
    case ReachRule::Release6: return "Установщик EPOC R6 (второй UID 0x10003A12): его ставят только машины R6.";
    case ReachRule::OplAnyRuntime:
        return "Код только на OPL (переведённые модули): его выполняет любая среда OPL этих машин, "
               "в том числе вне карманного компьютера.";
    case ReachRule::NativeHandheld:
        return "Есть машинный код (образ EPOC32 или SIBO): он идёт только на самом карманном компьютере.";
    case ReachRule::NoCode: return "Среди файлов нет распознанного кода: машины названы по установщику.";
    case ReachRule::UnicodeCode: return "Код собран для выпусков с Юникодом (R5U, R6), хотя установщик — для R3–R5.";
    case ReachRule::EightBitCode: return "Код собран для выпусков без Юникода (R3–R5), хотя установщик — с Юникодом.";
    }
    // A rule with no case here gives an empty sentence, which NeedsWhy leaves out without a blank
    // line.
    return {};
}

// The OPL runtime a module names, when it names one.
std::string RuntimeSentence(const installers::ProgramCode& code)
{
    // Both the runtime and its UID are optional: no runtime gives no sentence, and a runtime
    // without a UID gives the version alone.
    if (!code.oplRuntime)
        return {};
    std::string text = "Модули OPL требуют среду OPL версии " + base::HexText(code.oplRuntime->version, 4);
    if (code.oplRuntime->uid)
        text += " (UID среды " + base::UidText(*code.oplRuntime->uid) + ")";
    return text + ".";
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
            // Folders the click read count even when there are none: an empty list then means
            // NoFolder, and the index is not read a second time.
            subject.kind = folders.empty() ? CardSubject::Kind::NoFolder : CardSubject::Kind::Folder;
            if (!folders.empty())
                subject.discPath = catalogue::kOldSoftDir + folders.front() + "\\";
            return subject;
        }
        // The subject still has its default kind here, so a choice without a list is NoInstaller.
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
        // The kind and path may be half set when the exception comes, so both are put back: only
        // Installer and Folder subjects carry a path.
        subject.discPath.clear();
    }
    return subject;
}

ProgramCard CardOf(const CardChoice& choice, const CardSubject& subject, const ProgramDetails& details)
{
    ProgramCard card;
    // Set before the switch, so that the cards returned early still show the list's name beside
    // their status.
    card.name = base::Cp1251ToUtf8(choice.name);
    switch (subject.kind) {
    case CardSubject::Kind::NoInstaller: card.status = kCardNoInstaller; return card;
    case CardSubject::Kind::NoFolder: card.status = kCardNoFolder; return card;
    case CardSubject::Kind::Folder:
        // The folder was only named by the index; the facts must confirm that a folder was read
        // before its size and count are shown.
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

    // Tested before InstallerStatus, so a file that cannot be opened counts as no installer rather
    // than a damaged one, and gets no size line.
    if (details.cannotOpen) {
        card.status = kCardNoInstaller;
        return card;
    }
    // An archive's card is that of the program in it the list names.
    const installers::ArchivedProgram* archived = installers::ArchivedProgramFor(details, choice.name);
    // From here the facts come from `shown`, the archived program when one matches, while the
    // status further down is asked of the whole file.
    const ProgramDetails& shown = archived ? archived->details : details;
    if (const installers::ProgramName* name = installers::PreferredName(shown); name && !name->utf8.empty())
        card.name = name->utf8;
    card.icon = shown.icon;
    if (!shown.version.empty())
        card.lines.push_back("Версия: " + shown.version);
    if (const std::string languages = LanguagesText(shown.languages); !languages.empty())
        card.lines.push_back("Языки: " + languages);
    card.lines.push_back("Размер: " + CardSizeText(shown.size));
    if (shown.target)
        card.lines.push_back("Система: " + TargetText(*shown.target));
    // Takes `details`, not `shown`: a card describing one program of an archive still says "Архив
    // ZIP: 2 установщика", and damage to the archive itself is still told.
    card.status = InstallerStatus(details);
    card.needs = NeedsLine(shown);
    card.needsWhy = NeedsWhy(shown);
    // Must be the same list NeedsWhy was given, in the same `shown`: NeedsWhyOnDisc counts these
    // to know how many last lines to take off.
    card.requisites = shown.requisites;
    return card;
}

std::string NeedsLine(const ProgramDetails& details)
{
    // NeedsWhy has the same guard, so a file without known machines, or one that failed to read,
    // gets neither text.
    if (!details.machines || !details.error.empty())
        return {};
    const std::string code = CodeWord(details.code);
    const std::string machines = MachinesWord(*details.machines);
    return code.empty() ? machines : code + " · " + machines;
}

std::string NeedsWhy(const ProgramDetails& details)
{
    if (!details.machines || !details.error.empty())
        return {};
    std::string why;
    // Line breaks go between sentences, never after the last. NeedsWhyOnDisc finds the last line
    // by its preceding break and relies on this.
    const auto add = [&why](const std::string& sentence) {
        if (!sentence.empty())
            why += (why.empty() ? "" : "\n") + sentence;
    };
    for (installers::ReachRule rule : details.machines->rules)
        add(RuleSentence(rule));
    add(RuntimeSentence(details.code));
    // Requisites must stay last, one line each. RequisiteText is never empty, so add drops none
    // and the line count matches the requisite count.
    for (const installers::RequiredProgram& required : details.requisites)
        add(RequisiteText(required));
    return why;
}

std::string RequisiteText(const installers::RequiredProgram& required, const std::optional<std::string>& heldBy)
{
    // The name a reader of this disc reads first, as for the program's own.
    ProgramDetails names;
    // PreferredName takes whole program facts, so the required program's names are put into
    // otherwise blank ones.
    names.names = required.names;
    std::string text = "Сначала нужна программа";
    if (const installers::ProgramName* name = installers::PreferredName(names); name && !name->utf8.empty())
        text += " «" + name->utf8 + "»";
    text += " " + required.version + " (UID " + base::UidText(required.uid) + ")";
    // Three answers: no value adds nothing, an empty string says the disc lacks the program, and a
    // name says which program holds it.
    if (heldBy)
        text += heldBy->empty() ? ": на этом диске её нет" : ": есть на диске, «" + *heldBy + "»";
    return text + ".";
}

std::vector<CardRequisite> RequisitesOnDisc(const catalogue::ProgramSearch& index,
                                            const std::vector<installers::RequiredProgram>& requisites)
{
    std::vector<CardRequisite> onDisc;
    for (const installers::RequiredProgram& required : requisites) {
        CardRequisite requisite;
        const std::vector<catalogue::SearchMatch> holders = index.WithUid(required.uid);
        if (holders.empty()) {
            // The empty string is passed on purpose: leaving the argument out would mean the disc
            // is not known yet, and the sentence would not say the program is missing.
            requisite.text = RequisiteText(required, std::string());
        } else {
            const std::string name = base::Cp1251ToUtf8(holders.front().hit->name);
            requisite.text = RequisiteText(required, name);
            // The hit itself is copied, so the card does not hold on to the match's pointer.
            requisite.program = *holders.front().hit;
            requisite.link = "Нужна: «" + name + "»";
            requisite.goTo = "Перейти к программе «" + name + "»";
        }
        // Added whether held or not, so the result has one entry for each requisite, in the same
        // order.
        onDisc.push_back(std::move(requisite));
    }
    return onDisc;
}

std::string NeedsWhyOnDisc(const ProgramCard& card, const std::vector<CardRequisite>& onDisc)
{
    // The requisites are the why's last lines, one each.
    std::string why = card.needsWhy;
    // Takes one line off the end for each requisite. With two of them, "A\nB\nC" becomes "A\nB",
    // then "A". The loop also stops once nothing is left.
    for (std::size_t i = 0; i < card.requisites.size() && !why.empty(); ++i) {
        const std::size_t end = why.rfind('\n');
        // Without a break the remaining text is a single line, so all of it goes.
        why.erase(end == std::string::npos ? 0 : end);
    }
    for (const CardRequisite& requisite : onDisc)
        why += (why.empty() ? "" : "\n") + requisite.text;
    return why;
}

// The why is a parameter, not read from the card, so the caller can pass the text with the disc's
// answers from NeedsWhyOnDisc. Empty parts leave no blank line.
std::string CardSummary(const ProgramCard& card, const std::string& why)
{
    std::string summary;
    const auto add = [&summary](const std::string& line) {
        if (!line.empty())
            summary += (summary.empty() ? "" : "\n") + line;
    };
    add(card.name);
    for (const std::string& line : card.lines)
        add(line);
    add(card.needs);
    add(why);
    add(card.status);
    return summary;
}

std::string ForeignFileText(const ProgramDetails& details)
{
    if (!details.foreign)
        return {};
    using installers::ForeignFormat;
    switch (*details.foreign) {
    case ForeignFormat::DosProgram: return "Программа для DOS";
    case ForeignFormat::WindowsProgram: return "Программа для Windows";
    case ForeignFormat::WindowsInstaller: return "Установщик для Windows";
    case ForeignFormat::Zip:
    case ForeignFormat::Archive: {
        std::string format = details.archive.format;
        // toupper is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast through unsigned char.
        for (char& c : format)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::vector<installers::ArchivedProgram>& programs = details.archive.programs;
        const std::string archive = "Архив " + (format.empty() ? std::string("ZIP") : format);
        // Must come before all_of, which is true for an empty range and would call an archive
        // without programs one of 0 installers.
        if (programs.empty())
            return archive + " без программ";
        // One program of another kind changes the noun for all: two EPOC installers are "2
        // установщика", an installer and something else "2 программы".
        const bool installersOnly = std::all_of(programs.begin(), programs.end(), [](const auto& program) {
            return program.details.kind == ProgramKind::EpocInstaller;
        });
        return archive + ": " +
               (installersOnly ? Counted(programs.size(), "установщик", "установщика", "установщиков")
                               : Counted(programs.size(), "программа", "программы", "программ"));
    }
    case ForeignFormat::Pdf: return "Документ PDF";
    case ForeignFormat::Html: return "Страница HTML";
    case ForeignFormat::Rtf: return "Документ RTF";
    case ForeignFormat::Text: return "Текстовый файл";
    case ForeignFormat::OfficeDocument: return "Офисный документ";
    }
    return {};
}

ProgramCard ReadProgramCard(const disc::DiscRoot& disc, const CardChoice& choice)
{
    return ReadProgramCard(disc, choice, CardSubjectOf(disc, choice));
}

ProgramCard ReadProgramCard(const disc::DiscRoot& disc, const CardChoice& choice, const CardSubject& subject)
{
    ProgramDetails details;
    // The other kinds have no path to read; CardOf answers for them without looking at the facts.
    if (subject.kind == CardSubject::Kind::Installer || subject.kind == CardSubject::Kind::Folder) {
        try {
            details = installers::ReadProgramDetails(subject.discPath, disc.File(subject.discPath),
                                                     installers::Reading::Card);
        } catch (const std::exception&) {
            // Only memory runs out here; the card says the file is unreadable.
            details = ProgramDetails{};
            // InstallerStatus asks only whether the error is empty, so this text is never shown;
            // it makes an installer's card say the file is damaged.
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
    // Whole division gives how often the icon fits each way, and the smaller count wins: 24 by 48
    // in a box of 96 gives min(4, 2) = 2. An icon larger than the box gives 0, raised to 1, so it
    // keeps its size and overflows the box. A side of zero or less skips the division.
    const int logical = width <= 0 || height <= 0 ? 1 : std::max(1, std::min(boxSide / width, boxSide / height));
    // The cast cuts the fraction off: 2 logical pixels at a ratio of 1.25 are 2.5, so 2 device
    // pixels. The lower bound keeps a ratio below one from giving 0.
    return std::max(1, static_cast<int>(logical * ratio));
}

}  // namespace browsing
