#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "checking/DiscCheck.h"

namespace disc {
class DiscRoot;
}
namespace catalogue {
struct DiscWalk;
struct WalkList;
}  // namespace catalogue

namespace checking {

// The catalogue export (--catalogue): every program of every list as JSON,
// one object a list entry, with what its installer says of it and what the
// checker found about it. The problems come from the same check run as the
// checker's own report would, so the two always agree.

// The category a list's programs are given (their "category"): the node
// texts from the root down, UTF-8, as the tree shows them, under the list's
// own platform's root where it is shown there.
std::vector<std::string> ListCategory(const catalogue::WalkList& list);

// Writes the catalogue of a disc walked and checked (CheckDisc, with
// Hashing::Sha256 for the installers' SHA-256).
void WriteCatalogue(const std::filesystem::path& root, const disc::DiscRoot& disc, const catalogue::DiscWalk& walk,
                    const CheckReport& report, std::ostream& out);

// Opens, walks and checks the disc at `root` (decoding every screenshot, as
// --check does) and writes its catalogue to `out`. Returns what RunDiscCheck
// would: 0 for a clean disc (notes aside), 1 with problems, 2 for a root
// that cannot be used, which gives a report of its own, {"root", "error"}.
int RunCatalogueExport(const std::filesystem::path& root, std::ostream& out, std::ostream& err);

}  // namespace checking
