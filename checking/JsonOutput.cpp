/*
 * Turns JSON values into indented text and gives findings their list-and-line references. Write
 * and DumpIndented both go through Dump, so they share its layout and its replacement of bad
 * UTF-8.
 */
#include "checking/JsonOutput.h"

#include "base/Cp1251.h"
#include "catalogue/DiscWalk.h"

namespace checking::json_output {

std::string Dump(const Json& json)
{
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

void Write(const Json& json, std::ostream& out)
{
    out << Dump(json) << "\n";
}

std::string DumpIndented(const Json& json, std::size_t indent)
{
    const std::string text = Dump(json);
    const std::string blanks(indent, ' ');
    std::string indented;
    indented.reserve(text.size() + text.size() / 8);
    indented += blanks;
    // Blanks go in after a line break too: with an indent of 4, a two-line text gets four before
    // either line.
    for (char c : text) {
        indented += c;
        if (c == '\n')
            indented += blanks;
    }
    return indented;
}

Json ProgramsJson(const catalogue::DiscWalk& walk, const std::vector<EntryRef>& entries)
{
    Json programs = Json::array();
    for (const EntryRef& entry : entries) {
        const catalogue::WalkList& list = walk.lists[entry.list];
        programs.push_back(
            Json{{"list", base::Cp1251ToUtf8(list.path)}, {"line", list.programs[entry.program].line + 1}});
    }
    return programs;
}

}  // namespace checking::json_output
