#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "catalogue/TextFile.h"
#include "pictures/Picture.h"

namespace disc {
class DiscRoot;
}

namespace browsing {

class BackgroundWork;
struct CardChoice;
class InstallRoads;
struct InstallSubject;
class MainView;
class ScreenshotView;
class ShellOpener;

// The main window's handlers, free of any toolkit: the window forwards each
// user event here and shows any error that escapes a handler. Start-up and
// the sections are in MainFormLogicSections.cpp, the program list with its
// screenshots, card and installers in MainFormLogicPrograms.cpp. The window
// runs them one at a time, away from its own thread (browsing/Actions.h),
// through stand-ins of its views (browsing/ActionViews.h); Image1Click, which
// touches no state of the logic, it runs at once on its own.
class MainFormLogic {
public:
    MainFormLogic(MainView& view, const disc::DiscRoot& disc, ShellOpener& shell, std::string webAddress);
    ~MainFormLogic();

    // The screenshot window; created after the main window, so set later.
    ScreenshotView* Form2 = nullptr;
    // The screenshot index, owned from FormCreate to FormClose.
    std::unique_ptr<catalogue::Lines> DataList;

    // Reads the chosen program's card away from the window's thread; set by
    // the window once made. Without it no card is read.
    BackgroundWork* Worker = nullptr;

    // Decodes a screenshot from its disc path, throwing the error the user
    // sees: DecodeScreenshot over the disc, unless a test puts in another.
    using PictureDecoder = std::function<std::unique_ptr<pictures::Picture>(const std::string& discPath)>;
    PictureDecoder DecodePicture;

    // The window's state: zero when it is made, reset by FormCreate.
    int32_t CurrentPlatform = 0;  // 0 none chosen yet, 1 EPOC, 2 SIBO/Series3, 3 SIBO/Siena
    uint8_t OldSoftMode = 0;      // 1 while "Old Soft" is the chosen category
    uint8_t AboutShown = 0;       // 1 after the About page replaced the article index

    // The names the program list was last filled with, in list file order
    // (the list shows them sorted).
    const catalogue::Lines& ListNames() const { return listNames_; }

    void FormCreate();
    void FormClose();

    void Image1Click();  // Exit
    void Image4Click();  // Articles
    void Image5Click();  // Programs
    void Image6Click();  // About the disc
    void Image7Click();  // web link

    void TreeView1Changing(const std::string& nodeText);
    void ListBox1Click();
    void Image3Click();  // Screenshot
    void ListBox1DblClick();
    void Image8Click();  // Install
    void Image8Menu();   // Install's menu: the mouse's right button, the keyboard's menu key

    // Where Install goes (InstallRoads); the window gives it its worker,
    // its dialogs and the device road once made. The roads live on the
    // window's thread: a handler running elsewhere reaches them through
    // RoadsCall, which runs the call there and returns once it has, with
    // what it threw; without it they are called at once.
    InstallRoads& Roads() { return *roads_; }
    std::function<void(const std::function<void()>& call)> RoadsCall;

    // After a user's action: the first time the disc image is found replaced
    // by another file at its path, the words that tell the user to start the
    // shell again on it (UTF-8, with the path as the host names it); empty
    // otherwise, and ever after.
    std::string TakeDiscNotice();
    // Before a user's action: a disc back in its place is listed afresh
    // (DiscFiles::Recheck).
    void BeforeAction();

    // The card of the program chosen in the list, read in the background and
    // shown once read unless the choice has changed since (each request and
    // each hiding starts a new generation; a card of an older one is dropped).
    // Its installer comes from the list the category's choice read; an old
    // program's folders from the index the click read, else read for it.
    void RequestCard(std::optional<catalogue::Lines> oldFolders = std::nullopt);
    // The card goes with the choice: the list refilled, a section shown,
    // search results in the list, nothing chosen.
    void HideCard();

private:
    // Articles and About: the pages take the content area from the title
    // picture, the program buttons, the tree and the list.
    void ShowPages();
    // The screenshots of the program chosen, into the screenshot window. In
    // Old Soft `oldFolders` gets the folders the index gives for it, for the
    // card, once the window to show them in is there (empty until read).
    // `early` gets the card when its installer lies on the disc before one of
    // the screenshots: read then, before that picture, the drive's head moves
    // on instead of seeking back (RequestCard shows it in its turn).
    struct EarlyCard;
    void ShowScreenshotsOf(const std::string& name, std::optional<catalogue::Lines>& oldFolders,
                           std::shared_ptr<const EarlyCard>& early);
    // The card's choice as the view gives it now; none without a program chosen.
    std::optional<CardChoice> ChosenCard(std::optional<catalogue::Lines> oldFolders) const;
    void RequestCard(std::optional<catalogue::Lines> oldFolders, std::shared_ptr<const EarlyCard> early);
    // What Install offers for the program chosen, the list (or the
    // old-software index) read again.
    InstallSubject ChosenSubject() const;
    void AtTheRoads(const std::function<void()>& call);

    MainView& view_;
    const disc::DiscRoot& disc_;
    ShellOpener& shell_;
    std::string webAddress_;
    catalogue::Lines listNames_;
    // The list those names came from, as read: its name and target pairs in
    // file order, for the card. None once a list could not be read.
    std::shared_ptr<const catalogue::Lines> listLines_;
    std::shared_ptr<InstallRoads> roads_;
    bool replacedTold_ = false;
    // The choice the card shown or coming is for.
    uint64_t cardGeneration_ = 0;
};

// Where the browser goes: over the content area for reading, or shrunk to
// nothing while the programs show.
enum class BrowserPlace { Filled, Collapsed };

// Moves and sizes the browser (left, top, width, then height).
void PlaceBrowser(MainView& view, BrowserPlace place);

}  // namespace browsing
