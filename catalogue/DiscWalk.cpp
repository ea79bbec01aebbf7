#include "catalogue/DiscPaths.h"
#include "catalogue/DiscWalk.h"

#include <filesystem>
#include <vector>
#include <optional>
#include <unordered_map>
#include <utility>

#include "catalogue/CategoryTree.h"
#include "disc/DiscRoot.h"
#include "catalogue/Lookups.h"
#include "base/ParallelFor.h"
#include "base/ShellError.h"

namespace catalogue {

namespace {

class Walker {
public:
    explicit Walker(const disc::DiscRoot& disc) : disc_(disc) {}

    DiscWalk Run()
    {
        ReadScreenshotIndex();
        const std::vector<CategoryNode>& tree = CategoryTree();
        for (int32_t platform = 1; platform <= 3; ++platform) {
            // The platform's own root first, so that its nodes name the list;
            // then the categories of the other roots, which the shell reads
            // from this platform's folder when chosen after this root.
            for (std::size_t root = 0; root < tree.size(); ++root) {
                if (PlatformOfNodeText(tree[root].text) == platform)
                    Visit(platform, tree[root], {root}, true);
            }
            for (std::size_t root = 0; root < tree.size(); ++root) {
                if (PlatformOfNodeText(tree[root].text) == platform)
                    continue;
                for (std::size_t child = 0; child < tree[root].children.size(); ++child)
                    Visit(platform, tree[root].children[child], {root, child}, false);
            }
        }
        // Each list read in the order the disc gives them fastest.
        std::vector<std::filesystem::path> hosts;
        for (const WalkList& list : walk_.lists)
            hosts.push_back(disc_.File(list.path).Host());
        for (const std::size_t l : disc::ReadOrder(disc_.Files(), hosts))
            ReadPrograms(l);
        FindInstallers();
        return std::move(walk_);
    }

private:
    void ReadScreenshotIndex()
    {
        try {
            walk_.screenshotIndex = LoadLines(disc_, kScreenshotIndexPath);
        } catch (const base::CannotOpenFile& error) {
            walk_.indexError = error.what();
        }
        const Lines& index = walk_.screenshotIndex;
        const std::size_t consulted = ConsultedScreenshotLines(index);
        for (std::size_t i = 0; i < consulted; i += 2) {
            std::string image = ScreenshotPath(index[i + 1]);
            auto [known, added] = imageExists_.try_emplace(image, false);
            if (added)
                known->second = disc_.FileExists(image);
            walk_.indexImageExists.push_back(known->second);
            if (known->second)
                screenshots_[index[i]].push_back(std::move(image));
        }
    }

    void Visit(int32_t platform, const CategoryNode& node, const TreePath& at, bool ownRoot)
    {
        const std::string path = CategoryListPath(platform, node.text);
        auto [known, added] = listAt_.try_emplace(path, kMissing);
        if (added && disc_.EntryExists(path)) {
            known->second = walk_.lists.size();
            WalkList list;
            list.platform = platform;
            list.path = path;
            list.nodeText = node.text;
            list.node = at;
            list.oldSoft = IsOldSoftNodeText(node.text);
            walk_.lists.push_back(std::move(list));
        }
        if (known->second != kMissing) {
            WalkList& list = walk_.lists[known->second];
            list.nodes.push_back(at);
            list.underOwnRoot = list.underOwnRoot || ownRoot;
        }
        for (std::size_t child = 0; child < node.children.size(); ++child) {
            TreePath below = at;
            below.push_back(child);
            Visit(platform, node.children[child], below, ownRoot);
        }
    }

    void ReadPrograms(std::size_t l)
    {
        WalkList& list = walk_.lists[l];
        try {
            list.lines = LoadLines(disc_, list.path);
        } catch (const base::CannotOpenFile& error) {
            list.error = error.what();
            return;
        }
        const Lines& lines = list.lines;
        // The first pair of each name, which installing it reads.
        std::unordered_map<std::string, std::size_t> firstLine;
        for (std::size_t i = 0; i < lines.size(); i += 2)
            firstLine.try_emplace(lines[i], i);

        for (std::size_t i = 0; i < lines.size(); i += 2) {
            WalkProgram program;
            program.name = lines[i];
            program.line = i;
            if (list.oldSoft)
                ReadOldSoft(program);
            else
                ReadInstaller(list, firstLine.at(lines[i]), program, {l, list.programs.size()});
            list.programs.push_back(std::move(program));
        }
    }

    void ReadInstaller(const WalkList& list, std::size_t first, WalkProgram& program,
                       std::pair<std::size_t, std::size_t> at)
    {
        const Lines& lines = list.lines;
        if (first + 1 >= lines.size()) {
            program.installError = base::ListIndexOutOfBounds(static_cast<long long>(first + 1)).what();
        } else {
            program.target = lines[first + 1];
            // Series3 looks in its own folder first; the others alike.
            std::string key = (list.platform == 2 ? "2" : "-") + program.target;
            auto [known, added] = targetAt_.try_emplace(std::move(key), targets_.size());
            if (added)
                targets_.push_back({list.platform, program.target});
            awaiting_.push_back({at, known->second});
        }
        if (const auto found = screenshots_.find(program.name); found != screenshots_.end())
            program.screenshots = found->second;
    }

    // Each target looked for once, several at a time (a stat or three each,
    // for thousands of programs), then given to every program naming it.
    void FindInstallers()
    {
        std::vector<std::optional<std::string>> found(targets_.size());
        base::ParallelFor(targets_.size(), [&](std::size_t i) {
            found[i] = InstallerOfTarget(disc_, targets_[i].first, targets_[i].second);
        });
        for (const auto& [at, target] : awaiting_)
            walk_.lists[at.first].programs[at.second].installer = found[target];
    }

    void ReadOldSoft(WalkProgram& program)
    {
        if (!walk_.oldIndexRead) {
            walk_.oldIndexRead = true;
            try {
                walk_.oldIndex = LoadLines(disc_, kOldSoftIndexPath);
            } catch (const base::CannotOpenFile& error) {
                walk_.oldIndexError = error.what();
            }
        }
        if (walk_.oldIndexError.empty())
            program.oldFolders = OldSoftFoldersIn(walk_.oldIndex, program.name);
    }

    static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

    const disc::DiscRoot& disc_;
    DiscWalk walk_;
    std::unordered_map<std::string, std::size_t> listAt_;
    std::unordered_map<std::string, bool> imageExists_;
    std::unordered_map<std::string, Lines> screenshots_;
    std::unordered_map<std::string, std::size_t> targetAt_;  // -> targets_
    std::vector<std::pair<int32_t, std::string>> targets_;   // platform and target line, each once
    // Each program with a target line (its list and place) and its target.
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::size_t>> awaiting_;
};

}  // namespace

DiscWalk WalkDisc(const disc::DiscRoot& disc)
{
    return Walker(disc).Run();
}

const CategoryNode* TreeNodeAt(const TreePath& path)
{
    const std::vector<CategoryNode>* level = &CategoryTree();
    const CategoryNode* node = nullptr;
    for (std::size_t index : path) {
        if (index >= level->size())
            return nullptr;
        node = &(*level)[index];
        level = &node->children;
    }
    return node;
}

}  // namespace catalogue
