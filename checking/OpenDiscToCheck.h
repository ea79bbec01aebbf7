#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "disc/DiscRoot.h"

namespace checking {

// The disc at `root` for the checker and the export: nothing when it cannot
// be used (neither a folder nor a readable disc image, or no Coll folder),
// after saying why on `err`, or with `json` as a report of its own on `out`
// (WriteJsonError).
std::optional<disc::DiscRoot> OpenDiscToCheck(const std::filesystem::path& root, bool json, std::ostream& out,
                                              std::ostream& err);

// Why a root cannot be checked, in the checker's words ("no such folder or
// file", "no disc there: it holds no Coll folder", ...); empty when it can.
std::string WhyNotChecked(const disc::DiscOpening& opening);

// The JSON report of a root that cannot be checked: "root" and "error".
void WriteJsonError(const std::filesystem::path& root, const std::string& why, std::ostream& out);

}  // namespace checking
