#include "checking/FindingKinds.h"

#include <cstddef>
#include <iterator>

namespace checking {

namespace {

struct KindRow {
    FindingKind kind;
    const char* key;
    const char* title;
    Severity severity;
};

// One row a kind, in the enum's order.
constexpr KindRow kKindRows[] = {
    {FindingKind::UnreadableList, "unreadable-list", "Lists that cannot be read or are over the limits",
     Severity::Problem},
    {FindingKind::MissingInstaller, "missing-installer", "Programs whose installer is missing", Severity::Problem},
    {FindingKind::DamagedInstaller, "damaged-installer", "Installers that are damaged or cannot be read",
     Severity::Problem},
    {FindingKind::NotAnInstaller, "not-an-installer", "Files opened as installers that are no installer",
     Severity::Problem},
    {FindingKind::WrongPlatform, "wrong-platform", "Installers for another platform than their list",
     Severity::Problem},
    {FindingKind::BadScreenshot, "bad-screenshot", "Screenshots missing or failing", Severity::Problem},
    {FindingKind::OddIndex, "odd-index", "Screenshot index with an odd number of lines", Severity::Problem},
    {FindingKind::OldSoftFolder, "old-soft-folder", "Old Soft entries without a folder or with several",
     Severity::Problem},
    {FindingKind::NotCp1251, "not-windows-1251", "Names that are not Windows-1251 text", Severity::Problem},
    {FindingKind::UnreachedFile, "unreached-file", "Installers and pictures that no list reaches", Severity::Problem},
    {FindingKind::UnreachedList, "unreached-list", "Category lists that no node of the tree reaches",
     Severity::Problem},
    {FindingKind::NameMismatch, "name-mismatch", "Programs listed under a name their installer does not give",
     Severity::Note},
    {FindingKind::SharedUid, "shared-uid", "Installers that share one UID", Severity::Note},
    {FindingKind::NotAHandheldFile, "not-a-handheld-file", "Programs for the PC, archives and documents in the lists",
     Severity::Note},
    {FindingKind::MissingRequisite, "missing-requisite", "Programs required first that the disc does not carry",
     Severity::Note},
};

// A kind finds its row by its value: the rows are the kinds, in order.
constexpr bool RowsInKindOrder()
{
    if (std::size(kKindRows) != std::size(kFindingKinds))
        return false;
    for (std::size_t i = 0; i < std::size(kKindRows); ++i) {
        if (kKindRows[i].kind != kFindingKinds[i] || static_cast<std::size_t>(kKindRows[i].kind) != i)
            return false;
    }
    return true;
}
static_assert(RowsInKindOrder(), "kKindRows must hold every kind of kFindingKinds, in the enum's order");

const KindRow& RowOf(FindingKind kind)
{
    return kKindRows[static_cast<std::size_t>(kind)];
}

}  // namespace

Severity FindingSeverity(FindingKind kind)
{
    return RowOf(kind).severity;
}

const char* FindingKey(FindingKind kind)
{
    return RowOf(kind).key;
}

const char* FindingTitle(FindingKind kind)
{
    return RowOf(kind).title;
}

}  // namespace checking
