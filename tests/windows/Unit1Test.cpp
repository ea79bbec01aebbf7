// The main window on a small temporary disc: its elements, and what the
// user sees after using them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include "browsing/Layout.h"
#include "base/Cp1251.h"
#include "disc/DiscRoot.h"
#include "platform/ListControl.h"
#include "platform/PictureHotspot.h"
#include "platform/SkinForm.h"
#include "platform/TreeControl.h"
#include "platform/WebBrowserControl.h"
#include "support/DiscImages.h"
#include "support/DiscRoots.h"
#include "support/Fakes.h"
#include "support/QtPrinters.h"
#include "support/TempDisc.h"
#include "support/WaitUntil.h"
#include "windows/DiscPages.h"
#include "windows/ProgramCardView.h"
#include "windows/ProgramFinder.h"
#include "windows/Unit1.h"

using test_support::WaitUntil;
using namespace std::chrono_literals;

namespace {

const std::string kWebAddress = "https://www.example.com/";

struct ElementRow {
    const char* name;
    QRect geometry;
    bool visibleAtStart;
    bool handCursor;
    QString hint;
};

class Unit1Test : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        TempDisc::WriteAt(Root() / "coll" / "data.txt", "Nothing\r\nnothing.bmp\r\n");
        TempDisc::WriteAt(Root() / "articles" / "art-00.html", "<html><head><title>Index</title></head></html>");
        TempDisc::WriteAt(Root() / "articles" / "about.html", "<html><head><title>About</title></head></html>");
        // Unsorted names, one of them Russian ("Бета").
        TempDisc::WriteAt(Root() / "EpocList" / "EPOC.txt",
                          "zeta\r\nzeta.sis\r\n\xC1\xE5\xF2\xE0\r\nb.sis\r\nAlpha\r\na.sis\r\n");
        disc_ = std::make_unique<disc::DiscRoot>(
            test_support::FolderDisc(Root(), std::filesystem::path(dir_.path().toStdString())));
        NewForm();
    }

    // A fresh main window on the disc, as the program makes it.
    void NewForm(TForm1::Build build = TForm1::Build::Whole)
    {
        form_.reset();
        QApplication::setApplicationName(QStringLiteral("Autorun"));
        form_ = std::make_unique<TForm1>(*disc_, shell_, kWebAddress, nullptr, build);
    }

    // The shell started again on the disc as it now is: a disc does not
    // change under a running shell, which lists each folder once.
    void ReopenDisc()
    {
        form_.reset();
        disc_ = std::make_unique<disc::DiscRoot>(
            test_support::FolderDisc(Root(), std::filesystem::path(dir_.path().toStdString())));
        NewForm();
    }

    QTemporaryDir dir_;
    std::unique_ptr<disc::DiscRoot> disc_;
    FakeShell shell_;
    std::unique_ptr<TForm1> form_;

    std::filesystem::path Root() const { return std::filesystem::path(dir_.path().toStdString()) / "disc"; }
    QUrl PageUrl(const char* file) const
    {
        return QUrl::fromLocalFile(QString::fromStdString((Root() / "articles" / file).string()));
    }

    // Element table of the main window, in creation order.
    std::vector<std::pair<QWidget*, ElementRow>> Elements() const
    {
        TForm1& f = *form_;
        return {
            {f.fcImageForm1, {"fcImageForm1", ToQRect(browsing::layout::kSkin), true, false, {}}},
            {f.Image1, {"Image1", ToQRect(browsing::layout::kExitButton), true, true, QStringLiteral("Выход")}},
            {f.Image4, {"Image4", ToQRect(browsing::layout::kArticlesButton), true, true, QStringLiteral("Статьи")}},
            {f.Image5, {"Image5", ToQRect(browsing::layout::kProgramsButton), true, true, QStringLiteral("Программы")}},
            {f.Image3,
             {"Image3", ToQRect(browsing::layout::kScreenshotButton), false, true, QStringLiteral("Скриншот")}},
            {f.Image6, {"Image6", ToQRect(browsing::layout::kAboutButton), true, true, QStringLiteral("О диске")}},
            {f.Image7, {"Image7", ToQRect(browsing::layout::kWebLink), true, true, {}}},
            {f.Image8,
             {"Image8", ToQRect(browsing::layout::kInstallButton), false, true, QStringLiteral("Установить")}},
            {f.Card, {"Card", ToQRect(browsing::layout::kProgramCard), false, false, {}}},
            {f.Image2, {"Image2", ToQRect(browsing::layout::kTitlePicture), true, false, {}}},
            {f.WebBrowser1, {"WebBrowser1", ToQRect(browsing::layout::kBrowserAtStart), true, false, {}}},
            {f.ListBox1, {"ListBox1", ToQRect(browsing::layout::kProgramList), false, true, {}}},
            {f.TreeView1, {"TreeView1", ToQRect(browsing::layout::kCategoryTree), false, true, {}}},
            {f.Finder->Button(),
             {"search button", ToQRect(browsing::layout::kSearchButton), true, true, QStringLiteral("Поиск")}},
        };
    }

    QWindow* Window() const { return form_->windowHandle(); }
    // Every element where it belongs, stacked in creation order.
    void ExpectElementsInCreationOrder() const;
    void ShowActive()
    {
        form_->show();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    // EPOC, then its second program ("zeta"), by mouse: the Install button shows.
    void ChooseAProgram()
    {
        ClickAt(form_->Image5->geometry().center());
        platform::TreeControl* tree = form_->TreeView1;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
        platform::ListControl* list = form_->ListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        ASSERT_FALSE(form_->Image8->isHidden());
    }
    // The element holding the keyboard: the focus widget or the one of the
    // window's elements it lies in.
    QWidget* Focused() const
    {
        QWidget* focused = QApplication::focusWidget();
        for (QWidget* element : form_->FocusOrder())
            if (focused && (element == focused || element->isAncestorOf(focused)))
                return element;
        return focused;
    }
    // Where each press of Tab (with Shift: backwards) takes the keyboard.
    QList<QWidget*> Walk(Qt::KeyboardModifiers modifiers, int presses)
    {
        QList<QWidget*> seen;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            seen << Focused();
        }
        return seen;
    }
    void ClickAt(QPoint at) { QTest::mouseClick(Window(), Qt::LeftButton, {}, at); }
};

TEST_F(Unit1Test, DiscPathsBecomeFileUrlsUnderTheRoot)
{
    EXPECT_EQ(::PageUrl(*disc_, "\\articles\\art-00.html"), PageUrl("art-00.html"));
    EXPECT_EQ(::PageUrl(*disc_, "\\ARTICLES\\About.html"), PageUrl("about.html"));
    EXPECT_EQ(::PageUrl(*disc_, "https://www.example.com/"), QUrl("https://www.example.com/"));
}

// On a disc image pages are disc URLs, read from the image itself: nothing
// is copied out for them.
TEST_F(Unit1Test, PageUrlOnAnImageIsADiscUrlReadFromTheImage)
{
    TempDisc temp;
    temp.Write("\\articles\\art-00.html", "<a href=\"art-01.html\">next</a>");
    temp.Write("\\articles\\sub\\page.htm", "below");
    temp.Write("\\images\\shot.JPG", "picture");
    temp.Write("\\index.html", "at the root");
    temp.Write("\\Coll\\cardtower.sis", "installer");
    const std::filesystem::path iso = temp.Base() / "disc.iso";
    disc_images::MakeIso(temp.Root(), iso);
    const std::filesystem::path cache = temp.Base() / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    std::string error;
    const std::optional<disc::DiscRoot> disc = test_support::OpenDisc(iso, temp.CurrentDir(), error);
    ASSERT_TRUE(disc) << error;

    // Disc paths in any letter case name the image's files as they are spelt.
    EXPECT_EQ(::PageUrl(*disc, "\\ARTICLES\\Art-00.html"), QUrl("disc:/articles/art-00.html"));
    EXPECT_EQ(::PageUrl(*disc, "\\Articles\\SUB\\page.htm"), QUrl("disc:/articles/sub/page.htm"));
    EXPECT_EQ(::PageUrl(*disc, "\\index.html"), QUrl("disc:/index.html"));
    EXPECT_EQ(::PageUrl(*disc, "https://www.example.com/"), QUrl("https://www.example.com/"));

    const struct {
        const char* url;
        const char* bytes;  // nullptr: nothing is read
        const char* mimeType;
    } cases[] = {
        {"disc:///articles/art-00.html", "<a href=\"art-01.html\">next</a>", "text/html"},
        {"disc:///articles/sub/page.htm", "below", "text/html"},
        {"disc:///articles/sub/../../images/shot.JPG", "picture", "image/jpeg"},
        {"disc:/index.html", "at the root", "text/html"},
        {"disc:///Coll/cardtower.sis", "installer", "application/octet-stream"},
        // Exact names only, as on a folder.
        {"disc:///ARTICLES/art-00.html", nullptr, nullptr},
        {"disc:///articles/art-01.html", nullptr, nullptr},
        // Folders are no pages.
        {"disc:///articles", nullptr, nullptr},
        {"disc:///articles/", nullptr, nullptr},
        {"disc:///", nullptr, nullptr},
        // Nothing outside the image, however it is asked for.
        {"disc:///../disc.iso", nullptr, nullptr},
        {"disc:///articles/../../disc.iso", nullptr, nullptr},
        {"disc:///articles/%2E%2E/%2E%2E/disc.iso", nullptr, nullptr},
        {"file:///articles/art-00.html", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        QByteArray bytes;
        QByteArray mimeType;
        const bool read = ReadDiscPage(*disc, QUrl(QString::fromLatin1(c.url)), bytes, mimeType);
        EXPECT_EQ(read, c.bytes != nullptr) << c.url;
        if (read && c.bytes) {
            EXPECT_EQ(bytes.toStdString(), c.bytes) << c.url;
            EXPECT_EQ(mimeType.toStdString(), c.mimeType) << c.url;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(cache / "discshell") && !std::filesystem::is_empty(cache / "discshell"));
    unsetenv("XDG_CACHE_HOME");
}

TEST_F(Unit1Test, ElementsInCreationOrderAtTheirPlaces)
{
    ExpectElementsInCreationOrder();
}

TEST_F(Unit1Test, TheFirstFrameIsBuiltFirstAndTheRestAfterIt)
{
    NewForm(TForm1::Build::FirstFrameFirst);
    EXPECT_FALSE(form_->ElementsComplete());
    EXPECT_EQ(form_->TreeView1, nullptr);
    EXPECT_EQ(form_->ListBox1, nullptr);
    EXPECT_EQ(form_->Finder, nullptr);
    EXPECT_TRUE(form_->Image3->Picture().isNull());
    EXPECT_FALSE(form_->fcImageForm1->Picture().isNull());
    EXPECT_FALSE(form_->Image2->Picture().isNull());

    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    ASSERT_TRUE(WaitUntil([&] { return form_->ElementsComplete(); }, 5s)) << "the rest never came";
    ExpectElementsInCreationOrder();
    EXPECT_TRUE(form_->Finder->Button()->isVisible());
    EXPECT_EQ(form_->Image3->Picture().size(), ToQRect(browsing::layout::kScreenshotButton).size());
    EXPECT_EQ(form_->Image8->Picture().size(), ToQRect(browsing::layout::kInstallButton).size());
    TForm1 whole(*disc_, shell_, kWebAddress);
    EXPECT_EQ(form_->TreeView1->topLevelItemCount(), whole.TreeView1->topLevelItemCount());
    EXPECT_EQ(form_->FocusOrder().size(), whole.FocusOrder().size());
}

// Before the event loop has built the rest, whatever the user does first
// builds it then.
TEST_F(Unit1Test, AnEarlyClickOrKeyFindsEveryElement)
{
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"Programs clicked", [&] { form_->Image5->Click(); }},
        {"a mouse press",
         [&] {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             QApplication::sendEvent(form_->Image6, &press);
         }},
        {"a key",
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
             QApplication::sendEvent(form_->Image5, &key);
         }},
        {"Tab walked", [&] { form_->FocusOrder(); }},
    };
    for (const auto& [what, act] : cases) {
        SCOPED_TRACE(what);
        NewForm(TForm1::Build::FirstFrameFirst);
        ASSERT_FALSE(form_->ElementsComplete());
        act();
        EXPECT_TRUE(form_->ElementsComplete());
        ASSERT_TRUE(form_->TreeView1);
        EXPECT_GT(form_->TreeView1->topLevelItemCount(), 0);
        ASSERT_TRUE(form_->Finder);
    }
    // Programs shows the tree with its nodes at once.
    NewForm(TForm1::Build::FirstFrameFirst);
    form_->Image5->Click();
    EXPECT_FALSE(form_->TreeView1->isHidden());
    EXPECT_FALSE(form_->ListBox1->isHidden());
    EXPECT_TRUE(form_->Image2->isHidden());
}

void Unit1Test::ExpectElementsInCreationOrder() const
{
    const auto elements = Elements();
    QList<QWidget*> expectedOrder;
    for (const auto& [widget, row] : elements) {
        ASSERT_TRUE(widget) << row.name;
        SCOPED_TRACE(row.name);
        EXPECT_EQ(widget->parentWidget(), form_.get());
        EXPECT_EQ(widget->geometry(), row.geometry);
        EXPECT_EQ(!widget->isHidden(), row.visibleAtStart);
        EXPECT_EQ(widget->cursor().shape(), row.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
        expectedOrder << widget;
        // The card's links lie over it, hidden until a card offers one.
        if (widget == form_->Card) {
            for (CardLink* link : form_->Card->Links()) {
                EXPECT_TRUE(link->isHidden());
                expectedOrder << link;
            }
        }
        if (auto* image = qobject_cast<platform::PictureHotspot*>(widget)) {
            EXPECT_EQ(image->Hint(), row.hint);
            EXPECT_TRUE(image->toolTip().isEmpty());
        }
    }
    // The search field, hidden until Ctrl+F, lies above everything.
    ASSERT_TRUE(form_->Finder->Field());
    EXPECT_EQ(form_->Finder->Field()->geometry(), ToQRect(browsing::layout::kSearchField));
    EXPECT_TRUE(form_->Finder->Field()->isHidden());
    expectedOrder << form_->Finder->Field();
    // Children are stacked in creation order: later ones lie on top, so
    // the three controls lie above every picture.
    EXPECT_EQ(form_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly), expectedOrder);
    EXPECT_TRUE(form_->toolTip().isEmpty());
    EXPECT_FALSE(form_->Image2->IsClickable());
    EXPECT_TRUE(form_->Image7->IsClickable());
}

TEST_F(Unit1Test, PicturesFromTheArtwork)
{
    EXPECT_EQ(form_->fcImageForm1->Picture().size(), ToQRect(browsing::layout::kSkin).size());
    EXPECT_EQ(form_->Image2->Picture().size(), ToQRect(browsing::layout::kTitlePicture).size());
    EXPECT_EQ(form_->Image3->Picture().size(), ToQRect(browsing::layout::kScreenshotButton).size());
    EXPECT_EQ(form_->Image8->Picture().size(), ToQRect(browsing::layout::kInstallButton).size());
    for (auto* bare : {form_->Image1, form_->Image4, form_->Image5, form_->Image6, form_->Image7})
        EXPECT_TRUE(bare->Picture().isNull());
    EXPECT_FALSE(form_->windowIcon().isNull());
}

TEST_F(Unit1Test, BorderlessShapedWindow)
{
    EXPECT_TRUE(form_->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form_->size(), QSize(browsing::layout::kWindowWidth, browsing::layout::kWindowHeight));
    EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Autorun"));
    EXPECT_EQ(form_->font().pixelSize(), 11);
    EXPECT_EQ(form_->ListBox1->fontMetrics().height(), 13);
    const QRegion mask = form_->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 599)));
    EXPECT_TRUE(mask.contains(QPoint(1, 599)));
    EXPECT_TRUE(mask.contains(QPoint(0, 598)));
}

TEST_F(Unit1Test, TabOrderFollowsTheScreen)
{
    TForm1& f = *form_;
    // The card after the list it tells of, and its links after it.
    QList<QWidget*> order{f.Image5,          f.Image4,    f.Finder->Button(), f.Image6,
                          f.Finder->Field(), f.TreeView1, f.ListBox1,         f.Card};
    ASSERT_EQ(f.Card->Links().size(), 3);
    for (CardLink* link : f.Card->Links())
        order << link;
    order << f.WebBrowser1 << f.Image8 << f.Image3 << f.Image7 << f.Image1;
    EXPECT_EQ(f.FocusOrder(), order);
    // Qt's own chain agrees, for whatever walks it instead.
    QList<QWidget*> chain;
    QWidget* w = f.Image5;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w;
        w = w->nextInFocusChain();
    } while (w != f.Image5);
    EXPECT_EQ(chain, order);
    for (QWidget* element : order)
        EXPECT_NE(element->focusPolicy() & Qt::TabFocus, 0) << element->metaObject()->className();
}

TEST_F(Unit1Test, CentredOnTheDesktopWhenShown)
{
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    // The test screen is 1280 x 1024.
    EXPECT_EQ(form_->pos(), QPoint(240, 212));
    EXPECT_EQ(form_->FormLeft(), 240);
    EXPECT_EQ(form_->FormTop(), 212);
}

TEST_F(Unit1Test, WebEngineWaitsForTheFirstPlacement)
{
    EXPECT_TRUE(form_->Logic().DataList);
    EXPECT_EQ(form_->Logic().DataList->size(), std::size_t{2});
    EXPECT_EQ(form_->WebBrowser1->Address(), PageUrl("art-00.html"));
    EXPECT_FALSE(form_->findChild<QWebEngineView*>());
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    EXPECT_FALSE(form_->findChild<QWebEngineView*>());

    PlaceBrowser(*form_, browsing::BrowserPlace::Collapsed);
    EXPECT_EQ(form_->WebBrowser1->geometry(), ToQRect(browsing::layout::kBrowserCollapsed));
    EXPECT_FALSE(form_->findChild<QWebEngineView*>());

    PlaceBrowser(*form_, browsing::BrowserPlace::Filled);
    EXPECT_EQ(form_->WebBrowser1->geometry(), ToQRect(browsing::layout::kBrowserFilled));
    // The engine starts in steps of the event loop.
    QWebEngineView* view = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (view = form_->findChild<QWebEngineView*>()) != nullptr; }, 30s));
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("Index"); }, 30s))
        << "still " << testing::PrintToString(view->title());
}

TEST_F(Unit1Test, AboutHotspotNavigates)
{
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    ClickAt(form_->Image6->geometry().center());
    EXPECT_EQ(form_->WebBrowser1->geometry(), ToQRect(browsing::layout::kBrowserFilled));
    EXPECT_EQ(form_->WebBrowser1->Address(), PageUrl("about.html"));
    EXPECT_TRUE(form_->Image2->isHidden());
    ASSERT_TRUE(WaitUntil([&] { return form_->WebBrowser1->View() != nullptr; }, 30s));
    auto* view = qobject_cast<QWebEngineView*>(form_->WebBrowser1->View());
    ASSERT_TRUE(view);
    ASSERT_TRUE(WaitUntil([&] { return view->title() == QStringLiteral("About"); }, 30s))
        << "still " << testing::PrintToString(view->title());
}

TEST_F(Unit1Test, ProgramsHotspotShowsTreeAndListWithoutDragging)
{
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    const QPoint place = form_->pos();
    const QPoint centre = form_->Image5->geometry().center();
    QTest::mousePress(Window(), Qt::LeftButton, {}, centre);
    QTest::mouseMove(Window(), centre + QPoint(10, 10));
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, centre + QPoint(2, 2));
    EXPECT_FALSE(form_->fcImageForm1->IsDragging());
    EXPECT_EQ(form_->pos(), place);
    EXPECT_FALSE(form_->TreeView1->isHidden());
    EXPECT_FALSE(form_->ListBox1->isHidden());
    EXPECT_TRUE(form_->Image2->isHidden());
    EXPECT_EQ(form_->WebBrowser1->geometry(), ToQRect(browsing::layout::kBrowserCollapsed));
}

TEST_F(Unit1Test, SkinDragMovesTheWindowOnRelease)
{
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    const QPoint place = form_->pos();
    const QPoint press(400, 110);  // bare skin in the header band
    QTest::mousePress(Window(), Qt::LeftButton, {}, press);
    EXPECT_TRUE(form_->fcImageForm1->IsDragging());
    QTest::mouseMove(Window(), press + QPoint(5, -5));
    EXPECT_FALSE(form_->fcImageForm1->ShownOutline());
    QTest::mouseMove(Window(), press + QPoint(-6, 30));
    EXPECT_TRUE(form_->fcImageForm1->ShownOutline());
    EXPECT_EQ(form_->pos(), place);
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, press + QPoint(-6, 30));
    EXPECT_EQ(form_->pos(), place + QPoint(-6, 30));
}

TEST_F(Unit1Test, ChoosingACategoryFillsTheSortedList)
{
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    ClickAt(form_->Image5->geometry().center());
    platform::TreeControl* tree = form_->TreeView1;
    QTreeWidgetItem* epoc = tree->topLevelItem(0);
    EXPECT_EQ(platform::TreeControl::NodeBytes(epoc), std::string("EPOC"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(epoc).center());
    EXPECT_EQ(form_->SelectedNodeText(), std::optional<std::string>("EPOC"));
    EXPECT_TRUE(epoc->isExpanded());
    EXPECT_EQ(form_->ListBox1->ItemBytes(), (std::vector<std::string>{"Alpha", "zeta", "\xC1\xE5\xF2\xE0"}));
    EXPECT_EQ(form_->ListBox1->item(2)->text(), QStringLiteral("Бета"));
    EXPECT_EQ(form_->SelectedListItem(), std::nullopt);

    // A program chosen by the user: the Install button shows; no
    // screenshot is listed for it.
    platform::ListControl* list = form_->ListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(form_->SelectedListItem(), std::optional<std::string>("zeta"));
    EXPECT_FALSE(form_->Image8->isHidden());
    EXPECT_TRUE(form_->Image3->isHidden());
}

// Install may first copy the installer out of a disc image: the pointer
// shows the program busy from the click on, and is itself again after.
TEST_F(Unit1Test, InstallShowsTheWaitFromTheClick)
{
    TempDisc::WriteAt(Root() / "coll" / "zeta.sis", "installer");
    ReopenDisc();
    std::optional<Qt::CursorShape> whileOpening;
    shell_.whileOpening = [&] {
        whileOpening = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    };
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    ASSERT_NO_FATAL_FAILURE(ChooseAProgram());
    ClickAt(form_->Image8->geometry().center());
    ASSERT_EQ(shell_.opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(shell_.opened[0]).filename(), "zeta.sis");
    EXPECT_EQ(whileOpening, Qt::BusyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Install's menu, from the right button on it: what a click does first, then
// the roads (no device road is given here); its first entry installs.
TEST_F(Unit1Test, InstallsMenuOffersWhatAClickDoesAndTheRoads)
{
    TempDisc::WriteAt(Root() / "coll" / "zeta.sis", "installer");
    ReopenDisc();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    ASSERT_NO_FATAL_FAILURE(ChooseAProgram());
    const QPoint at = form_->Image8->mapToGlobal(QPoint(10, 10));
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(10, 10), at);
    QApplication::sendEvent(form_->Image8, &right);
    QMenu* menu = nullptr;
    ASSERT_TRUE(test_support::WaitUntil([&] {
        menu = form_->findChild<QMenu*>(QStringLiteral("installMenu"));
        return menu && menu->isVisible();
    }));
    EXPECT_EQ(menu->pos(), at);
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Установить", "Распаковать в папку…"}));
    EXPECT_TRUE(shell_.opened.empty());
    menu->actions()[0]->trigger();
    ASSERT_TRUE(test_support::WaitUntil([&] { return !shell_.opened.empty(); }));
    EXPECT_EQ(std::filesystem::path(shell_.opened[0]).filename(), "zeta.sis");
}

TEST_F(Unit1Test, HidingTheFocusedListGivesTheFocusToAShownButton)
{
    ShowActive();
    ClickAt(form_->Image5->geometry().center());
    form_->ListBox1->setFocus();
    EXPECT_TRUE(form_->ListBox1->hasFocus());
    ClickAt(form_->Image5->geometry().center());  // hides and shows the list
    // The list gave the focus up, and a button that shows took it, with no
    // ring: a mouse user sees what they saw before.
    auto* button = qobject_cast<platform::PictureHotspot*>(QApplication::focusWidget());
    ASSERT_TRUE(button) << testing::PrintToString(QApplication::focusWidget());
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->ShowsFocusRing());
    // The tree did not take the focus, so chose no node.
    EXPECT_EQ(form_->SelectedNodeText(), std::nullopt);
}

TEST_F(Unit1Test, WebLinkAndExit)
{
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    ClickAt(form_->Image7->geometry().center());
    EXPECT_EQ(shell_.opened, std::vector<std::string>{kWebAddress});
    EXPECT_EQ(shell_.kinds, std::vector<browsing::OpenTarget>{browsing::OpenTarget::WebAddress});
    EXPECT_TRUE(form_->Logic().DataList);
    ClickAt(form_->Image1->geometry().center());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->Logic().DataList);  // FormClose ran
}

TEST_F(Unit1Test, SystemCloseRunsFormClose)
{
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    EXPECT_TRUE(form_->close());
    EXPECT_FALSE(form_->Logic().DataList);
}

TEST_F(Unit1Test, AccessibleHotspotsAndControls)
{
    struct Named {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
    };
    const std::vector<Named> expected = {
        {form_->Image1, QAccessible::Button, QStringLiteral("Выход")},
        {form_->Image4, QAccessible::Button, QStringLiteral("Статьи")},
        {form_->Image5, QAccessible::Button, QStringLiteral("Программы")},
        {form_->Image3, QAccessible::Button, QStringLiteral("Скриншот")},
        {form_->Image6, QAccessible::Button, QStringLiteral("О диске")},
        {form_->Image7, QAccessible::Button, QStringLiteral("Открыть сайт издателя: https://www.example.com/")},
        {form_->Image8, QAccessible::Button, QStringLiteral("Установить")},
        {form_->Image2, QAccessible::Graphic, QString()},
        {form_->TreeView1, QAccessible::Tree, QStringLiteral("Категории")},
        {form_->ListBox1, QAccessible::List, QStringLiteral("Список программ")},
    };
    for (const Named& item : expected) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item.widget);
        ASSERT_TRUE(access);
        EXPECT_EQ(access->role(), item.role);
        EXPECT_EQ(access->text(QAccessible::Name), item.name);
    }
    // The tree's items are there by their shown names.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(form_->TreeView1);
    QStringList names;
    for (int i = 0; i < tree->childCount(); ++i)
        names << tree->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(names.contains(QStringLiteral("SIBO/Siena"))) << names.join(',').toStdString();

    // Pressing the Programs button shows the tree and the list.
    QAccessibleInterface* programs = QAccessible::queryAccessibleInterface(form_->Image5);
    programs->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press is answered first and its click follows.
    EXPECT_TRUE(WaitUntil([&] { return !form_->TreeView1->isHidden(); }));
    EXPECT_FALSE(form_->ListBox1->isHidden());
}

TEST_F(Unit1Test, ProgramsHasTheKeyboardAtStart)
{
    ShowActive();
    EXPECT_EQ(QApplication::focusWidget(), form_->Image5);
    // Given by the program, not the keyboard: no ring for a mouse user.
    EXPECT_FALSE(form_->Image5->ShowsFocusRing());
    EXPECT_FALSE(form_->Image5->HintPause().isActive());
}

TEST_F(Unit1Test, TabWalksTheShownElementsInOrder)
{
    TForm1& f = *form_;
    ShowActive();
    // At start: the buttons alone; the browser has no size yet.
    EXPECT_EQ(Walk(Qt::NoModifier, 6),
              (QList<QWidget*>{f.Image4, f.Finder->Button(), f.Image6, f.Image7, f.Image1, f.Image5}));
    EXPECT_EQ(Walk(Qt::ShiftModifier, 6),
              (QList<QWidget*>{f.Image1, f.Image7, f.Image6, f.Finder->Button(), f.Image4, f.Image5}));

    // A program chosen, with a screenshot: every element but the browser,
    // shrunk under the tree, and the closed search field.
    ASSERT_NO_FATAL_FAILURE(ChooseAProgram());
    f.Show(browsing::ViewElement::Image3);
    f.Image5->setFocus(Qt::TabFocusReason);
    const QList<QWidget*> forwards{f.Image4, f.Finder->Button(), f.Image6, f.TreeView1, f.ListBox1,
                                   f.Image8, f.Image3,           f.Image7, f.Image1,    f.Image5};
    EXPECT_EQ(Walk(Qt::NoModifier, 10), forwards);
    const QList<QWidget*> backwards{f.Image1,    f.Image7, f.Image3,           f.Image8, f.ListBox1,
                                    f.TreeView1, f.Image6, f.Finder->Button(), f.Image4, f.Image5};
    EXPECT_EQ(Walk(Qt::ShiftModifier, 10), backwards);
    // Walking changed no choice.
    EXPECT_EQ(f.SelectedNodeText(), std::optional<std::string>("EPOC"));
    EXPECT_EQ(f.SelectedListItem(), std::optional<std::string>("zeta"));
    // Each button reached by Tab shows its ring and, after the pause, its hint.
    f.Image3->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(f.Image3->ShowsFocusRing());
    ASSERT_TRUE(f.Image3->HintPause().isActive());
    f.Image3->HintPause().stop();
    ASSERT_TRUE(QMetaObject::invokeMethod(&f.Image3->HintPause(), "timeout"));
    ASSERT_TRUE(f.Image3->ShownHint());
    EXPECT_EQ(qobject_cast<const QLabel*>(f.Image3->ShownHint())->text(), QStringLiteral("Скриншот"));
}

TEST_F(Unit1Test, ThePagesTakeThePlaceOfTheTreeAndListInTheOrder)
{
    TForm1& f = *form_;
    ShowActive();
    f.Image4->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.Image4, Qt::Key_Space);
    ASSERT_EQ(f.WebBrowser1->geometry(), ToQRect(browsing::layout::kBrowserFilled));
    // The first page's view makes Qt create the window anew; it asks for the
    // activation back and keeps the keyboard where it was.
    ASSERT_TRUE(WaitUntil([&] { return f.WebBrowser1->View() != nullptr; }, 30s));
    ASSERT_TRUE(WaitUntil([&] { return f.isActiveWindow(); }, 10s));
    EXPECT_EQ(Focused(), f.Image4);
    EXPECT_EQ(Walk(Qt::NoModifier, 3), (QList<QWidget*>{f.Finder->Button(), f.Image6, f.WebBrowser1}));
    f.Image7->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Walk(Qt::ShiftModifier, 1), QList<QWidget*>{f.WebBrowser1});
}

// Enter and Space on a button run the handler a click runs.
TEST_F(Unit1Test, ButtonKeysDoWhatClicksDo)
{
    TForm1& f = *form_;
    ShowActive();
    const auto press = [&f](platform::PictureHotspot* button, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_TRUE(WaitUntil([&] { return f.isActiveWindow(); }, 10s));
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, key, modifiers);
    };
    press(f.Image5, Qt::Key_Return);
    EXPECT_FALSE(f.TreeView1->isHidden());
    EXPECT_FALSE(f.ListBox1->isHidden());
    EXPECT_EQ(f.WebBrowser1->geometry(), ToQRect(browsing::layout::kBrowserCollapsed));
    press(f.Image6, Qt::Key_Space);
    EXPECT_EQ(f.WebBrowser1->Address(), PageUrl("about.html"));
    EXPECT_TRUE(f.TreeView1->isHidden());
    press(f.Image4, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(f.WebBrowser1->Address(), PageUrl("art-00.html"));
    press(f.Finder->Button(), Qt::Key_Space);
    EXPECT_TRUE(f.Finder->IsOpen());
    EXPECT_TRUE(f.Finder->Field()->hasFocus());
    QTest::keyClick(f.Finder->Field(), Qt::Key_Escape);
    press(f.Image7, Qt::Key_Space);
    EXPECT_EQ(shell_.opened, std::vector<std::string>{kWebAddress});
    press(f.Image1, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Logic().DataList);  // FormClose ran
}

TEST_F(Unit1Test, KeysInTheListChooseAndOpenTheScreenshot)
{
    TForm1& f = *form_;
    FakeScreenshotView screenshot;
    f.Logic().Form2 = &screenshot;
    ShowActive();
    ClickAt(f.Image5->geometry().center());
    QTest::mouseClick(f.TreeView1->viewport(), Qt::LeftButton, {},
                      f.TreeView1->visualItemRect(f.TreeView1->topLevelItem(0)).center());
    // Tab into the list, then Down: the first program is chosen.
    f.TreeView1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.TreeView1, Qt::Key_Tab);
    ASSERT_TRUE(f.ListBox1->hasFocus());
    EXPECT_EQ(f.SelectedListItem(), std::nullopt);
    QTest::keyClick(f.ListBox1, Qt::Key_Down);
    EXPECT_EQ(f.SelectedListItem(), std::optional<std::string>("Alpha"));
    EXPECT_FALSE(f.Image8->isHidden());
    // Enter is a double click: no screenshot, nothing opens; with one, it opens.
    ASSERT_TRUE(f.Image3->isHidden());
    QTest::keyClick(f.ListBox1, Qt::Key_Return);
    EXPECT_EQ(screenshot.modalCount, 0);
    f.Show(browsing::ViewElement::Image3);
    QTest::keyClick(f.ListBox1, Qt::Key_Return);
    EXPECT_EQ(screenshot.modalCount, 1);
    EXPECT_EQ(screenshot.left, f.FormLeft());
    EXPECT_EQ(screenshot.top, f.FormTop());
    f.Logic().Form2 = nullptr;
}

struct SectionFocusCase {
    const char* focused;
    const char* section;
};

std::ostream& operator<<(std::ostream& out, const SectionFocusCase& c)
{
    return out << c.focused << " then " << c.section;
}

// Whichever element holds the keyboard when a section hides it, the focus
// lands on a button that shows, without a ring, and the tree chooses nothing.
TEST_F(Unit1Test, SectionFocusLandsOnAShownButton)
{
    const SectionFocusCase cases[] = {
        {"tree", "Articles"},    {"list", "About"},    {"Install", "Articles"},
        {"Screenshot", "About"}, {"list", "Programs"}, {"Install", "Programs"},
    };
    for (const SectionFocusCase& c : cases) {
        SCOPED_TRACE(c);
        NewForm();
        TForm1& f = *form_;
        ShowActive();
        ASSERT_NO_FATAL_FAILURE(ChooseAProgram());
        f.Show(browsing::ViewElement::Image3);
        const std::map<std::string, QWidget*> elements{{"tree", f.TreeView1},
                                                       {"list", f.ListBox1},
                                                       {"Install", f.Image8},
                                                       {"Screenshot", f.Image3},
                                                       {"Programs", f.Image5}};
        const std::map<std::string, QWidget*> sections{
            {"Articles", f.Image4}, {"About", f.Image6}, {"Programs", f.Image5}};
        elements.at(c.focused)->setFocus(Qt::OtherFocusReason);
        ClickAt(sections.at(c.section)->geometry().center());
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_TRUE(focused->isVisible()) << focused->metaObject()->className();
        EXPECT_FALSE(focused->size().isEmpty());
        EXPECT_NE(focused, form_.get());
        if (auto* button = qobject_cast<platform::PictureHotspot*>(focused)) {
            EXPECT_FALSE(button->ShowsFocusRing());
        }
        EXPECT_EQ(f.SelectedNodeText(), std::optional<std::string>("EPOC"));
    }
}

TEST_F(Unit1Test, TheTreeShowsNoHeader)
{
    form_->show();
    ClickAt(form_->Image5->geometry().center());
    EXPECT_TRUE(form_->TreeView1->isHeaderHidden());
    EXPECT_FALSE(form_->TreeView1->header()->isVisible());
    // The first row starts at the tree's top edge.
    EXPECT_EQ(form_->TreeView1->visualItemRect(form_->TreeView1->topLevelItem(0)).top(), 0);
    // Qt still reports the hidden header's cell to assistive tools; it reads
    // as the tree's name rather than a stray column number.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(form_->TreeView1);
    ASSERT_TRUE(tree);
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* child = tree->child(i);
        ASSERT_TRUE(child);
        if (child->role() == QAccessible::ColumnHeader)
            EXPECT_EQ(child->text(QAccessible::Name), QStringLiteral("Категории"));
        else
            EXPECT_EQ(child->role(), QAccessible::TreeItem);
    }
}

}  // namespace
