#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ProgramSearch.h"
#include "catalogue/ShelfSearch.h"

namespace disc {
class DiscFile;
class DiscRoot;
}  // namespace disc
namespace catalogue {
struct DiscWalk;
}

namespace browsing {

class BackgroundWork;
class MainFormLogic;
class MainView;

// The shelf the window's disc is on, for a search across its discs
// (ProgramFinderShelf.cpp): their search, made from the library, the
// window's disc among them, and how another of them is opened with a result
// chosen there.
struct ShelfFinding {
    std::shared_ptr<const catalogue::ShelfSearch> search;
    std::optional<std::size_t> current;
    std::function<void(std::size_t disc, const catalogue::SearchHit& hit)> open;
};

// Every program of the disc, ready to be searched by its list name and by
// what its installer says of it. Reads every list once and each installer's
// head (as far as its names go: installers::Reading::Names), so the window
// builds it away from the user's thread; nothing on the disc makes it throw.
std::unique_ptr<catalogue::ProgramSearch> BuildProgramSearch(const disc::DiscRoot& disc);

// The names and UID of every installer the walk found, each file's head read once
// (programs and disc paths sharing one share its names), in the order the
// disc gives them fastest. A missing or damaged installer, or a file of
// another kind, gives no names.
catalogue::InstallerNamesByPath ReadInstallerNames(const disc::DiscRoot& disc, const catalogue::DiscWalk& walk);
catalogue::InstallerNames InstallerNamesOf(const std::string& discPath, const disc::DiscFile& file);

// The program search of the main window, free of any toolkit: what is typed
// lists, in the program list, every program of the disc whose name (in the
// list or in its installer) holds it, or whose UID it is;
// choosing one chooses its category in the tree and its row in the list
// through the main view, then runs the list's click, as the user would.
class ProgramFinderLogic {
public:
    ProgramFinderLogic(MainView& view, MainFormLogic& form);

    // The index arrives once, built by BuildProgramSearch.
    void SetIndex(std::shared_ptr<const catalogue::ProgramSearch> index);
    bool IndexReady() const { return index_ != nullptr; }
    // The index once it is there (the card's requisites are looked up in it).
    const catalogue::ProgramSearch* Index() const { return index_.get(); }
    // Builds the index through `work` unless it is there or under way: once
    // built it is set, then `arrived` runs, on the window's thread. A build
    // that fails is shown as a handler's error, and the next call builds
    // again.
    void BuildIndex(BackgroundWork& work, const disc::DiscRoot& disc, std::function<void()> arrived);

    // With a shelf, a search finds the programs of its other discs too, at
    // once, and every result names its disc. Without one nothing changes.
    void SetShelf(ShelfFinding shelf);
    bool HasShelf() const { return shelf_.search != nullptr; }
    // The shelf's disc a row's result is on, when it is not the window's.
    std::optional<std::size_t> OtherDiscAt(std::size_t row) const;
    // Ends the search and opens the result's disc with the result chosen
    // there, as Choose chooses it.
    void ChooseOnOtherDisc(std::size_t disc, const catalogue::SearchHit& hit);

    // What the search field holds (UTF-8): its results in the list, or the
    // list given back when it is empty. Before the index is there, nothing.
    void Search(const std::string& typedUtf8);
    // The list as it was before the results: the category's programs, the
    // row selected then, and the list and its buttons shown or hidden as then.
    void RestoreList();
    // A category chosen in the tree has filled the list: the results are gone
    // and nothing is given back.
    void DropResults();

    // Told each time the results shown change (whether the list holds
    // results, and how many), after the list shows them: the window keeps
    // its own copy for its keys and clicks, which come on its thread.
    std::function<void(bool showing, std::size_t count)> ResultsChanged;

    // True while the program list holds search results.
    bool ShowsResults() const { return showingResults_; }
    std::size_t ResultCount() const { return shown_.size(); }
    // The result at a row of the list as it shows; nullptr for none.
    const catalogue::SearchHit* ResultAt(std::size_t row) const;
    // The same with what matched it.
    const catalogue::SearchMatch* MatchAt(std::size_t row) const;

    // Ends the search and applies the result: the platform's root, then its
    // node chosen in the tree (which fills the list), the program's row chosen
    // in the list, which takes the keyboard, then the list's click.
    void Choose(const catalogue::SearchHit& hit);

    // The text a result is listed by: "Name — EPOC / Games / Arcade Games",
    // followed by what matched when the list name did not: "(Карточная
    // башня)", "(UID 0x10005a03)".
    static std::string ResultText(const catalogue::SearchMatch& match);
    static std::string ResultText(const catalogue::SearchHit& hit);

private:
    struct SavedList {
        std::optional<std::size_t> selectedRow;
        bool listVisible = false;
        bool installVisible = false;
        bool screenshotVisible = false;
    };

    // A result, and the shelf's disc it is on when that is not the window's.
    struct Result {
        catalogue::SearchMatch match;
        std::optional<std::size_t> otherDisc;
    };
    void ShowResults(const std::vector<Result>& hits);
    // The shelf's matches beside the disc's own, and the disc a result names.
    void AddShelfMatches(const std::string& typedUtf8, std::vector<Result>& results) const;
    // A result's disc, after its text, when the search is the shelf's.
    void AppendDiscName(const Result& result, std::string& text) const;
    // Where a result is: "EPOC / Games / Arcade Games".
    static std::string PlaceText(const catalogue::SearchHit& hit);
    // A result's text with its place made already.
    static std::string ResultTextAt(const catalogue::SearchMatch& match, const std::string& place);
    void TellResults();

    MainView& view_;
    MainFormLogic& form_;
    std::shared_ptr<const catalogue::ProgramSearch> index_;
    ShelfFinding shelf_;
    bool building_ = false;
    bool showingResults_ = false;
    SavedList saved_;
    // The results by the row that shows them.
    std::vector<Result> shown_;
};

}  // namespace browsing
