/*
 * Turns lists, names and archived programs into compact JSON and back. Writing builds an ordered
 * Json and ends in Dumped; reading starts in Parsed, except for the text of an empty archive,
 * which is recognised as it stands. Text that does not parse is thrown with SQLite's own
 * corruption code, so sql::IsDamage counts it as a damaged file.
 */
#include "shelf/LibraryTexts.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "shelf/LibrarySql.h"

namespace shelf::texts {

namespace {

using Json = nlohmann::ordered_json;

// Most programs are no archive's: their column is this, read without parsing.
constexpr const char* kNoneArchived = "[]";

std::string Dumped(const Json& json)
{
    // Bytes that are not UTF-8 become U+FFFD, where the default handler would throw. An indent of
    // -1 gives one line with no added spaces.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// What our own writing put in a JSON column; a column that does not parse
// is damage.
Json Parsed(const std::string& text)
{
    // With exceptions turned off, a failed parse comes back as a discarded value, which is turned
    // into an SqlError below.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        throw sql::SqlError{SQLITE_CORRUPT, "a kept value does not parse"};
    return json;
}

Json NamesJson(const Names& names)
{
    Json json = Json::object();
    // ordered_json keeps keys as inserted, so names are read back in the order they were given;
    // the plain json type would sort them by locale.
    for (const auto& [locale, name] : names)
        json[locale] = name;
    return json;
}

Names NamesOfJson(const Json& json)
{
    Names names;
    for (const auto& [locale, name] : json.items())
        names.emplace_back(locale, name.get<std::string>());
    return names;
}

}  // namespace

std::string ListText(const std::vector<std::string>& list)
{
    return Dumped(Json(list));
}

std::string NamesText(const Names& names)
{
    return Dumped(NamesJson(names));
}

Names NamesOf(const std::string& text)
{
    return NamesOfJson(Parsed(text));
}

std::string ArchivedText(const std::vector<ShelfArchived>& archived)
{
    if (archived.empty())
        return kNoneArchived;
    Json list = Json::array();
    for (const ShelfArchived& program : archived) {
        Json item = Json::object();
        item["names"] = NamesJson(program.names);
        if (program.uid)
            item["uid"] = *program.uid;
        list.push_back(std::move(item));
    }
    return Dumped(list);
}

std::vector<ShelfArchived> ArchivedOf(const std::string& text)
{
    std::vector<ShelfArchived> archived;
    if (text == kNoneArchived)
        return archived;
    for (const Json& item : Parsed(text)) {
        ShelfArchived program;
        program.names = NamesOfJson(item.at("names"));
        // A missing key means no UID, which stays distinct from a UID of 0.
        if (item.contains("uid"))
            program.uid = item.at("uid").get<uint32_t>();
        archived.push_back(std::move(program));
    }
    return archived;
}

const std::vector<std::string>& ParsedLists::Of(const std::string& text)
{
    // The key is the column's raw text, so equal texts share one vector. The reference returned
    // stays valid while later texts are added, since an unordered_map does not move its elements
    // when it grows.
    auto [known, added] = parsed_.try_emplace(text);
    if (added) {
        for (const Json& item : Parsed(text))
            known->second.push_back(item.get<std::string>());
    }
    return known->second;
}

}  // namespace shelf::texts
