#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "checking/Findings.h"

namespace catalogue {
struct DiscWalk;
}

// What the checker's JSON report and the catalogue export write alike: keys
// in the order given, and every text as valid UTF-8 (a byte that is not part
// of it becomes U+FFFD, so the output always parses).
namespace checking::json_output {

using Json = nlohmann::ordered_json;

template <typename T>
Json OrNull(const std::optional<T>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Two blanks an indent, without a line break at the end.
std::string Dump(const Json& json);
// Dump, then a line break.
void Write(const Json& json, std::ostream& out);
// Dump with `indent` blanks before every line, as an element of an array
// that many blanks in prints it: for writing a long array an element at a
// time.
std::string DumpIndented(const Json& json, std::size_t indent);

// The programs a finding is about, as the lists name them: [{"list", "line"}].
Json ProgramsJson(const catalogue::DiscWalk& walk, const std::vector<EntryRef>& entries);

}  // namespace checking::json_output
