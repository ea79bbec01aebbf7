#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ProgramSearch.h"

class DiscRoot;
class MainFormLogic;
class MainView;

// Every program of the disc, ready to be searched. Reads the whole disc, so
// the window builds it away from the user's thread; nothing on the disc makes
// it throw.
std::unique_ptr<ProgramSearch> BuildProgramSearch(const DiscRoot& disc);

// The program search of the main window, free of any toolkit: what is typed
// lists, in the program list, every program of the disc whose name holds it;
// choosing one chooses its category in the tree and its row in the list
// through the main view, then runs the list's click, as the user would.
class ProgramFinderLogic {
public:
    ProgramFinderLogic(MainView& view, MainFormLogic& form);

    // The index arrives once, built by BuildProgramSearch.
    void SetIndex(std::shared_ptr<const ProgramSearch> index);
    bool IndexReady() const { return index_ != nullptr; }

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
    const SearchHit* ResultAt(std::size_t row) const;

    // Ends the search and applies the result: the platform's root, then its
    // node chosen in the tree (which fills the list), the program's row chosen
    // in the list, which takes the keyboard, then the list's click.
    void Choose(const SearchHit& hit);

    // The text a result is listed by: "Name — EPOC / Games / Arcade Games".
    static std::string ResultText(const SearchHit& hit);

private:
    struct SavedList {
        std::optional<std::size_t> selectedRow;
        bool listVisible = false;
        bool installVisible = false;
        bool screenshotVisible = false;
    };

    void ShowResults(const std::vector<const SearchHit*>& hits);

    MainView& view_;
    MainFormLogic& form_;
    std::shared_ptr<const ProgramSearch> index_;
    bool showingResults_ = false;
    SavedList saved_;
    // The results by the row that shows them.
    std::vector<const SearchHit*> shown_;
};
