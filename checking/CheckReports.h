#pragma once

#include <filesystem>
#include <ostream>

#include "checking/DiscCheck.h"

namespace catalogue {
struct DiscWalk;
}

namespace checking {

// The checker's command (RunDiscCheck) and its reports: the text one for a person, grouped by kind of
// finding, and the JSON one for scripts. Text is UTF-8 as the checker gives
// it; in JSON a byte that is not part of valid UTF-8 becomes U+FFFD, so the
// output always parses.
void WriteTextReport(const std::filesystem::path& root, const CheckReport& report, std::ostream& out);
// Problems go under "findings" and notes under "notes", each grouped by kind;
// with the walk the report was made from, each finding names the programs it
// is about ("programs": their lists and lines).
void WriteJsonReport(const std::filesystem::path& root, const CheckReport& report, std::ostream& out,
                     const catalogue::DiscWalk* walk = nullptr);

// Walks and checks the disc at `root` and writes the report to `out`.
// Returns its exit code (ExitCodes.h): 0 for a clean disc (notes aside), 1
// when problems were found, 2 when the root cannot be used: neither a folder
// nor a readable disc image, or no disc (no Coll folder). Why then goes to
// `err`, or with `json` to `out` as a report holding "root" and "error".
int RunDiscCheck(const std::filesystem::path& root, bool json, bool decodePictures, std::ostream& out,
                 std::ostream& err);

}  // namespace checking
