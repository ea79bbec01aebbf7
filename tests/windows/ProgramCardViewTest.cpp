// The chosen program's card on the screen: its icon drawn crisp at one and
// two device pixels to one, its texts as labels a screen reader reads, a
// file that is missing or damaged said in one line, and the card in the main
// window coming after a program's click and going with the choice.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include "browsing/Layout.h"
#include "browsing/ProgramCard.h"
#include "browsing/ProgramFinderLogic.h"
#include "catalogue/DiscWalk.h"
#include "disc/DiscRoot.h"
#include "platform/ListControl.h"
#include "platform/PictureHotspot.h"
#include "platform/SkinForm.h"
#include "platform/ThreadPoolWork.h"
#include "platform/TreeControl.h"
#include "support/DiscRoots.h"
#include "support/Fakes.h"
#include "support/InstallerFiles.h"
#include "support/TempDisc.h"
#include "support/WaitUntil.h"
#include "windows/ProgramCardView.h"
#include "windows/ProgramFinder.h"
#include "windows/Unit1.h"

using test_support::WaitUntil;
using namespace std::chrono_literals;

namespace {

// An icon whose every pixel differs from its neighbours, opaque but for a
// transparent corner.
pictures::Image TestIcon(int side)
{
    // Neighbours along a row or column always differ in blue, 0xF0 against 0x10, and diagonal ones
    // in red and green. At side 48 the products pass 255, but no colour is spoilt: 26 * 10 is
    // 0x104, whose carried bit falls on alpha bits already set, or for y on red's lowest bit,
    // which x * 10 leaves clear.
    pictures::Image icon{side, side, {}};
    // Rows are the outer loop, so the pixels are pushed row by row from the top, the order in
    // which the tests later look them up by x and y.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            icon.pixels.push_back(x == 0 && y == 0
                                      ? 0x00000000u
                                      : 0xFF000000u | static_cast<uint32_t>(x * 10) << 16 |
                                            static_cast<uint32_t>(y * 10) << 8 | ((x + y) % 2 ? 0xF0 : 0x10));
    return icon;
}

// The icon widget drawn into an image of `ratio` device pixels to one, over
// transparency.
QImage Drawn(CardIcon& icon, int ratio)
{
    // The image is sized in device pixels, while the ratio set on it lets the widget go on
    // painting in logical units. Without that ratio a 2x image would be painted in its top-left
    // quarter.
    QImage image(icon.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so the margins would compare against noise without this
    // fill.
    image.fill(Qt::transparent);
    // The flags leave out DrawWindowBackground, so what stays transparent in the icon stays
    // transparent in the image.
    icon.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Opaque and wholly transparent pixels pass through the premultiplied format without rounding,
    // which lets the test ask for exact colours.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A card with four facts and no status or needs. The tests rely on those gaps: showing it must
// hide the status line and the needs line left by an earlier card.
browsing::ProgramCard SoundCard()
{
    browsing::ProgramCard card;
    card.icon = TestIcon(24);
    card.name = "Шахматы";
    card.lines = {"Версия: 1.02", "Языки: EN, RU", "Размер: 20 КБ", "Система: EPOC32"};
    return card;
}

// Works backwards from each device pixel to the icon pixel that should cover it, so a blurred
// edge, a wrong scale or a shifted icon all count as wrong pixels.
TEST(ProgramCardViewTest, TheIconIsDrawnInWholeBlocksAtOneAndTwoDevicePixels)
{
    for (int side : {24, 48, 16}) {
        ProgramCardView view;
        browsing::ProgramCard card = SoundCard();
        card.icon = TestIcon(side);
        view.SetCard(card);
        CardIcon& icon = *view.Icon();
        // The widget keeps its fixed square whatever the icon's side. Drawn() takes the image size
        // from it and the margin below is worked out from the same constant.
        ASSERT_EQ(icon.size(), QSize(browsing::layout::kCardIconSide, browsing::layout::kCardIconSide));
        for (int ratio : {1, 2}) {
            SCOPED_TRACE("an icon of " + std::to_string(side) + " at " + std::to_string(ratio) + "x");
            const QImage image = Drawn(icon, ratio);
            // The scale is found at one device pixel to one and then multiplied by the ratio, so
            // the icon takes up the same logical space at both densities.
            const int logical = browsing::CardIconScale(side, side, browsing::layout::kCardIconSide, 1);
            const int block = logical * ratio;
            // Twice the density: every icon pixel a block twice as wide in device pixels.
            EXPECT_EQ(block, browsing::CardIconScale(side, side, browsing::layout::kCardIconSide, ratio));
            // The margin left on one side when the icon is centred, in device pixels.
            const int offset = (browsing::layout::kCardIconSide * ratio - side * block) / 2;
            // Mismatches are counted and checked once per image, so a wrong scale gives one
            // failure and not thousands.
            int wrong = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    // The test for a negative difference comes first because integer division
                    // rounds toward zero: one pixel left of the icon with a block of 2 gives -1 /
                    // 2 = 0, which would pass for the icon's first column. With that block,
                    // differences 0 and 1 give column 0, and 2 and 3 give column 1.
                    const int ix = x - offset >= 0 ? (x - offset) / block : -1;
                    const int iy = y - offset >= 0 ? (y - offset) / block : -1;
                    const bool inside = ix >= 0 && iy >= 0 && ix < side && iy < side;
                    // Pixels in the margin are expected to be transparent, like the icon's own
                    // corner.
                    const QRgb expected = inside ? card.icon.At(ix, iy) : 0u;
                    const QRgb got = image.pixel(x, y);
                    // The transparent corner is transparent whatever its colour.
                    if (qAlpha(expected) == 0 ? qAlpha(got) != 0 : got != expected)
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0);
            if (side == 48) {
                EXPECT_EQ(block, ratio) << "an icon as large as fits: its pixel is a 2x2 block at 2x";
            }
        }
    }
}

// Checks the texts twice: as the children a screen reader meets when it walks the card, and as
// each label's own accessible interface.
TEST(ProgramCardViewTest, TheCardsTextsAreLabelsAScreenReaderReads)
{
    ProgramCardView view;
    view.resize(browsing::layout::kProgramCard.width, browsing::layout::kProgramCard.height);
    view.SetCard(SoundCard());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // The name first, then the facts in the card's order; the expected list below follows the same
    // order and is matched by index.
    QList<QLabel*> labels{view.NameLabel()};
    labels += view.LineLabels();
    ASSERT_EQ(labels.size(), 5);
    const QStringList expected{QStringLiteral("Шахматы"), QStringLiteral("Версия: 1.02"),
                               QStringLiteral("Языки: EN, RU"), QStringLiteral("Размер: 20 КБ"),
                               QStringLiteral("Система: EPOC32")};
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(card);
    QStringList childNames;
    // Invisible children and those that are not static text are passed over, so hidden labels do
    // not count. The names are gathered in child order, which makes the comparison a check of
    // reading order too.
    for (int i = 0; i < card->childCount(); ++i) {
        QAccessibleInterface* child = card->child(i);
        if (child && !child->state().invisible && child->role() == QAccessible::StaticText)
            childNames << child->text(QAccessible::Name);
    }
    EXPECT_EQ(childNames, expected) << "what the card's accessible children say";
    for (qsizetype i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(expected[i].toStdString());
        EXPECT_EQ(labels[i]->text(), expected[i]);
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(labels[i]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->role(), QAccessible::StaticText);
        EXPECT_EQ(label->text(QAccessible::Name), expected[i]);
        EXPECT_FALSE(label->state().invisible);
    }
    EXPECT_TRUE(view.StatusLabel()->isHidden());
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Карточка программы"));
}

// One view is given all the statuses in turn, so each SetCard must also replace the line left by
// the card before it.
TEST(ProgramCardViewTest, AMissingOrDamagedOrEmptyInstallerSaysSoInOneLine)
{
    ProgramCardView view;
    view.resize(browsing::layout::kProgramCard.width, browsing::layout::kProgramCard.height);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (const char* status : {browsing::kCardNoInstaller, browsing::kCardDamaged, browsing::kCardUnknownFile,
                               browsing::kCardEmptyInstaller, browsing::kCardNoFolder, browsing::kCardEmptyFolder}) {
        SCOPED_TRACE(status);
        browsing::ProgramCard card;
        card.name = "Chess";
        card.status = status;
        view.SetCard(card);
        QLabel* line = view.StatusLabel();
        ASSERT_FALSE(line->isHidden());
        EXPECT_EQ(line->text(), QString::fromUtf8(status));
        // These cards carry no facts, so no line labels may remain beside the status.
        EXPECT_TRUE(view.LineLabels().isEmpty());
        // One line of the label's font, within the card's width.
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
        // Text wrapped onto a second line would need about two line spacings; the one pixel is
        // slack for rounding.
        EXPECT_LE(line->height(), line->fontMetrics().lineSpacing() + 1);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(line);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(status));
    }
    // A sound file again: the line goes.
    view.SetCard(SoundCard());
    EXPECT_TRUE(view.StatusLabel()->isHidden());
}

// The view is shown before measuring, so that the labels have the widths they have on screen. A
// text wider than its label would be cut or wrapped.
TEST(ProgramCardViewTest, TheLongestFactsFitTheCardOnOneLineEach)
{
    ProgramCardView view;
    view.resize(browsing::layout::kProgramCard.width, browsing::layout::kProgramCard.height);
    browsing::ProgramCard card = SoundCard();
    card.lines = {"Версия: 10.99", "Языки: EN, RU", "Размер: 1023 КБ", "Система: EPOC16"};
    view.SetCard(card);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (QLabel* line : view.LineLabels()) {
        SCOPED_TRACE(line->text().toStdString());
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
    }
}

// Built from a range, the string takes its length from the iterators, so zero bytes inside an
// installer do not end it early.
std::string Bytes(const installer_files::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Follows one window through a card that loads, one whose installer is absent and one dropped
// while it may still be loading. The steps build on each other, so their order matters.
TEST(ProgramCardViewTest, TheMainWindowShowsTheChosenProgramsCard)
{
    TempDisc disc;
    disc.Write("\\coll\\data.txt", "");
    // The list holds pairs of lines, a program's name and then its installer. Chess.sis is written
    // below and lost.sis is not, which gives one good card and one that reports a missing file.
    disc.Write("\\EpocList\\EPOC.txt", "Chess\r\nchess.sis\r\nLost\r\nlost.sis\r\n");
    installer_files::InstallerPlan plan;
    plan.languages = {0x01, 0x10};
    // The list says "Chess", while the card is later expected to show a Russian name, so that name
    // can come only from the installer.
    plan.names = {"Chess", "\xD8\xE0\xF5\xEC\xE0\xF2\xFB"};
    plan.major = 1;
    plan.minor = 2;
    plan.files = {{0, 0, "a.app", "!:\\System\\Apps\\A\\a.app", {installer_files::Bytes(100, 1)}}};
    disc.Write("\\Coll\\chess.sis", Bytes(installer_files::InstallerBytes(plan)));
    disc::DiscRoot root = test_support::FolderDisc(disc.Root(), disc.CurrentDir());
    FakeShell shell;
    QApplication::setApplicationName(QStringLiteral("Autorun"));
    TForm1 form(root, shell, "https://www.example.com/");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.Card->isHidden());

    form.Logic().Image5Click();
    platform::TreeControl* tree = form.TreeView1;
    // Item views take the mouse on their viewport, and visualItemRect gives its rectangle in the
    // viewport's coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    platform::ListControl* list = form.ListBox1;
    ASSERT_EQ(list->count(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_FALSE(form.Image8->isHidden());
    // The card comes some time after the click, hence the wait; the check just above on Image8 is
    // made without one.
    ASSERT_TRUE(WaitUntil([&] { return !form.Card->isHidden(); })) << "no card came";
    EXPECT_EQ(form.Card->geometry(),
              QRect(browsing::layout::kProgramCard.left, browsing::layout::kProgramCard.top,
                    browsing::layout::kProgramCard.width, browsing::layout::kProgramCard.height));
    EXPECT_EQ(form.Card->NameLabel()->text(), QStringLiteral("Шахматы"));
    EXPECT_EQ(form.Card->LineLabels().size(), 4);
    EXPECT_TRUE(form.Card->StatusLabel()->isHidden());

    // The card lies on the skin's band, which still drags the window: a press
    // on the card's name is a press on the skin.
    const QPoint onName = form.Card->NameLabel()->mapTo(&form, form.Card->NameLabel()->rect().center());
    // The press goes to the native window and not to the label, so Qt itself picks the widget
    // under the point, as it does for a real mouse.
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, onName);
    EXPECT_TRUE(form.fcImageForm1->IsDragging()) << "the card took the press from the skin";
    // Ends the drag, so that the clicks that follow start from a released button.
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, onName);

    // The second program's installer is missing: one line says so.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    // The wait is on the status line because the first program's card may still be visible, and a
    // wait for the card alone could end too soon.
    ASSERT_TRUE(WaitUntil([&] { return !form.Card->StatusLabel()->isHidden(); })) << "no card for Lost";
    EXPECT_EQ(form.Card->StatusLabel()->text(), QStringLiteral("Нет установщика"));
    // With no installer to read, the name is the one from the list.
    EXPECT_EQ(form.Card->NameLabel()->text(), QStringLiteral("Lost"));

    // Another category: the card goes at once, and the one coming is dropped.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // Clicked without waiting for the card just asked for, so that its work may still be under way
    // when the choice goes.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    EXPECT_TRUE(form.Card->isHidden());
    // First the work is let finish, then the event loop runs for a while so that a late result
    // could be delivered. Checking straight after the click would not notice a card that came
    // back.
    form.CardWork().WaitForWork();
    QTest::qWait(50);
    EXPECT_TRUE(form.Card->isHidden());
}

// The hint the window gives for a point of it, as Qt asks for one: of the
// widget under the pointer first, then of each one beneath it.
void AskForHint(QWidget& window, QPoint at)
{
    // childAt passes over widgets that are transparent to the mouse and gives null over bare
    // window, in which case the window itself is asked.
    QWidget* under = window.childAt(at);
    QWidget* receiver = under ? under : &window;
    QHelpEvent help(QEvent::ToolTip, receiver->mapFrom(&window, at), window.mapToGlobal(at));
    // QApplication offers an ignored tooltip event to the receiver's parents in turn, up to the
    // window, which is how the hint can be answered above the widget hit.
    QApplication::sendEvent(receiver, &help);
}

// The window must be an ancestor of the widget, as mapTo requires.
QPoint CentreIn(QWidget& window, const QWidget& widget)
{
    return widget.mapTo(&window, widget.rect().center());
}

TEST(ProgramCardViewTest, TheNeedsLineGivesItsWhyOnHoverAndToAScreenReader)
{
    QWidget window;
    window.resize(browsing::layout::kWindowWidth, browsing::layout::kWindowHeight);
    // What the card lies on: the skin, in the window.
    auto* beneath = new QWidget(&window);
    // Created before the card and under the same parent, so it lies below the card in stacking
    // order. Both are owned by the window.
    beneath->setGeometry(window.rect());
    auto* view = new ProgramCardView(&window);
    view->setGeometry(browsing::layout::kProgramCard.left, browsing::layout::kProgramCard.top,
                      browsing::layout::kProgramCard.width, browsing::layout::kProgramCard.height);
    browsing::ProgramCard card = SoundCard();
    card.needs = "OPL · любая машина EPOC";
    card.needsWhy = "Установщик выпусков EPOC R3–R5.\nКод только на OPL.";
    view->SetCard(card);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QLabel* needs = view->NeedsLabel();
    ASSERT_FALSE(needs->isHidden());
    EXPECT_EQ(needs->text(), QStringLiteral("OPL · любая машина EPOC"));
    const QString why = QString::fromStdString(card.needsWhy);
    EXPECT_EQ(view->ShownLabels().size(), 6) << "the name, four facts and the needs";
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(needs);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(QAccessible::Name), needs->text());
    // The label's name is the short text and its description is the reason, so a screen reader can
    // give the reason without a hover.
    EXPECT_EQ(label->text(QAccessible::Description), why);
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->role(), QAccessible::Notification);
    EXPECT_EQ(whole->text(QAccessible::Description).toStdString(), browsing::CardSummary(card, card.needsWhy));

    // Hovering the needs line: the window's hint is the why, although the
    // mouse goes through the card to what is beneath.
    EXPECT_EQ(window.childAt(CentreIn(window, *needs)), beneath);
    AskForHint(window, CentreIn(window, *needs));
    ASSERT_TRUE(WaitUntil([] { return QToolTip::isVisible(); })) << "no hint over the needs line";
    EXPECT_EQ(QToolTip::text(), why);
    QToolTip::hideText();
    // hideText takes the tip away after a short delay. Without this wait the old hint could be
    // mistaken for one over the name.
    ASSERT_TRUE(WaitUntil([] { return !QToolTip::isVisible(); }));
    AskForHint(window, CentreIn(window, *view->NameLabel()));
    EXPECT_FALSE(QToolTip::isVisible()) << "a hint over the name";

    // A card without needs keeps no line; the whole card is described anew
    // (the events that tell a screen reader are checked over the bus,
    // atspi_card_events.py).
    view->SetCard(SoundCard());
    // The label and the accessible interface fetched earlier are used again after the new card, so
    // this also checks that they follow the change.
    EXPECT_TRUE(needs->isHidden());
    EXPECT_EQ(whole->text(QAccessible::Description).toStdString(), browsing::CardSummary(SoundCard(), std::string()));
}

// The program of the sample disc whose list is `listPath` and name `name`,
// as a search would find it.
catalogue::SearchHit SampleProgram(const catalogue::DiscWalk& walk, const std::string& listPath,
                                   const std::string& name)
{
    // The first program that matches both the list's path and the name wins. The hit carries l and
    // p, its places in the walk's lists and in that list's programs, so it belongs with this walk.
    for (std::size_t l = 0; l < walk.lists.size(); ++l)
        for (std::size_t p = 0; p < walk.lists[l].programs.size(); ++p)
            if (walk.lists[l].path == listPath && walk.lists[l].programs[p].name == name)
                return {name, walk.lists[l].platform, walk.lists[l].nodeText, walk.lists[l].node, l, p};
    // Marks the test as failed but does not stop it; the caller goes on with an empty hit.
    ADD_FAILURE() << "no " << name << " in " << listPath;
    return {};
}

// Opens the main window on the sample disc for each test. Members are destroyed in reverse order,
// so the form goes before the shell, the walk and the disc it was built with.
class SampleDiscCardViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        QApplication::setApplicationName(QStringLiteral("Autorun"));
        walk_ = catalogue::WalkDisc(disc_);
        form_ = std::make_unique<TForm1>(disc_, shell_, "https://www.example.com/");
        form_->show();
        // A fatal failure here makes gtest skip the test's body, so the tests can count on a
        // window that is shown and active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        // Keyboard focus is given to widgets of the active window, and both tests check hasFocus.
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    // Chart Maker, chosen as a search result is, with its card and its link
    // to Graph Library, which the disc holds.
    CardLink* ChooseChartMaker()
    {
        form_->Finder->GoTo(SampleProgram(walk_, "\\EpocList\\Drawing Tools.txt", "Chart Maker"));
        // The link widget is there before the card is, hidden until a card needs it, so it can be
        // fetched first and then waited for.
        CardLink* link = form_->Card->Links().front();
        const bool came = WaitUntil([&] { return !form_->Card->isHidden() && !link->isHidden(); }, 30s);
        EXPECT_TRUE(came) << "no card with a link for Chart Maker";
        // A function that returns a value cannot use ASSERT, so failure is passed on as null and
        // each caller asserts the pointer.
        return came ? link : nullptr;
    }

    bool ShowsGraphLibrary() const
    {
        // The list and tree may change before the card does. The hidden link and the needs text,
        // which differs from Chart Maker's, keep the old card from passing for the new one.
        return form_->SelectedListItem() == std::optional<std::string>("Graph Library") &&
               form_->SelectedNodeText() == std::optional<std::string>("Programming") && !form_->Card->isHidden() &&
               form_->Card->Links().front()->isHidden() &&
               form_->Card->NeedsLabel()->text() == QStringLiteral("Нативная · EPOC R5");
    }

    const disc::DiscRoot disc_ = test_support::FolderDisc(SAMPLE_DISC_DIR, SAMPLE_DISC_DIR);
    catalogue::DiscWalk walk_;
    FakeShell shell_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(SampleDiscCardViewTest, ARequiredProgramOnTheDiscIsALinkThatGoesToIt)
{
    CardLink* link = ChooseChartMaker();
    ASSERT_TRUE(link);
    ProgramCardView& card = *form_->Card;
    EXPECT_EQ(card.NeedsLabel()->text(), QStringLiteral("OPL и нативная · EPOC R5"));
    EXPECT_EQ(link->text(), QStringLiteral("Нужна: «Graph Library»"));
    EXPECT_EQ(link->accessibleName(), QStringLiteral("Перейти к программе «Graph Library»"));
    EXPECT_TRUE(card.NeedsWhy().endsWith(QStringLiteral(": есть на диске, «Graph Library».")))
        << card.NeedsWhy().toStdString();
    // The link is described by the last line of the reason, which is the one about the required
    // program.
    EXPECT_EQ(link->accessibleDescription(), card.NeedsWhy().section(u'\n', -1));
    // On the card, below its texts, whole.
    const QRect onCard(card.mapFromParent(link->pos()), link->size());
    // The link's position is in the coordinates of the card's parent and has been mapped into the
    // card's own, where the labels' geometry can be compared with it.
    EXPECT_TRUE(card.rect().contains(onCard)) << "the link lies off the card";
    for (QLabel* label : card.ShownLabels())
        EXPECT_FALSE(label->geometry().intersects(onCard)) << label->text().toStdString();
    // The height the text needs when wrapped at this width must not exceed the link's height, or
    // its last line would be cut off.
    EXPECT_LE(link->heightForWidth(link->width()), link->height());

    // The mouse still drags the window by the card's texts; only the link takes it.
    const QPoint onNeeds = CentreIn(*form_, *card.NeedsLabel());
    QTest::mousePress(form_->windowHandle(), Qt::LeftButton, {}, onNeeds);
    EXPECT_TRUE(form_->fcImageForm1->IsDragging()) << "the needs line took the press from the skin";
    QTest::mouseRelease(form_->windowHandle(), Qt::LeftButton, {}, onNeeds);
    // Here the link itself is hit, whereas a press on the needs line reaches the skin beneath.
    EXPECT_EQ(form_->childAt(CentreIn(*form_, *link)), link);

    QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, CentreIn(*form_, *link));
    EXPECT_TRUE(WaitUntil([&] { return ShowsGraphLibrary(); }, 30s)) << "the link did not go to Graph Library";
    // Focus ends on the list, so a keyboard user can carry on from the program just reached.
    EXPECT_TRUE(form_->ListBox1->hasFocus());
}

TEST_F(SampleDiscCardViewTest, TheKeyboardReachesTheCardAfterTheListThenItsLink)
{
    CardLink* link = ChooseChartMaker();
    ASSERT_TRUE(link);
    form_->FocusList();
    // Each key goes to whichever widget has focus at that moment, so the second Tab starts from
    // where the first one landed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(form_->Card->hasFocus()) << "Tab from the list did not reach the card";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(link->hasFocus()) << "Tab from the card did not reach its link";
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return ShowsGraphLibrary(); }, 30s)) << "Enter on the link did not go to Graph Library";
    // Mail Check's requisite is on no installer of the disc: no link, and why says so.
    form_->Finder->GoTo(SampleProgram(walk_, "\\EpocList\\Internet.txt", "Mail Check"));
    // Graph Library's card is still up when Mail Check is asked for, so the wait is for the new
    // reason's ending and not merely for a visible card.
    EXPECT_TRUE(WaitUntil(
        [&] { return !form_->Card->isHidden() && form_->Card->NeedsWhy().endsWith(QStringLiteral("её нет.")); }, 30s))
        << form_->Card->NeedsWhy().toStdString();
    for (CardLink* other : form_->Card->Links())
        EXPECT_TRUE(other->isHidden());
}

}  // namespace
