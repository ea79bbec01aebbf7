#include "browsing/DiscLocation.h"

#include <algorithm>
#include <system_error>

#include "disc/DiscFiles.h"
#include "disc/DiscFolder.h"

namespace browsing {

namespace fs = std::filesystem;

std::vector<fs::path> MediaRoots(const std::string& user)
{
    std::vector<fs::path> roots;
    if (!user.empty()) {
        roots.push_back(fs::path("/media") / user);
        roots.push_back(fs::path("/run/media") / user);
    }
    roots.push_back("/media");
    roots.push_back("/mnt");
    return roots;
}

bool HoldsDisc(const fs::path& folder)
{
    if (folder.empty())
        return false;
    // The rule a disc image's top is judged by too.
    return HoldsDisc(*disc::FolderFiles(), folder);
}

std::vector<fs::path> FindDiscs(const DiscSearch& search)
{
    if (HoldsDisc(search.currentDir))
        return {search.currentDir};

    if (!search.programDir.empty()) {
        for (fs::path dir = search.programDir.lexically_normal();; dir = dir.parent_path()) {
            if (HoldsDisc(dir))
                return {dir};
            if (dir == dir.parent_path())
                break;
        }
    }

    std::vector<fs::path> found;
    std::vector<fs::path> seen;  // canonical paths: /media/x may also be reached through a link
    for (const fs::path& mediaRoot : search.mediaRoots) {
        std::error_code ec;
        std::vector<fs::path> media;
        for (fs::directory_iterator it(mediaRoot, ec), end; !ec && it != end; it.increment(ec))
            media.push_back(it->path());
        std::sort(media.begin(), media.end());
        for (const fs::path& medium : media) {
            if (!HoldsDisc(medium))
                continue;
            const fs::path canonical = fs::weakly_canonical(medium, ec);
            const fs::path& key = ec ? medium : canonical;
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                continue;
            seen.push_back(key);
            found.push_back(medium);
        }
    }
    return found;
}

}  // namespace browsing
