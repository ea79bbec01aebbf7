#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "browsing/Actions.h"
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
// first search. The logic runs where the window's handlers run, as their
// actions (browsing/Actions.h); the field, its keys and the list's clicks
// stay here, with a copy of what the logic shows.
class ProgramFinder : public QObject {
    Q_OBJECT
public:
    // How the finder reaches its logic: a user's action (`replacesList`
    // when it fills the program list anew), the completion of the disc's
    // reading, both given on the window's thread, and the queue they run on.
    struct Actions {
        browsing::ActionQueue& queue;
        std::function<void(std::function<void()> action, bool replacesList)> act;
        std::function<void(std::function<void()> completion)> complete;
    };

    // `window` holds the field and the button, `view` is the window itself
    // and `logicView` the view its logic drives, beside `form`, the
    // window's logic; `list` and `tree` are its program list and category
    // tree, whose keys and moves the search follows.
    ProgramFinder(QWidget& window, browsing::MainView& view, browsing::MainView& logicView,
                  browsing::MainFormLogic& form, const disc::DiscRoot& disc, platform::ListControl& list,
                  QAbstractItemView& tree, Actions actions);

    // Opens the field (or takes the keyboard back to it) and starts reading
    // the disc the first time.
    void Open();
    // Gives the list back as it was and closes the field.
    void Close();
    bool IsOpen() const { return open_; }
    // True while the program list holds search results.
    bool ShowsResults() const { return showing_; }
    bool IndexReady() const { return indexReady_; }
    // Whether the disc's index is being read.
    bool Reading() const { return work_.Busy(); }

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
    // The field closes; `restore` gives the list back first, and `then` runs
    // after it, in the same action.
    void CloseField(std::function<void()> restore, std::function<void()> then);
    void ChooseSelected();
    bool FieldKey(int key);
    bool ListKey(QEvent* event);
    void TreeMoved();
    // Runs `call` on the window's thread: now when called there.
    void OnWindow(std::function<void()> call);

    browsing::MainView& view_;
    const disc::DiscRoot& disc_;
    platform::ListControl& list_;
    Actions actions_;
    browsing::ProgramFinderLogic logic_;
    QLineEdit* field_ = nullptr;
    platform::PictureHotspot* button_ = nullptr;
    QShortcut* shortcut_ = nullptr;
    // After the logic, so that it goes first: it waits for the disc's reading
    // and drops its result, which no logic is left to take.
    platform::ThreadPoolWork work_;
    browsing::ActionWork index_;

    bool open_ = false;
    bool listKey_ = false;
    // What waits for the index.
    std::vector<std::function<void(const catalogue::ProgramSearch&)>> waiting_;
    // What the logic shows, as the window has it.
    bool showing_ = false;
    std::size_t count_ = 0;
    bool indexReady_ = false;
};
