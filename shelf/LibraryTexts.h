#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shelf/ShelfDisc.h"

// The library's columns that hold more than one value, as the JSON texts
// they are kept as: a list of texts (a category, languages) is an array,
// names by locale an object, an archive's programs an array of
// {"names": {locale: name}, "uid": n} ("uid" left out when there is none).
// Reading back what does not parse, or is of the wrong shape, throws
// (sql::SqlError, or nlohmann-json's own): the library is damaged.
namespace shelf::texts {

using Names = std::vector<std::pair<std::string, std::string>>;

std::string ListText(const std::vector<std::string>& list);
std::string NamesText(const Names& names);
Names NamesOf(const std::string& text);
std::string ArchivedText(const std::vector<ShelfArchived>& archived);
std::vector<ShelfArchived> ArchivedOf(const std::string& text);

// What a list column of a list's programs holds is the same for all of
// them (their category, their languages): parsed once.
class ParsedLists {
public:
    const std::vector<std::string>& Of(const std::string& text);

private:
    std::unordered_map<std::string, std::vector<std::string>> parsed_;
};

}  // namespace shelf::texts
