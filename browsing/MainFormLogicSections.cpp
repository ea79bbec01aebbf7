// Start-up and the end, the sections (Articles, Programs, About) and the
// web link, and what the disc tells between the user's actions.
#include <exception>
#include <memory>
#include <utility>

#include "browsing/InstallRoads.h"
#include "browsing/Layout.h"
#include "browsing/MainFormLogic.h"
#include "browsing/MainView.h"
#include "browsing/ScreenshotPicture.h"
#include "browsing/ShellOpener.h"
#include "catalogue/DiscPaths.h"
#include "disc/DiscRoot.h"
#include "catalogue/Lookups.h"

namespace browsing {

MainFormLogic::MainFormLogic(MainView& view, const disc::DiscRoot& disc, ShellOpener& shell, std::string webAddress)
    : DecodePicture([&root = disc](const std::string& discPath) { return DecodeScreenshot(root, discPath); }),
      view_(view),
      disc_(disc),
      shell_(shell),
      webAddress_(std::move(webAddress)),
      roads_(std::make_shared<InstallRoads>(disc, shell))
{
}

MainFormLogic::~MainFormLogic() = default;

void PlaceBrowser(MainView& view, BrowserPlace place)
{
    layout::Rect rect;
    switch (place) {
    case BrowserPlace::Filled: rect = layout::kBrowserFilled; break;
    case BrowserPlace::Collapsed: rect = layout::kBrowserCollapsed; break;
    default: return;
    }
    view.SetBrowserLeft(rect.left);
    view.SetBrowserTop(rect.top);
    view.SetBrowserWidth(rect.width);
    view.SetBrowserHeight(rect.height);
}

void MainFormLogic::FormCreate()
{
    DataList = std::make_unique<catalogue::Lines>();

    // A missing or unreadable screenshot index must not cost the window its
    // article page and reset state: remember the failure, finish start-up,
    // then let the error reach the window, which shows it.
    std::exception_ptr indexError;
    try {
        *DataList = catalogue::LoadLines(disc_, catalogue::kScreenshotIndexPath);
    } catch (...) {
        indexError = std::current_exception();
    }

    try {
        view_.Navigate(catalogue::kArticleIndexAddress);
    } catch (...) {
        // Only one error can be shown; the index failure came first.
        if (indexError)
            std::rethrow_exception(indexError);
        throw;
    }

    CurrentPlatform = 0;
    OldSoftMode = 0;
    AboutShown = 0;

    if (indexError)
        std::rethrow_exception(indexError);
}

void MainFormLogic::FormClose()
{
    DataList.reset();
}

void MainFormLogic::Image1Click()
{
    // The window's close hook runs FormClose.
    view_.CloseForm();
}

void MainFormLogic::ShowPages()
{
    HideCard();
    view_.Hide(ViewElement::Image8);
    view_.Hide(ViewElement::Image3);
    view_.Hide(ViewElement::Image2);
    PlaceBrowser(view_, BrowserPlace::Filled);
    view_.Hide(ViewElement::TreeView1);
    view_.Hide(ViewElement::ListBox1);
}

void MainFormLogic::Image4Click()
{
    ShowPages();
    // The reader's place in the articles survives unless About replaced it.
    if (AboutShown == 1) {
        view_.Navigate(catalogue::kArticleIndexAddress);
        AboutShown = 0;
    }
}

void MainFormLogic::Image5Click()
{
    // Only the Install button hides, and the card with it (it tells of what
    // Install would open): the Screenshot button keeps what the last chosen
    // program left, so its screenshot stays one click away.
    HideCard();
    view_.Hide(ViewElement::Image8);
    view_.Hide(ViewElement::Image2);
    PlaceBrowser(view_, BrowserPlace::Collapsed);
    view_.Show(ViewElement::TreeView1);
    // Hidden before it is shown so that a list holding the keyboard focus
    // gives it up to the window; the tree does not take it, so choosing
    // Programs never selects a category by itself.
    view_.Hide(ViewElement::ListBox1);
    view_.Show(ViewElement::ListBox1);
}

void MainFormLogic::Image6Click()
{
    ShowPages();
    view_.Navigate(catalogue::kAboutAddress);
    AboutShown = 1;
}

void MainFormLogic::Image7Click()
{
    shell_.Open(webAddress_, OpenTarget::WebAddress, TargetPlace::Disc);
}

std::string MainFormLogic::TakeDiscNotice()
{
    // What is read still comes from the image opened, so the shell goes on
    // showing the disc it has; the new one needs a new start to be indexed.
    if (replacedTold_ || !disc_.Files().Replaced())
        return {};
    replacedTold_ = true;
    return "Образ диска " + disc_.Root().string() +
           " заменён другим файлом. Программа показывает прежний образ; чтобы открыть новый, запустите её снова.";
}

void MainFormLogic::BeforeAction()
{
    disc_.Files().Recheck();
}

}  // namespace browsing
