#pragma once

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QObject>

#include "catalogue/DiscWalk.h"
#include "catalogue/ProgramSearch.h"

class DiscRoot;
class QLineEdit;
class QShortcut;
class TForm1;

namespace platform {
class PictureHotspot;
}

// The program search of the main window: Ctrl+F or the search button opens a
// field above the tree and the list; what is typed lists, in the program list,
// every program of the disc whose name holds it. Choosing one selects its
// category in the tree and the program in the list as the user would.
// The disc is read once, in the background, at the first search.
class ProgramFinder : public QObject {
    Q_OBJECT
public:
    ProgramFinder(TForm1& form, const DiscRoot& disc);
    ~ProgramFinder() override;

    // Opens the field (or takes the keyboard back to it) and starts reading
    // the disc the first time.
    void Open();
    // Gives the list back as it was and closes the field.
    void Close();
    bool IsOpen() const { return open_; }
    // True while the program list holds search results.
    bool ShowsResults() const { return showingResults_; }
    bool IndexReady() const { return index_ != nullptr; }

    // The list's click while it shows results: chooses the selected one.
    // False when the list holds a category's programs, for its own handler.
    bool ListClicked();

    // The text a result is listed by: "Name — EPOC / Games / Arcade Games".
    static std::string ResultText(const SearchHit& hit);

    QLineEdit* Field() const { return field_; }
    platform::PictureHotspot* Button() const { return button_; }

signals:
    void IndexBuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Index {
        DiscWalk walk;
        std::unique_ptr<ProgramSearch> search;
    };
    struct SavedList {
        std::vector<std::string> items;
        int selectedRow = -1;
        bool listVisible = false;
        bool installVisible = false;
        bool screenshotVisible = false;
    };

    void StartIndex();
    void IndexArrived(std::shared_ptr<Index> index);
    void Refresh();
    void ShowResults(const std::vector<const SearchHit*>& hits);
    void RestoreList();
    void Choose(const SearchHit& hit);
    const SearchHit* SelectedHit() const;
    bool FieldKey(int key);
    bool ListKey(QEvent* event);
    void TreeMoved();

    TForm1& form_;
    const DiscRoot& disc_;
    QLineEdit* field_ = nullptr;
    platform::PictureHotspot* button_ = nullptr;
    QShortcut* shortcut_ = nullptr;

    std::thread builder_;
    bool building_ = false;
    std::shared_ptr<Index> index_;

    bool open_ = false;
    bool showingResults_ = false;
    bool choosing_ = false;
    bool listKey_ = false;
    SavedList saved_;
    std::map<std::string, const SearchHit*> shown_;  // by result text
};
