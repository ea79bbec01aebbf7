#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "checking/DiscCheck.h"

// The checker's command (RunDiscCheck) and its reports: the text one for a person, grouped by kind of
// finding, and the JSON one for scripts. Text is UTF-8 as the checker gives
// it; in JSON a byte that is not part of valid UTF-8 becomes U+FFFD, so the
// output always parses.
void WriteTextReport(const std::filesystem::path& root, const CheckReport& report, std::ostream& out);
void WriteJsonReport(const std::filesystem::path& root, const CheckReport& report, std::ostream& out);

// The JSON report of a root that cannot be checked: "root" and "error".
void WriteJsonError(const std::filesystem::path& root, const std::string& why, std::ostream& out);

// Walks and checks the disc at `root` and writes the report to `out`.
// Returns 0 for a clean disc, 1 when problems were found, 2 when the root
// cannot be used: neither a folder nor a readable disc image, or no disc
// (no Coll folder). Why then goes to `err`, or with `json` to `out` as a
// report holding "root" and "error".
int RunDiscCheck(const std::filesystem::path& root, bool json, bool decodePictures, std::ostream& out,
                 std::ostream& err);
