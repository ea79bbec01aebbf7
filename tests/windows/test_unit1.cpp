/*
 * Drives the main window TForm1 on a small disc in a temporary folder and checks its layout, mouse
 * handling, program list, browser and accessibility. The disc is written once, while every test
 * gets a new window that is destroyed afterwards, so tests share files but no window state. A
 * recording shell stands in for the system opener, and tests read from it what the window asked to
 * open. Mouse events go to the native window, so a test has to show the form and wait for it to be
 * exposed before it clicks.
 */
#include <QtTest>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWebEngineView>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "browsing/Layout.h"
#include "browsing/ShellOpener.h"
#include "catalogue/Cp1251.h"
#include "catalogue/DiscRoot.h"
#include "platform/ListControl.h"
#include "platform/PictureHotspot.h"
#include "platform/SkinForm.h"
#include "platform/TreeControl.h"
#include "platform/WebBrowserControl.h"
#include "windows/Unit1.h"

namespace {

const std::string kWebAddress = "https://www.example.com/";

class RecordingShell : public ShellOpener {
public:
    void Open(const std::string& target) override { opened.push_back(target); }
    // Targets in the order they were opened. The shell outlives the windows, so init clears this
    // before each test.
    std::vector<std::string> opened;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// What an element must look like on a form that has just been built. The hint is compared for
// picture hotspots only; for the browser, list and tree it is ignored.
struct ElementRow {
    const char* name;
    QRect geometry;
    bool visibleAtStart;
    bool handCursor;
    QString hint;
};

}  // namespace

// The main window on a small temporary disc.
class Unit1Test : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The form is built from references to the disc and the shell, so both are declared before it
    // and outlive it.
    std::unique_ptr<DiscRoot> disc_;
    RecordingShell shell_;
    std::unique_ptr<TForm1> form_;

    // The disc is a subfolder of the temporary folder; the temporary folder itself is handed to
    // DiscRoot as its second argument.
    std::filesystem::path Root() const { return std::filesystem::path(dir_.path().toStdString()) / "disc"; }
    QUrl PageUrl(const char* file) const
    {
        // Builds the expected address straight from the host path, without going through the disc
        // lookup under test.
        return QUrl::fromLocalFile(QString::fromStdString((Root() / "articles" / file).string()));
    }

    // Element table of the main window, in creation order.
    std::vector<std::pair<QWidget*, ElementRow>> Elements() const
    {
        TForm1& f = *form_;
        // The order of these rows is itself compared with the form's direct children, so a new
        // child widget needs a row at the matching place.
        return {
            {f.fcImageForm1, {"fcImageForm1", ToQRect(layout::kSkin), true, false, {}}},
            {f.Image1, {"Image1", ToQRect(layout::kExitButton), true, true, QStringLiteral("Выход")}},
            {f.Image4, {"Image4", ToQRect(layout::kArticlesButton), true, true, QStringLiteral("Статьи")}},
            {f.Image5, {"Image5", ToQRect(layout::kProgramsButton), true, true, QStringLiteral("Программы")}},
            {f.Image3, {"Image3", ToQRect(layout::kScreenshotButton), false, true, QStringLiteral("Скриншот")}},
            {f.Image6, {"Image6", ToQRect(layout::kAboutButton), true, true, QStringLiteral("О диске")}},
            {f.Image7, {"Image7", ToQRect(layout::kWebLink), true, true, {}}},
            {f.Image8, {"Image8", ToQRect(layout::kInstallButton), false, true, QStringLiteral("Установить")}},
            {f.Image2, {"Image2", ToQRect(layout::kTitlePicture), true, false, {}}},
            {f.WebBrowser1, {"WebBrowser1", ToQRect(layout::kBrowserAtStart), true, false, {}}},
            {f.ListBox1, {"ListBox1", ToQRect(layout::kProgramList), false, true, {}}},
            {f.TreeView1, {"TreeView1", ToQRect(layout::kCategoryTree), false, true, {}}},
        };
    }

    // Null until the form has a native window, which showing it brings about.
    QWindow* Window() const { return form_->windowHandle(); }
    void ClickAt(QPoint at)
    {
        // The click goes to the window rather than to a widget, so Qt picks the topmost visible
        // widget at that point. A hotspot that is hidden or covered would miss it.
        QTest::mouseClick(Window(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // These two lines become the two DataList entries expected later. They name no program of
        // the EPOC list, so choosing one of those finds no screenshot.
        WriteFile(Root() / "coll" / "data.txt", "Nothing\r\nnothing.bmp\r\n");
        WriteFile(Root() / "articles" / "art-00.html", "<html><head><title>Index</title></head></html>");
        WriteFile(Root() / "articles" / "about.html", "<html><head><title>About</title></head></html>");
        // Unsorted names, one of them Russian ("Бета").
        WriteFile(Root() / "EpocList" / "EPOC.txt", "zeta\r\nzeta.sis\r\n\xC1\xE5\xF2\xE0\r\nb.sis\r\nAlpha\r\na.sis\r\n");
        disc_ = std::make_unique<DiscRoot>(Root(), std::filesystem::path(dir_.path().toStdString()));
        // Set before any form is built, as the main window is expected to carry this name as its
        // title.
        QApplication::setApplicationName(QStringLiteral("Autorun"));
    }

    void init()
    {
        shell_.opened.clear();
        form_ = std::make_unique<TForm1>(*disc_, shell_, kWebAddress);
    }

    // Destroys the window after each test, while the application object and the disc still exist.
    void cleanup() { form_.reset(); }

    void discPathsBecomeFileUrlsUnderTheRoot()
    {
        // The leading :: selects the program's function; a plain PageUrl means the member above,
        // which hides it.
        QCOMPARE(::PageUrl(*disc_, "\\articles\\art-00.html"), PageUrl("art-00.html"));
        // The path is given in other letter case, but the address must carry the name as it is on
        // disc, about.html. A web address passes through unchanged, as the next line shows.
        QCOMPARE(::PageUrl(*disc_, "\\ARTICLES\\About.html"), PageUrl("about.html"));
        QCOMPARE(::PageUrl(*disc_, "https://www.example.com/"), QUrl("https://www.example.com/"));
    }

    void elementsInCreationOrderAtTheirPlaces()
    {
        const auto elements = Elements();
        QList<QWidget*> expectedOrder;
        for (const auto& [widget, row] : elements) {
            // QVERIFY2 returns from the test on failure, so a null widget is not dereferenced
            // below.
            QVERIFY2(widget, row.name);
            QCOMPARE(widget->parentWidget(), form_.get());
            QCOMPARE(widget->geometry(), row.geometry);
            // isHidden() gives the widget's own state. isVisible() would be false for all of them
            // here, because the form has not been shown.
            QCOMPARE(!widget->isHidden(), row.visibleAtStart);
            QCOMPARE(widget->cursor().shape(), row.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
            expectedOrder << widget;
            if (auto* image = qobject_cast<platform::PictureHotspot*>(widget)) {
                QCOMPARE(image->Hint(), row.hint);
                // The hint is kept in the hotspot's own property; with an empty toolTip Qt has
                // none of its own to show.
                QVERIFY(image->toolTip().isEmpty());
            }
        }
        // Children are stacked in creation order: later ones lie on top, so
        // the three controls lie above every picture.
        QCOMPARE(form_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly), expectedOrder);
        QVERIFY(form_->toolTip().isEmpty());
        QVERIFY(!form_->Image2->IsClickable());
        QVERIFY(form_->Image7->IsClickable());
    }

    void picturesFromTheArtwork()
    {
        QCOMPARE(form_->fcImageForm1->Picture().size(), ToQRect(layout::kSkin).size());
        QCOMPARE(form_->Image2->Picture().size(), ToQRect(layout::kTitlePicture).size());
        QCOMPARE(form_->Image3->Picture().size(), ToQRect(layout::kScreenshotButton).size());
        QCOMPARE(form_->Image8->Picture().size(), ToQRect(layout::kInstallButton).size());
        // These hotspots are clickable areas without a picture of their own.
        for (auto* bare : {form_->Image1, form_->Image4, form_->Image5, form_->Image6, form_->Image7})
            QVERIFY(bare->Picture().isNull());
        QVERIFY(!form_->windowIcon().isNull());
    }

    void borderlessShapedWindow()
    {
        QVERIFY(form_->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form_->size(), QSize(layout::kWindowWidth, layout::kWindowHeight));
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Autorun"));
        QCOMPARE(form_->font().pixelSize(), 11);
        QCOMPARE(form_->ListBox1->fontMetrics().height(), 13);
        const QRegion mask = form_->mask();
        // The pixel in the bottom left corner is cut out of the window shape, while its neighbours
        // to the right and above belong to it.
        QVERIFY(!mask.contains(QPoint(0, 599)));
        QVERIFY(mask.contains(QPoint(1, 599)));
        QVERIFY(mask.contains(QPoint(0, 598)));
    }

    void tabOrderIsTreeListBrowser()
    {
        QList<QWidget*> chain;
        QWidget* w = form_->TreeView1;
        // The focus chain is a ring that also links widgets Tab does not stop at, so those are
        // filtered out. The loop ends on coming back to the tree, and being a do-while it tests
        // the tree itself as well.
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w;
            w = w->nextInFocusChain();
        } while (w != form_->TreeView1);
        QCOMPARE(chain, (QList<QWidget*>{form_->TreeView1, form_->ListBox1, form_->WebBrowser1}));
    }

    void centredOnTheDesktopWhenShown()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // The test screen is 1280 x 1024.
        QCOMPARE(form_->pos(), QPoint(240, 212));
        // For a window of 800 x 600 this is (1280 - 800) / 2 = 240 and (1024 - 600) / 2 = 212.
        QCOMPARE(form_->FormLeft(), 240);
        QCOMPARE(form_->FormTop(), 212);
    }

    void webEngineWaitsForTheFirstPlacement()
    {
        QVERIFY(form_->Logic().DataList);
        QCOMPARE(form_->Logic().DataList->size(), std::size_t{2});
        QCOMPARE(form_->WebBrowser1->Address(), PageUrl("art-00.html"));
        // The start address is already stored, but the engine view is not yet made. Neither
        // showing the form nor the collapsed placement makes it; the filled placement does.
        QVERIFY(!form_->findChild<QWebEngineView*>());
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QVERIFY(!form_->findChild<QWebEngineView*>());

        PlaceBrowser(*form_, BrowserPlace::Collapsed);
        QCOMPARE(form_->WebBrowser1->geometry(), ToQRect(layout::kBrowserCollapsed));
        QVERIFY(!form_->findChild<QWebEngineView*>());

        PlaceBrowser(*form_, BrowserPlace::Filled);
        QCOMPARE(form_->WebBrowser1->geometry(), ToQRect(layout::kBrowserFilled));
        QWebEngineView* view = form_->findChild<QWebEngineView*>();
        QVERIFY(view);
        // The view exists as soon as PlaceBrowser returns, but the page loads in the background,
        // so its title is polled for up to 30 s.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Index"), 30000);
    }

    void aboutHotspotNavigates()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        ClickAt(form_->Image6->geometry().center());
        QCOMPARE(form_->WebBrowser1->geometry(), ToQRect(layout::kBrowserFilled));
        // The address changes within the click itself; the page title checked below follows once
        // the load is done.
        QCOMPARE(form_->WebBrowser1->Address(), PageUrl("about.html"));
        QVERIFY(form_->Image2->isHidden());
        auto* view = qobject_cast<QWebEngineView*>(form_->WebBrowser1->View());
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("About"), 30000);
    }

    void programsHotspotShowsTreeAndListWithoutDragging()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        const QPoint place = form_->pos();
        const QPoint centre = form_->Image5->geometry().center();
        // Press, move and release all go to the window, as a slightly unsteady click would. The
        // release is 2 pixels off the press, still on the hotspot, so it must count as a click and
        // leave the window where it was.
        QTest::mousePress(Window(), Qt::LeftButton, {}, centre);
        QTest::mouseMove(Window(), centre + QPoint(10, 10));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, centre + QPoint(2, 2));
        QVERIFY(!form_->fcImageForm1->IsDragging());
        QCOMPARE(form_->pos(), place);
        QVERIFY(!form_->TreeView1->isHidden());
        QVERIFY(!form_->ListBox1->isHidden());
        QVERIFY(form_->Image2->isHidden());
        QCOMPARE(form_->WebBrowser1->geometry(), ToQRect(layout::kBrowserCollapsed));
    }

    void skinDragMovesTheWindowOnRelease()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        const QPoint place = form_->pos();
        const QPoint press(400, 110);  // bare skin in the header band
        QTest::mousePress(Window(), Qt::LeftButton, {}, press);
        QVERIFY(form_->fcImageForm1->IsDragging());
        // The drag has begun, but a move of 5 pixels each way is still too small to bring up the
        // outline.
        QTest::mouseMove(Window(), press + QPoint(5, -5));
        QVERIFY(!form_->fcImageForm1->ShownOutline());
        QTest::mouseMove(Window(), press + QPoint(-6, 30));
        QVERIFY(form_->fcImageForm1->ShownOutline());
        // During the drag only the outline follows the mouse; the window keeps its place until the
        // button is released.
        QCOMPARE(form_->pos(), place);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, press + QPoint(-6, 30));
        // The window moves by the distance from press to release: from the centred place (240,
        // 212) to (234, 242).
        QCOMPARE(form_->pos(), place + QPoint(-6, 30));
    }

    void choosingACategoryFillsTheSortedList()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // The tree starts hidden, so the Programs hotspot has to be clicked before a node can be.
        ClickAt(form_->Image5->geometry().center());
        platform::TreeControl* tree = form_->TreeView1;
        QTreeWidgetItem* epoc = tree->topLevelItem(0);
        QCOMPARE(platform::TreeControl::NodeBytes(epoc), std::string("EPOC"));
        // Item rectangles are in viewport coordinates, and the viewport is the widget that
        // receives the mouse, so the click is sent there and not to the tree.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(epoc).center());
        QCOMPARE(form_->SelectedNodeText(), std::optional<std::string>("EPOC"));
        QVERIFY(epoc->isExpanded());
        // The file lists zeta, the Russian name and Alpha in that order. The Russian name starts
        // with byte 0xC1, above the ASCII letters, and comes last.
        QCOMPARE(form_->ListBox1->ItemBytes(), (std::vector<std::string>{"Alpha", "zeta", "\xC1\xE5\xF2\xE0"}));
        QCOMPARE(form_->ListBox1->item(2)->text(), QStringLiteral("Бета"));
        // Filling the list selects nothing; a program is chosen only by the click that follows.
        QCOMPARE(form_->SelectedListItem(), std::nullopt);

        // A program chosen by the user: the Install button shows; no
        // screenshot is listed for it.
        platform::ListControl* list = form_->ListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(form_->SelectedListItem(), std::optional<std::string>("zeta"));
        QVERIFY(!form_->Image8->isHidden());
        QVERIFY(form_->Image3->isHidden());
    }

    void hidingTheFocusedListGivesTheFocusToTheWindow()
    {
        form_->show();
        form_->activateWindow();
        // hasFocus() is true only in the active window, so being exposed is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        ClickAt(form_->Image5->geometry().center());
        form_->ListBox1->setFocus();
        QVERIFY(form_->ListBox1->hasFocus());
        ClickAt(form_->Image5->geometry().center());  // hides and shows the list
        // Without a rule of its own, Qt would pass the focus of a hidden widget on to the next one
        // in the chain.
        QCOMPARE(QApplication::focusWidget(), form_.get());
        // The tree did not take the focus, so chose no node.
        QCOMPARE(form_->SelectedNodeText(), std::nullopt);
    }

    void webLinkAndExit()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        ClickAt(form_->Image7->geometry().center());
        QCOMPARE(shell_.opened, std::vector<std::string>{kWebAddress});
        // Confirms that the list exists before the exit click, so that its absence afterwards can
        // be put down to the closing.
        QVERIFY(form_->Logic().DataList);
        ClickAt(form_->Image1->geometry().center());
        QVERIFY(!form_->isVisible());
        QVERIFY(!form_->Logic().DataList);  // FormClose ran
    }

    void systemCloseRunsFormClose()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // close() takes the same route as a close request from the window system and returns true
        // when the form accepts it. The data must be released on this path as well as through the
        // exit hotspot.
        QVERIFY(form_->close());
        QVERIFY(!form_->Logic().DataList);
    }

    void accessibleHotspotsAndControls()
    {
        struct Named {
            QWidget* widget;
            QAccessible::Role role;
            QString name;
        };
        // A hotspot is named by its hint. Image7 has none and is named by the web address it
        // opens; Image2 is not clickable and so is a nameless graphic.
        const std::vector<Named> expected = {
            {form_->Image1, QAccessible::Button, QStringLiteral("Выход")},
            {form_->Image4, QAccessible::Button, QStringLiteral("Статьи")},
            {form_->Image5, QAccessible::Button, QStringLiteral("Программы")},
            {form_->Image3, QAccessible::Button, QStringLiteral("Скриншот")},
            {form_->Image6, QAccessible::Button, QStringLiteral("О диске")},
            {form_->Image7, QAccessible::Button, QString::fromStdString(kWebAddress)},
            {form_->Image8, QAccessible::Button, QStringLiteral("Установить")},
            {form_->Image2, QAccessible::Graphic, QString()},
            {form_->TreeView1, QAccessible::Tree, QStringLiteral("Категории")},
            {form_->ListBox1, QAccessible::List, QStringLiteral("Список программ")},
        };
        for (const Named& item : expected) {
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(item.widget);
            // Checked first because queryAccessibleInterface may return null for a widget it has
            // no interface for.
            QVERIFY(access);
            QCOMPARE(access->role(), item.role);
            QCOMPARE(access->text(QAccessible::Name), item.name);
        }
        // The tree's items are there by their shown names.
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(form_->TreeView1);
        QStringList names;
        for (int i = 0; i < tree->childCount(); ++i)
            names << tree->child(i)->text(QAccessible::Name);
        QVERIFY2(names.contains(QStringLiteral("SIBO/Siena")), qPrintable(names.join(',')));

        // Pressing the Programs button shows the tree and the list.
        QAccessibleInterface* programs = QAccessible::queryAccessibleInterface(form_->Image5);
        // The action needs no mouse event and no exposed window. The form is never shown in this
        // test, so the checks below use isHidden().
        programs->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!form_->TreeView1->isHidden());
        QVERIFY(!form_->ListBox1->isHidden());
    }
};

int main(int argc, char** argv)
{
    // As the program does: the web engine wants shared OpenGL contexts set
    // before the application, and no sandbox when running as root.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Has to be in the environment before the engine starts, which happens at the first filled
    // placement.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    // Created after the application and so destroyed before it, as its widgets need a living
    // QApplication.
    Unit1Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_unit1.moc"
