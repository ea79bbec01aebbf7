#include "browsing/ProgramFinderLogic.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "browsing/BackgroundWork.h"
#include "browsing/MainFormLogic.h"
#include "browsing/MainView.h"
#include "catalogue/CategoryTree.h"
#include "disc/DiscRoot.h"
#include "catalogue/DiscWalk.h"
#include "base/ListOrder.h"
#include "installers/ProgramDetails.h"

namespace browsing {

namespace {

// The root the platform's categories are chosen under.
std::optional<std::size_t> PlatformRoot(int32_t platform)
{
    const std::vector<catalogue::CategoryNode>& tree = catalogue::CategoryTree();
    for (std::size_t root = 0; root < tree.size(); ++root) {
        if (catalogue::PlatformOfNodeText(tree[root].text) == platform)
            return root;
    }
    return std::nullopt;
}

// The row that shows names[index] once the list has sorted them.
std::size_t ListRowOf(const std::vector<std::string>& names, std::size_t index)
{
    const std::vector<std::size_t> order = base::ListOrderOf(names);
    for (std::size_t row = 0; row < order.size(); ++row) {
        if (order[row] == index)
            return row;
    }
    return index;
}

}  // namespace

std::unique_ptr<catalogue::ProgramSearch> BuildProgramSearch(const disc::DiscRoot& disc)
{
    catalogue::DiscWalk walk;
    try {
        walk = catalogue::WalkDisc(disc);
    } catch (const std::exception&) {
        // Nothing on the disc makes the walk throw; without memory the
        // search simply finds nothing.
        walk = catalogue::DiscWalk{};
    }
    catalogue::InstallerNamesByPath installers;
    try {
        installers = ReadInstallerNames(disc, walk);
    } catch (const std::exception&) {
        // Likewise: without memory for them, no installer adds names.
        installers.clear();
    }
    // The search keeps its own copy of every name: the walk can go.
    return std::make_unique<catalogue::ProgramSearch>(walk, installers);
}

catalogue::InstallerNamesByPath ReadInstallerNames(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk)
{
    // Every installer once, however many programs or disc paths name it.
    struct Pending {
        std::filesystem::path host;
        std::vector<std::string> discPaths;
    };
    std::vector<Pending> pending;
    std::unordered_map<std::string, std::size_t> byDiscPath;
    std::unordered_map<std::string, std::size_t> byHost;
    for (const catalogue::WalkList& list : walk.lists) {
        for (const catalogue::WalkProgram& program : list.programs) {
            if (!program.installer || !byDiscPath.try_emplace(*program.installer, 0).second)
                continue;
            const disc::DiscFile file = disc.File(*program.installer);
            const auto [at, added] = byHost.try_emplace(file.Host().string(), pending.size());
            if (added)
                pending.push_back(Pending{file.Host(), {}});
            pending[at->second].discPaths.push_back(*program.installer);
        }
    }
    // In the order the disc gives its files fastest: an archive read in
    // list order would be read again from its start for most installers.
    std::vector<std::filesystem::path> hosts;
    for (const Pending& installer : pending)
        hosts.push_back(installer.host);
    catalogue::InstallerNamesByPath names;
    for (const std::size_t i : disc::ReadOrder(disc.Files(), hosts)) {
        const Pending& installer = pending[i];
        const catalogue::InstallerNames read =
            InstallerNamesOf(installer.discPaths.front(), disc.FileAt(installer.host));
        for (const std::string& discPath : installer.discPaths)
            names.emplace(discPath, read);
    }
    return names;
}

catalogue::InstallerNames InstallerNamesOf(const std::string& discPath, const disc::DiscFile& file)
{
    catalogue::InstallerNames names;
    try {
        const installers::ProgramDetails details =
            installers::ReadProgramDetails(discPath, file, installers::Reading::Names);
        if (!details.error.empty())
            return names;
        // An archive's programs are found by their names and UIDs as an
        // installer of their own would be.
        const auto add = [&names](const installers::ProgramDetails& program) {
            if (!program.error.empty())
                return;
            for (const installers::ProgramName& name : program.names) {
                // Names in the disc's code page stay as their bytes.
                if (installers::InDiscCodePage(name))
                    names.names.push_back(catalogue::InstallerName{name.text.bytes, false});
                else
                    names.names.push_back(catalogue::InstallerName{name.utf8, true});
            }
            if (program.uid)
                names.uids.push_back(*program.uid);
        };
        add(details);
        for (const installers::ArchivedProgram& archived : details.archive.programs)
            add(archived.details);
    } catch (const std::exception&) {
        // Without memory for its facts an installer only adds no names.
        names = catalogue::InstallerNames{};
    }
    return names;
}

ProgramFinderLogic::ProgramFinderLogic(MainView& view, MainFormLogic& form) : view_(view), form_(form) {}

void ProgramFinderLogic::SetIndex(std::shared_ptr<const catalogue::ProgramSearch> index)
{
    index_ = std::move(index);
}

void ProgramFinderLogic::BuildIndex(BackgroundWork& work, const disc::DiscRoot& disc, std::function<void()> arrived)
{
    if (building_ || index_)
        return;
    building_ = true;
    auto built = std::make_shared<std::shared_ptr<const catalogue::ProgramSearch>>();
    work.Run([&disc, built] { *built = BuildProgramSearch(disc); },
             [this, built, arrived = std::move(arrived)] {
                 building_ = false;
                 SetIndex(std::move(*built));
                 arrived();
             },
             [this](std::exception_ptr error) {
                 // The user searched and is told; the next search reads the disc again.
                 building_ = false;
                 ShowFailure(error);
             });
}

std::string ProgramFinderLogic::ResultText(const catalogue::SearchMatch& match)
{
    return ResultTextAt(match, PlaceText(*match.hit));
}

std::string ProgramFinderLogic::ResultText(const catalogue::SearchHit& hit)
{
    return ResultTextAt(catalogue::SearchMatch{&hit, nullptr}, PlaceText(hit));
}

std::string ProgramFinderLogic::ResultTextAt(const catalogue::SearchMatch& match, const std::string& place)
{
    std::string text;
    // Room for a disc's name after it too.
    text.reserve(match.hit->name.size() + place.size() + (match.matched ? match.matched->size() : 0) + 32);
    text += match.hit->name;
    text += " \x97 ";
    text += place;
    if (match.matched) {
        text += " (";
        text += *match.matched;
        text += ')';
    }
    return text;
}

std::string ProgramFinderLogic::PlaceText(const catalogue::SearchHit& hit)
{
    const std::vector<catalogue::CategoryNode>& tree = catalogue::CategoryTree();
    // A node's text may end in blanks, since it names its list file; they
    // are not shown between the parts of a place.
    const auto shown = [](const std::string& nodeText) {
        return nodeText.substr(0, nodeText.find_last_not_of(' ') + 1);
    };
    std::string text;
    if (const std::optional<std::size_t> root = PlatformRoot(hit.platform))
        text += shown(tree[*root].text);
    // Below the platform: the node's own branch, whichever root holds it.
    const std::vector<catalogue::CategoryNode>* level = &tree;
    for (std::size_t depth = 0; depth < hit.node.size() && hit.node[depth] < level->size(); ++depth) {
        const catalogue::CategoryNode& node = (*level)[hit.node[depth]];
        if (depth > 0)
            text += " / " + shown(node.text);
        level = &node.children;
    }
    return text;
}

void ProgramFinderLogic::Search(const std::string& typedUtf8)
{
    if (typedUtf8.empty()) {
        RestoreList();
        return;
    }
    if (!index_ && !HasShelf())
        return;
    std::vector<Result> results;
    if (index_) {
        const std::vector<catalogue::SearchMatch> own = index_->Matches(typedUtf8);
        results.reserve(own.size());
        for (const catalogue::SearchMatch& match : own)
            results.push_back(Result{match, std::nullopt});
    }
    AddShelfMatches(typedUtf8, results);
    ShowResults(results);
}

void ProgramFinderLogic::ShowResults(const std::vector<Result>& hits)
{
    if (!showingResults_) {
        saved_.selectedRow = view_.SelectedListRow();
        saved_.listVisible = view_.IsVisible(ViewElement::ListBox1);
        saved_.installVisible = view_.IsVisible(ViewElement::Image8);
        saved_.screenshotVisible = view_.IsVisible(ViewElement::Image3);
        // The buttons belong to the program chosen before; a result is not
        // chosen until it is clicked.
        form_.HideCard();
        view_.Hide(ViewElement::Image8);
        view_.Hide(ViewElement::Image3);
        view_.Show(ViewElement::ListBox1);
        showingResults_ = true;
    }
    std::vector<std::string> texts;
    texts.reserve(hits.size());
    // Results come list by list: a place is made once for its run of them.
    const catalogue::SearchHit* placeOf = nullptr;
    std::string place;
    for (const Result& hit : hits) {
        const catalogue::SearchHit& found = *hit.match.hit;
        if (!placeOf || placeOf->platform != found.platform || placeOf->node != found.node)
            place = PlaceText(found);
        placeOf = &found;
        std::string text = ResultTextAt(hit.match, place);
        if (HasShelf())
            AppendDiscName(hit, text);
        texts.push_back(std::move(text));
    }
    // The list sorts what it is given, in this order, made once here for
    // both; each row keeps its own result, so results listed by the same
    // text stay apart.
    std::vector<std::size_t> order = base::ListOrderOf(texts);
    shown_.clear();
    shown_.reserve(order.size());
    for (std::size_t index : order)
        shown_.push_back(hits[index]);
    view_.SetListItemsInOrder(std::move(texts), std::move(order));
    TellResults();
}

void ProgramFinderLogic::TellResults()
{
    if (ResultsChanged)
        ResultsChanged(showingResults_, shown_.size());
}

void ProgramFinderLogic::RestoreList()
{
    if (!showingResults_)
        return;
    DropResults();
    const catalogue::Lines& names = form_.ListNames();
    view_.SetListItems(names);
    if (saved_.selectedRow && *saved_.selectedRow < names.size())
        view_.SelectListRow(*saved_.selectedRow);
    const auto restore = [this](ViewElement element, bool visible) {
        if (visible)
            view_.Show(element);
        else
            view_.Hide(element);
    };
    restore(ViewElement::ListBox1, saved_.listVisible);
    restore(ViewElement::Image8, saved_.installVisible);
    restore(ViewElement::Image3, saved_.screenshotVisible);
    // The program chosen before is chosen again, and its card with it.
    if (saved_.installVisible && saved_.selectedRow && *saved_.selectedRow < names.size())
        form_.RequestCard();
}

void ProgramFinderLogic::DropResults()
{
    showingResults_ = false;
    shown_.clear();
    TellResults();
}

const catalogue::SearchHit* ProgramFinderLogic::ResultAt(std::size_t row) const
{
    return row < shown_.size() ? shown_[row].match.hit : nullptr;
}

const catalogue::SearchMatch* ProgramFinderLogic::MatchAt(std::size_t row) const
{
    return row < shown_.size() ? &shown_[row].match : nullptr;
}

void ProgramFinderLogic::Choose(const catalogue::SearchHit& result)
{
    // A copy: giving the list back drops the results.
    const catalogue::SearchHit hit = result;
    RestoreList();

    if (!view_.IsVisible(ViewElement::TreeView1))
        form_.Image5Click();
    // Only a root sets the platform a category's list is read for.
    if (const std::optional<std::size_t> root = PlatformRoot(hit.platform))
        view_.SelectNode({*root});
    view_.SelectNode(hit.node);

    // The list now holds the node's programs, in file order before sorting:
    // the program's place there gives its row, namesakes included.
    const catalogue::Lines& names = form_.ListNames();
    if (hit.program >= names.size() || names[hit.program] != hit.name)
        return;
    view_.SelectListRow(ListRowOf(names, hit.program));
    view_.FocusList();
    form_.ListBox1Click();
}

}  // namespace browsing
