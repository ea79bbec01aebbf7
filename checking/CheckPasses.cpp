#include "checking/CheckPasses.h"

#include <exception>
#include <memory>

#include "base/ShellError.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "pictures/Picture.h"

namespace checking::passes {

void CheckRun::Add(FindingKind kind, const std::string& file, std::optional<std::size_t> line,
                   std::optional<std::string> name, std::string message, std::vector<EntryRef> entries)
{
    report.findings.push_back(Finding{kind, file, line, std::move(name), std::move(message), std::move(entries)});
}

void CheckRun::CheckText(const std::string& file, const catalogue::Lines& lines, std::optional<std::size_t> list)
{
    std::unordered_map<std::size_t, std::size_t> programOfLine;
    if (list) {
        const std::vector<catalogue::WalkProgram>& programs = walk.lists[*list].programs;
        for (std::size_t p = programs.size(); p-- > 0;) {
            programOfLine[programs[p].line] = p;
            programOfLine[programs[p].line + 1] = p;
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (base::IsWindows1251Text(lines[i]))
            continue;
        std::vector<EntryRef> entries;
        if (const auto program = programOfLine.find(i); program != programOfLine.end())
            entries.push_back({*list, program->second});
        Add(FindingKind::NotCp1251, Shown(file), i + 1, Shown(lines[i]), "not Windows-1251 text", std::move(entries));
    }
}

const std::string& CheckRun::HostKey(const std::string& discPath)
{
    auto [known, added] = hostKeys.try_emplace(discPath);
    if (added)
        known->second = Key(discRoot.HostPath(discPath));
    return known->second;
}

std::string CheckRun::PictureProblem(const std::string& discPath, bool knownToExist)
{
    if (knownToExist && !decode)
        return {};
    const std::string& key = HostKey(discPath);
    auto [known, added] = pictureProblems.try_emplace(key);
    if (!added)
        return known->second;
    if (!knownToExist && !discRoot.FileExists(discPath)) {
        known->second = base::CannotOpenFile(discPath).what();
    } else if (decode) {
        ++report.picturesDecoded;
        try {
            std::unique_ptr<pictures::Picture> picture = pictures::LoadPicture(discPath, discRoot.FileAt(key));
            // The window draws, and so decodes, only a picture with an area.
            if (!picture->Empty())
                picture->Pixels();
        } catch (const std::exception& error) {
            known->second = error.what();
        }
    }
    return known->second;
}

}  // namespace checking::passes
