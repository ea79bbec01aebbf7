#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "browsing/ProgramFinderLogic.h"
#include "platform/ThreadPoolWork.h"

namespace disc {
class DiscRoot;
}
namespace browsing {
class MainFormLogic;
class MainView;
}  // namespace browsing
class QAbstractItemView;
class QLineEdit;
class QShortcut;
class QWidget;

namespace platform {
class ListControl;
class PictureHotspot;
}  // namespace platform

// The program search's field and button on the main window: Ctrl+F or the
// button opens a field above the tree and the list; what is typed goes to the
// finder's logic, which lists the results in the program list and applies
// the one the user chooses. The disc is read once, in the background, at the
// first search.
class ProgramFinder : public QObject {
    Q_OBJECT
public:
    // `window` holds the field and the button; `view` and `form` are its view
    // and logic; `list` and `tree` are its program list and category tree,
    // whose keys and moves the search follows.
    ProgramFinder(QWidget& window, browsing::MainView& view, browsing::MainFormLogic& form, const disc::DiscRoot& disc,
                  platform::ListControl& list, QAbstractItemView& tree);

    // Opens the field (or takes the keyboard back to it) and starts reading
    // the disc the first time.
    void Open();
    // Gives the list back as it was and closes the field.
    void Close();
    bool IsOpen() const { return open_; }
    // True while the program list holds search results.
    bool ShowsResults() const { return logic_.ShowsResults(); }
    bool IndexReady() const { return logic_.IndexReady(); }

    // Runs `then` with the disc's index: at once when it is there, else once
    // it is read (started now, in the background).
    void WithIndex(std::function<void(const catalogue::ProgramSearch&)> then);
    // Goes to a program of the disc as choosing it among the results would.
    void GoTo(const catalogue::SearchHit& program);
    // The shelf the window's disc is on: the search finds its other discs'
    // programs too (ProgramFinderLogic::SetShelf); what is typed is searched again.
    void SetShelf(browsing::ShelfFinding shelf);
    // Chooses a result found before, as a click on it would: for the window
    // a result on another disc of the shelf was opened in.
    void ChooseFound(const catalogue::SearchHit& hit);

    // The list's click while it shows results: chooses the selected one.
    // False when the list holds a category's programs, for its own handler.
    bool ListClicked();

    QLineEdit* Field() const { return field_; }
    platform::PictureHotspot* Button() const { return button_; }

signals:
    void IndexBuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartIndex();
    void Refresh();
    void ChooseSelected();
    bool FieldKey(int key);
    bool ListKey(QEvent* event);
    void TreeMoved();

    browsing::MainView& view_;
    const disc::DiscRoot& disc_;
    platform::ListControl& list_;
    browsing::ProgramFinderLogic logic_;
    QLineEdit* field_ = nullptr;
    platform::PictureHotspot* button_ = nullptr;
    QShortcut* shortcut_ = nullptr;
    // After the logic, so that it goes first: it waits for the disc's reading
    // and drops its result, which no logic is left to take.
    platform::ThreadPoolWork work_;

    bool open_ = false;
    bool listKey_ = false;
    // What waits for the index.
    std::vector<std::function<void(const catalogue::ProgramSearch&)>> waiting_;
};
