#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ProgramSearch.h"
#include "catalogue/TextFile.h"
#include "installers/ProgramDetails.h"
#include "pictures/Picture.h"

namespace disc {
class DiscRoot;
}

namespace browsing {

// The chosen program's card beside the list: its icon, its name and what its
// own file says of it, read from the file Install opens.

// A choice as it stood when the program was chosen, with what choosing it
// read already, so that the card can be read away from the window while the
// user goes on, and reads neither again.
struct CardChoice {
    int32_t platform = 0;  // CurrentPlatform then
    bool oldSoft = false;  // whether Old Soft was the category
    // The category's list as choosing the category read it (CategoryListLines):
    // its name and target pairs in file order. None with no category
    // selected, or when the list could not be read.
    std::shared_ptr<const catalogue::Lines> list;
    std::string name;  // the list's 8-bit name of the program
    // Old Soft: the folders the old-software index gave for the program when
    // the click read it (none when it could not be read); nothing when no
    // click read it, and the card reads it itself.
    std::optional<catalogue::Lines> oldFolders;
};

// The file or folder a card is for: the installer Install opens, or the old
// program's first folder.
struct CardSubject {
    enum class Kind {
        Installer,
        Folder,
        NoInstaller,  // the list names none, or none that exists
        NoFolder,     // the old-software index names no folder for it
    };
    Kind kind = Kind::NoInstaller;
    std::string discPath;  // for Installer and Folder
};

// The installer InstallTarget finds over the choice's list (InstallTargetIn),
// or the first of the old program's folders. Never throws: what Install would
// report (a list without the program's target line, an index that cannot be
// read) is a card without a file.
CardSubject CardSubjectOf(const disc::DiscRoot& disc, const CardChoice& choice);

// The card as the window shows it; every text is UTF-8.
struct ProgramCard {
    pictures::Image icon;            // empty when the file carries none
    std::string name;                // the installer's preferred name, else the list's
    std::vector<std::string> lines;  // "Версия: 1.02", "Языки: EN, RU", ...
    // One line when the file is missing, damaged or empty, or is no
    // handheld's file: what it is then ("Программа для Windows", "Архив
    // ZIP: 2 установщика", "Документ PDF").
    std::string status;
    // Where the program can go, in one short line ("OPL · любая машина
    // EPOC"), and why, a sentence a rule, the programs it requires last
    // (RequisiteText, without the disc's answer); both empty for a file that
    // is no program of a handheld's.
    std::string needs;
    std::string needsWhy;
    // The programs it requires, for naming those the disc holds once its
    // installers are known (RequisiteText).
    std::vector<installers::RequiredProgram> requisites;
};

// The card's texts from the facts of its subject's file (unused for a
// subject without one).
ProgramCard CardOf(const CardChoice& choice, const CardSubject& subject, const installers::ProgramDetails& details);

// The whole reading of a card: its subject, the file's facts, the texts. For
// a thread away from the window; never throws for what is on the disc.
ProgramCard ReadProgramCard(const disc::DiscRoot& disc, const CardChoice& choice);
// The same for a subject already found (CardSubjectOf).
ProgramCard ReadProgramCard(const disc::DiscRoot& disc, const CardChoice& choice, const CardSubject& subject);

// The needs line of a program's facts: its code, a dot, its machines
// ("OPL · любая машина EPOC", "Нативная · EPOC R6"); empty without them.
std::string NeedsLine(const installers::ProgramDetails& details);

// Why: one sentence for each rule that decided, in their order, each saying
// what in the file it comes from; then one line a requisite.
std::string NeedsWhy(const installers::ProgramDetails& details);

// A required program, its names in the card's language where it has them,
// its version and UID, and when the disc is known whether it holds it:
// `heldBy` the list name of a program whose installer has that UID
// (catalogue::ProgramSearch::WithUid), empty when none does; nothing when
// the disc's installers are not known yet.
std::string RequisiteText(const installers::RequiredProgram& required,
                          const std::optional<std::string>& heldBy = std::nullopt);

// A program the card's program requires, once the disc's programs are known:
// its sentence with the disc's answer (RequisiteText), and the program of the
// disc holding it (the first, in walk order, whose installer or archive has
// its UID), which the card offers to go to.
struct CardRequisite {
    std::string text;  // UTF-8
    std::optional<catalogue::SearchHit> program;
    // The link to that program, shown ("Нужна: «Graph Library»") and as a
    // screen reader names it ("Перейти к программе «Graph Library»"); empty
    // when the disc holds none.
    std::string link;
    std::string goTo;
};

// Each requisite as the disc answers it, in their order.
std::vector<CardRequisite> RequisitesOnDisc(const catalogue::ProgramSearch& index,
                                            const std::vector<installers::RequiredProgram>& requisites);

// The card's why with its requisites' lines (the last, one a requisite) as
// the disc answers them.
std::string NeedsWhyOnDisc(const ProgramCard& card, const std::vector<CardRequisite>& onDisc);

// Everything the card says, one line a label, for a screen reader to read
// at once: the name, the facts, the needs with why, the status.
std::string CardSummary(const ProgramCard& card, const std::string& why);

// What a file that is no handheld's is, as the card names it ("Программа
// для Windows", "Архив ZIP: 2 установщика", "Документ PDF"); empty for a
// handheld's file.
std::string ForeignFileText(const installers::ProgramDetails& details);

// "512 Б", "9,8 КБ", "12 КБ", "1,2 МБ": a size as the card shows it.
std::string CardSizeText(uint64_t bytes);

// The card's one-line statuses.
inline constexpr const char* kCardNoInstaller = "Нет установщика";
inline constexpr const char* kCardNoFolder = "Нет папки";
inline constexpr const char* kCardDamaged = "Файл повреждён";
inline constexpr const char* kCardUnknownFile = "Не установщик";
inline constexpr const char* kCardEmptyInstaller = "Установщик пуст";
inline constexpr const char* kCardEmptyFolder = "Папка пуста";

// How many device pixels each icon pixel takes in a square box of `boxSide`
// logical pixels on a screen of `ratio` device pixels to one: the largest
// whole number of logical pixels at which the icon fits (at least one), in
// device pixels, never a fraction. The icon keeps its logical size on every
// screen and stays crisp.
int CardIconScale(int width, int height, int boxSide, double ratio);

}  // namespace browsing
