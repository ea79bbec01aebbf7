#include "windows/Unit1.h"

#include <optional>

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLineEdit>
#include <QScreen>

#include "base/ShellError.h"
#include "browsing/InstallRoads.h"
#include "catalogue/CategoryTree.h"
#include "disc/DiscRoot.h"
#include "platform/Application.h"
#include "platform/FirstFrame.h"
#include "platform/InputWhileBusy.h"
#include "platform/ListControl.h"
#include "platform/PictureHotspot.h"
#include "platform/ShellFont.h"
#include "platform/SkinForm.h"
#include "platform/ThreadPoolWork.h"
#include "platform/TreeControl.h"
#include "platform/BusyCursor.h"
#include "platform/WebBrowserControl.h"
#include "windows/ArticleLinkOpener.h"
#include "windows/Artwork.h"
#include "windows/DiscPages.h"
#include "windows/InstallDialogs.h"
#include "windows/ProgramCardView.h"
#include "windows/ProgramFinder.h"

namespace {

// The tree's nodes carry the category texts, which are also list file names.
std::vector<platform::TreeControl::Node> TreeNodes(const std::vector<catalogue::CategoryNode>& categories)
{
    std::vector<platform::TreeControl::Node> nodes;
    for (const catalogue::CategoryNode& category : categories)
        nodes.push_back({category.text, TreeNodes(category.children)});
    return nodes;
}

}  // namespace

TForm1::TForm1(const disc::DiscRoot& disc, browsing::ShellOpener& shell, const std::string& webAddress, QWidget* parent,
               Build build, Actions actions)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      disc_(disc),
      actions_(windowCalls_, actions, [](const std::string& message) { platform::ShowError(message); }),
      view_(
          *this, *this, actions_, [this](const std::string& address) { return PrepareNavigate(address); },
          [this](const std::string& nodeText) { ChooseCategory(nodeText); }),
      form2_(actions_),
      shell_(shell, actions_),
      logic_(view_, disc, shell_, webAddress),
      cardWork_(std::make_unique<platform::ThreadPoolWork>()),
      cardCompletions_(*cardWork_, [this](std::function<void()> completion) { RunInTurn(std::move(completion)); }),
      pageWork_(std::make_unique<platform::ThreadPoolWork>()),
      installWork_(std::make_unique<platform::ThreadPoolWork>())
{
    actions_.PendingChanged = [this](bool pending) { busy_.Working(pending); };
    actions_.AroundModal = [this](const std::function<void()>& modal) { busy_.Without(modal); };
    logic_.Worker = &cardCompletions_;
    logic_.Roads().Worker = installWork_.get();
    // The roads live here; a handler on the actions' thread waits for them
    // to have taken the program, and meets what they throw.
    logic_.RoadsCall = [this](const std::function<void()>& call) { actions_.Ask(call); };
    setFixedSize(browsing::layout::kWindowWidth, browsing::layout::kWindowHeight);
    setWindowTitle(QApplication::applicationDisplayName());
    setWindowIcon(ArtworkIcon());
    setFont(platform::ShellFont());
    // The skin covers the whole window; this colour shows only until it has
    // been painted.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);

    CreateElements(webAddress);
    WebBrowser1->SetLinkHandler(ArticleLinkOpener(disc_, shell));
    if (disc_.IsImage())
        WebBrowser1->SetDiscReader([this](const QUrl& url, platform::webengine::WebViewHooks::DiscFileAnswer answer) {
            AnswerDiscPage(disc_, *pageWork_, url, std::move(answer));
        });
    if (build == Build::Whole)
        CompleteElements();

    // The first action: the screenshot index is read away from the window,
    // whose first frame does not wait for it.
    RunInTurn([this] { logic_.FormCreate(); });

    if (!complete_) {
        platform::WhenFirstFrameShown(this, [this] {
            CompleteElements();
            // The lists a click reads, read ahead once the window is up.
            readAhead_ = std::make_unique<browsing::ReadAhead>(disc_);
        });
        // A key or a click that comes before then finds every element.
        qApp->installEventFilter(this);
    }
}

TForm1::~TForm1()
{
    // Nothing runs on the actions' thread for a window that goes.
    actions_.Stop();
    // An install still running stops and cleans up before its work is waited for.
    logic_.Roads().CancelInstalls();
}

void TForm1::SetDeviceRoad(browsing::DeviceRoad* device)
{
    logic_.Roads().Device = device;
}

platform::PictureHotspot* TForm1::CreateHotspot(const browsing::layout::Rect& place, const QString& hint,
                                                void (browsing::MainFormLogic::*handler)())
{
    auto* image = new platform::PictureHotspot(this);
    image->setGeometry(ToQRect(place));
    image->SetHint(hint);
    image->setCursor(Qt::PointingHandCursor);
    image->SetOnClick([this, handler] { Forward(handler); });
    return image;
}

void TForm1::CreateElements(const std::string& webAddress)
{
    // Creation order is stacking order: each element lies above the ones
    // before it, and the three controls come last, above all pictures.
    fcImageForm1 = new platform::SkinForm(this);
    fcImageForm1->setGeometry(ToQRect(browsing::layout::kSkin));
    fcImageForm1->SetPicture(LoadArtwork("skin.bmp", devicePixelRatio()));
    // Without its shape the window is still usable, as a plain rectangle.
    if (const std::optional<QByteArray> shape = ArtworkBytes("skin.rgn"))
        platform::RunShowingErrors([this, &shape] { fcImageForm1->SetRegionData(*shape); });
    else
        platform::ShowError(base::CannotOpenFile::NamedInUtf8(":/assets/skin.rgn").what());

    Image1 =
        CreateHotspot(browsing::layout::kExitButton, QStringLiteral("Выход"), &browsing::MainFormLogic::Image1Click);
    Image4 = CreateHotspot(browsing::layout::kArticlesButton, QStringLiteral("Статьи"),
                           &browsing::MainFormLogic::Image4Click);
    Image5 = CreateHotspot(browsing::layout::kProgramsButton, QStringLiteral("Программы"),
                           &browsing::MainFormLogic::Image5Click);
    Image3 = CreateHotspot(browsing::layout::kScreenshotButton, QStringLiteral("Скриншот"),
                           &browsing::MainFormLogic::Image3Click);
    Image3->hide();
    Image6 =
        CreateHotspot(browsing::layout::kAboutButton, QStringLiteral("О диске"), &browsing::MainFormLogic::Image6Click);
    // The address is printed on the skin; a hint would only repeat it.
    Image7 = CreateHotspot(browsing::layout::kWebLink, QString(), &browsing::MainFormLogic::Image7Click);
    Image7->setAccessibleName(QStringLiteral("Открыть сайт издателя: ") + QString::fromStdString(webAddress));
    Image8 = CreateHotspot(browsing::layout::kInstallButton, QStringLiteral("Установить"),
                           &browsing::MainFormLogic::Image8Click);
    Image8->hide();
    // Install's other roads: onto the device, into a folder, a copy kept.
    installs_ = std::make_unique<InstallDialogs>(*this, *Image8);
    logic_.Roads().View = installs_.get();
    Image8->SetOnMenu([this](QPoint at, bool keyboard) {
        installs_->MenuAt(at, keyboard);
        Forward(&browsing::MainFormLogic::Image8Menu);
    });

    Card = new ProgramCardView(this);
    Card->setGeometry(ToQRect(browsing::layout::kProgramCard));
    Card->hide();

    Image2 = new platform::PictureHotspot(this);
    Image2->setGeometry(ToQRect(browsing::layout::kTitlePicture));
    Image2->SetPicture(LoadArtwork("title.bmp", devicePixelRatio()));

    WebBrowser1 = new platform::WebBrowserControl(this);
    WebBrowser1->setGeometry(ToQRect(browsing::layout::kBrowserAtStart));
    // Pointing at Articles or About, or tabbing to them, starts the web
    // engine: the click that often follows has only the page left to wait for.
    for (platform::PictureHotspot* pageButton : {Image4, Image6})
        pageButton->SetOnApproach([this] { WebBrowser1->StartEngineEarly(); });
    // Something visible has the keyboard from the start.
    Image5->setFocus(Qt::OtherFocusReason);
}

void TForm1::CompleteElements()
{
    if (complete_)
        return;
    complete_ = true;
    qApp->removeEventFilter(this);
    CreateHiddenElements();
    // Children made after the window is shown stay hidden unless shown (the
    // screenshot window, a child window, is not one of the elements).
    if (isVisible()) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:  // sent before the shortcuts are looked up: Ctrl+F finds the search's
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: CompleteElements(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::CreateHiddenElements()
{
    Image3->SetPicture(LoadArtwork("screenshot.bmp", devicePixelRatio()));
    Image8->SetPicture(LoadArtwork("install.bmp", devicePixelRatio()));

    // Made after every picture, the controls lie above them all.
    ListBox1 = new platform::ListControl(this);
    ListBox1->setGeometry(ToQRect(browsing::layout::kProgramList));
    ListBox1->setCursor(Qt::PointingHandCursor);
    ListBox1->setAccessibleName(QStringLiteral("Список программ"));
    // While it lists search results, a click chooses one instead.
    // While an action given before is about to fill the list anew, a click
    // or key given to it would land on what goes: it is dropped, as the
    // program's application drops it before the list sees it (a screen
    // reader's choice comes here alone).
    const auto refilling = [this] { return actions_.ListReplacementPending(); };
    platform::DropInputWhile(ListBox1, refilling);
    ListBox1->SetOnClick([this, refilling] {
        if (refilling())
            return;
        if (!Finder || !Finder->ListClicked())
            Forward(&browsing::MainFormLogic::ListBox1Click);
    });
    ListBox1->SetOnDblClick([this, refilling] {
        if (!refilling())
            Forward(&browsing::MainFormLogic::ListBox1DblClick);
    });
    ListBox1->hide();

    TreeView1 = new platform::TreeControl(this);
    TreeView1->setGeometry(ToQRect(browsing::layout::kCategoryTree));
    TreeView1->setCursor(Qt::PointingHandCursor);
    TreeView1->setAccessibleName(QStringLiteral("Категории"));
    // The header is hidden, but assistive tools still read its one cell.
    TreeView1->setHeaderLabel(QStringLiteral("Категории"));
    TreeView1->AddNodes(TreeNodes(catalogue::CategoryTree()));
    TreeView1->SetOnChanging([this](const std::string& nodeText) {
        // A node the logic chose has run its handler already.
        if (quietTree_)
            return;
        actions_.Give(
            browsing::ActionKind::TreeChange,
            [this, choice = Choice(), nodeText] {
                view_.Begin(choice);
                ChooseCategory(nodeText);
            },
            true);
    });
    TreeView1->hide();

    Finder = new ProgramFinder(
        *this, *this, view_, logic_, disc_, *ListBox1, *TreeView1,
        ProgramFinder::Actions{actions_,
                               [this](std::function<void()> action, bool replacesList) {
                                   Act(browsing::ActionKind::InTurn, std::move(action), replacesList);
                               },
                               [this](std::function<void()> completion) { RunInTurn(std::move(completion)); }});
    // A required program the disc holds is chosen as a search result is.
    Card->SetOnGoTo([this](const catalogue::SearchHit& program) { Finder->GoTo(program); });

    const QList<QWidget*> order = FocusOrder();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm1::CentreOnDesktop()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize desktop = screen->virtualSize();
    move(qMax(0, (desktop.width() - width()) / 2), qMax(0, (desktop.height() - height()) / 2));
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!centred_) {
        centred_ = true;
        CentreOnDesktop();
    }
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // At once: the actions waiting go, the running one stops at its next
    // view call, and FormClose comes after it (a read blocked in the kernel
    // is not waited for: windows/main.cpp).
    actions_.Close([this] { logic_.FormClose(); });
    event->accept();
}

QWidget* TForm1::Element(browsing::ViewElement element) const
{
    const_cast<TForm1*>(this)->CompleteElements();
    switch (element) {
    case browsing::ViewElement::Image2: return Image2;
    case browsing::ViewElement::Image3: return Image3;
    case browsing::ViewElement::Image8: return Image8;
    case browsing::ViewElement::TreeView1: return TreeView1;
    case browsing::ViewElement::ListBox1: return ListBox1;
    }
    return nullptr;
}

void TForm1::Show(browsing::ViewElement element)
{
    Element(element)->show();
}

void TForm1::Hide(browsing::ViewElement element)
{
    QWidget* widget = Element(element);
    // A hidden control hands the keyboard focus to a button that shows, not
    // to the next control (the tree would select its first node).
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == widget || widget->isAncestorOf(focused))) {
        if (QWidget* button = VisibleButtonAfter(widget))
            button->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    widget->hide();
}

bool TForm1::IsVisible(browsing::ViewElement element) const
{
    // The element's own flag, whether or not the window is on screen yet.
    return !Element(element)->isHidden();
}

void TForm1::SetBrowserLeft(int left)
{
    WebBrowser1->SetLeft(left);
}

void TForm1::SetBrowserTop(int top)
{
    WebBrowser1->SetTop(top);
}

void TForm1::SetBrowserWidth(int width)
{
    WebBrowser1->SetWidth(width);
}

void TForm1::SetBrowserHeight(int height)
{
    WebBrowser1->SetHeight(height);
}

void TForm1::Navigate(const std::string& address)
{
    PrepareNavigate(address)();
}

std::function<void()> TForm1::PrepareNavigate(const std::string& address)
{
    // Finding the page lists its folders on the disc; the view loads it.
    return [this, url = PageUrl(disc_, address)] { WebBrowser1->Navigate(url); };
}

void TForm1::SetListItems(const std::vector<std::string>& names)
{
    CompleteElements();
    ListBox1->SetItems(names);
}

void TForm1::SetListItemsInOrder(std::vector<std::string> names, std::vector<std::size_t> order)
{
    CompleteElements();
    ListBox1->SetItems(names, order);
}

std::optional<std::string> TForm1::SelectedListItem() const
{
    const_cast<TForm1*>(this)->CompleteElements();
    return ListBox1->SelectedItemBytes();
}

std::optional<std::size_t> TForm1::SelectedListRow() const
{
    const_cast<TForm1*>(this)->CompleteElements();
    const int row = ListBox1->SelectedRow();
    if (row < 0)
        return std::nullopt;
    return static_cast<std::size_t>(row);
}

void TForm1::SelectListRow(std::size_t row)
{
    CompleteElements();
    ListBox1->setCurrentRow(static_cast<int>(row));
    if (QListWidgetItem* item = ListBox1->currentItem())
        ListBox1->scrollToItem(item);
}

void TForm1::FocusList()
{
    CompleteElements();
    ListBox1->setFocus(Qt::OtherFocusReason);
}

std::optional<std::string> TForm1::SelectedNodeText() const
{
    const_cast<TForm1*>(this)->CompleteElements();
    return TreeView1->SelectedNodeBytes();
}

bool TForm1::SelectNode(const std::vector<std::size_t>& path)
{
    CompleteElements();
    return TreeView1->SelectNode(path);
}

void TForm1::ShowCard(const browsing::ProgramCard& card)
{
    CompleteElements();
    Card->SetCard(card);
    Card->show();
    if (card.requisites.empty())
        return;
    // Whether the disc holds what the program requires: its index, read
    // once for the search, answers.
    const uint64_t generation = Card->Generation();
    Finder->WithIndex([this, generation, requisites = card.requisites](const catalogue::ProgramSearch& index) {
        if (Card->Generation() == generation)
            Card->SetRequisites(browsing::RequisitesOnDisc(index, requisites));
    });
}

void TForm1::HideCard()
{
    CompleteElements();
    Card->hide();
}

int TForm1::FormLeft() const
{
    return x();
}

int TForm1::FormTop() const
{
    return y();
}

void TForm1::CloseForm()
{
    close();
}
