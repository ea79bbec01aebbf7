#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "browsing/ActionViews.h"
#include "browsing/Actions.h"
#include "browsing/Layout.h"
#include "browsing/MainFormLogic.h"
#include "browsing/MainView.h"
#include "browsing/ReadAhead.h"
#include "platform/BusyCursor.h"
#include "platform/WindowCalls.h"
#include "windows/LayoutRect.h"

namespace disc {
class DiscRoot;
}
namespace browsing {
class DeviceRoad;
class ShellOpener;
}  // namespace browsing

class InstallDialogs;
class ProgramCardView;
class ProgramFinder;

namespace platform {
class ListControl;
class PictureHotspot;
class SkinForm;
class ThreadPoolWork;
class TreeControl;
class WebBrowserControl;
}  // namespace platform

// The main window: the borderless skinned window with its hotspots, category
// tree, program list and browser, placed by the layout. It is the main view
// of the browsing logic and forwards every user event to it, as an action
// (browsing/Actions.h): in the program on the actions' own thread, so that
// no read of the disc holds the window; at once, on the window's thread, in
// the tests of the window, which read nothing slowly.
class TForm1 : public QWidget, public browsing::MainView, public browsing::QuietTree {
    Q_OBJECT
public:
    // How much the constructor builds. Whole: every element. FirstFrameFirst:
    // what the first frame shows (the skin, the buttons, the title picture,
    // the browser's placeholder); the rest (the program list, the category
    // tree with its nodes, the search, the hidden buttons' pictures) comes in
    // the event loop's turn after the first frame, or at once when a handler,
    // a key or a click needs it sooner (CompleteElements).
    enum class Build { Whole, FirstFrameFirst };

    using Actions = browsing::ActionQueue::Where;

    // Creates the elements, then runs FormCreate (as the first action).
    TForm1(const disc::DiscRoot& disc, browsing::ShellOpener& shell, const std::string& webAddress,
           QWidget* parent = nullptr, Build build = Build::Whole, Actions actions = Actions::AtOnce);
    ~TForm1() override;

    // The screenshot window, which the handlers drive once it is set.
    void SetScreenshotWindow(browsing::ScreenshotView* form2);

    // Whether something is still being read for the window (an action, a
    // card, a page, the search's index), which the program does not wait
    // for once the window has closed.
    bool StillReading() const;
    // Cancels the installs still running and waits for them to clean up.
    void FinishInstalls();

    browsing::ActionQueue& ActionsQueue() { return actions_; }
    const platform::BusyPointer& Busy() const { return busy_; }

    // Creates what the constructor left for later; does nothing once done.
    void CompleteElements();
    bool ElementsComplete() const { return complete_; }

    browsing::MainFormLogic& Logic() { return logic_; }

    // The handheld on its link, for Install's road onto it; without one
    // (none set) the device is not offered. It must outlive the window.
    void SetDeviceRoad(browsing::DeviceRoad* device);

    // What Tab walks through, in order (Shift+Tab backwards): the left band's
    // buttons, the search field, the tree, the list, the browser where they
    // stand, then the right band's buttons, the site link and Exit. Hidden
    // and empty elements are skipped.
    QList<QWidget*> FocusOrder() const;

    // Places the window in the middle of the desktop, never above or left of
    // it; done when the window is first shown.
    void CentreOnDesktop();

    // MainView
    void Show(browsing::ViewElement element) override;
    void Hide(browsing::ViewElement element) override;
    bool IsVisible(browsing::ViewElement element) const override;
    void SetBrowserLeft(int left) override;
    void SetBrowserTop(int top) override;
    void SetBrowserWidth(int width) override;
    void SetBrowserHeight(int height) override;
    void Navigate(const std::string& address) override;
    void SetListItems(const std::vector<std::string>& names) override;
    void SetListItemsInOrder(std::vector<std::string> names, std::vector<std::size_t> order) override;
    std::optional<std::string> SelectedListItem() const override;
    std::optional<std::size_t> SelectedListRow() const override;
    void SelectListRow(std::size_t row) override;
    void FocusList() override;
    std::optional<std::string> SelectedNodeText() const override;
    bool SelectNode(const std::vector<std::size_t>& path) override;
    void ShowCard(const browsing::ProgramCard& card) override;
    void HideCard() override;
    int FormLeft() const override;
    int FormTop() const override;
    void CloseForm() override;

    // QuietTree
    browsing::NodeChoice ChoiceOf(const std::vector<std::size_t>& path) const override;
    void SelectQuietly(const std::vector<std::size_t>& path) override;

    // The elements, in creation order, which is also their stacking order.
    platform::SkinForm* fcImageForm1 = nullptr;          // the skin: background, shape and drag handle
    platform::PictureHotspot* Image1 = nullptr;          // Exit button
    platform::PictureHotspot* Image4 = nullptr;          // Articles button
    platform::PictureHotspot* Image5 = nullptr;          // Programs button
    platform::PictureHotspot* Image3 = nullptr;          // Screenshot button, shown for a program with one
    platform::PictureHotspot* Image6 = nullptr;          // About the disc button
    platform::PictureHotspot* Image7 = nullptr;          // publisher's web link in the header
    platform::PictureHotspot* Image8 = nullptr;          // Install button, shown for a chosen program
    platform::PictureHotspot* Image2 = nullptr;          // title picture, until a section is chosen
    platform::WebBrowserControl* WebBrowser1 = nullptr;  // articles and the About page
    platform::ListControl* ListBox1 = nullptr;           // programs of the chosen category
    platform::TreeControl* TreeView1 = nullptr;          // platforms and their categories
    ProgramFinder* Finder = nullptr;                     // Ctrl+F: the search field and its button
    ProgramCardView* Card = nullptr;                     // the chosen program's card, under Install and Screenshot

    // Where the cards are read; waits for a card still being read when the
    // window goes. For tests that wait for a card.
    platform::ThreadPoolWork& CardWork() const { return *cardWork_; }
    // Where Install's roads copy, read, unpack and install; for tests.
    platform::ThreadPoolWork& InstallWork() const { return *installWork_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateElements(const std::string& webAddress);
    void CreateHiddenElements();
    platform::PictureHotspot* CreateHotspot(const browsing::layout::Rect& place, const QString& hint,
                                            void (browsing::MainFormLogic::*handler)());
    QWidget* Element(browsing::ViewElement element) const;
    // The first shown button after `element` in the focus order: where the
    // focus goes when the element holding it is hidden.
    QWidget* VisibleButtonAfter(QWidget* element) const;
    void Forward(void (browsing::MainFormLogic::*handler)());
    // Gives a user's action: `handler` run where the handlers run, with what
    // the user has chosen now, the disc looked at first and its notice after.
    void Act(browsing::ActionKind kind, std::function<void()> handler, bool replacesList = false);
    // Gives work in turn with the user's actions that no input started
    // (start-up, a completion of work read away from the window).
    void RunInTurn(std::function<void()> work);
    // What the user has chosen in the window now.
    browsing::ViewChoice Choice() const;
    // A category chosen, on the actions' thread: TreeView1Changing with its
    // error shown, between the disc looked at and its notice.
    void ChooseCategory(const std::string& nodeText);
    // Tells the user, once, that the disc image was replaced under the shell.
    void TellDiscNotice();
    // The browser's navigation to an address, its page found first.
    std::function<void()> PrepareNavigate(const std::string& address);

    const disc::DiscRoot& disc_;
    // The handlers' way to the window's thread, and the pointer shown while
    // they work; both outlive the actions.
    platform::WindowCalls windowCalls_;
    platform::BusyPointer busy_;
    browsing::ActionQueue actions_;
    // The logic's stand-ins for this window, the screenshot window and the opener.
    browsing::ActionMainView view_;
    browsing::ActionScreenshotView form2_;
    browsing::ActionShell shell_;
    browsing::MainFormLogic logic_;
    // After the logic, so that it goes first: no card comes for a logic that is gone.
    std::unique_ptr<platform::ThreadPoolWork> cardWork_;
    browsing::ActionWork cardCompletions_;
    // The disc image's pages, read for the browser.
    std::unique_ptr<platform::ThreadPoolWork> pageWork_;
    // Install's dialogs, then the work that ends in them, which goes first;
    // installs of their own, so that a long one leaves the cards theirs.
    std::unique_ptr<InstallDialogs> installs_;
    std::unique_ptr<platform::ThreadPoolWork> installWork_;
    bool centred_ = false;
    bool complete_ = false;
    // The tree moves to a node the logic chose, whose handler has run.
    bool quietTree_ = false;
    // Last, so that it stops first.
    std::unique_ptr<browsing::ReadAhead> readAhead_;
};
