#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ProgramSearch.h"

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
    // Builds the index through `work` unless it is there or under way: once
    // built it is set, then `arrived` runs, on the window's thread. A build
    // that fails is shown as a handler's error, and the next call builds
    // again.
    void BuildIndex(BackgroundWork& work, const disc::DiscRoot& disc, std::function<void()> arrived);

    // What the search field holds (UTF-8): its results in the list, or the
    // list given back when it is empty. Before the index is there, nothing.
    void Search(const std::string& typedUtf8);
    // The list as it was before the results: the category's programs, the
    // row selected then, and the list and its buttons shown or hidden as then.
    void RestoreList();
    // A category chosen in the tree has filled the list: the results are gone
    // and nothing is given back.
    void DropResults();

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

    void ShowResults(const std::vector<catalogue::SearchMatch>& hits);

    MainView& view_;
    MainFormLogic& form_;
    std::shared_ptr<const catalogue::ProgramSearch> index_;
    bool building_ = false;
    bool showingResults_ = false;
    SavedList saved_;
    // The results by the row that shows them.
    std::vector<catalogue::SearchMatch> shown_;
};

}  // namespace browsing
