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

#include "browsing/Layout.h"
#include "browsing/ProgramCard.h"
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
#include "windows/Unit1.h"

using test_support::WaitUntil;
using namespace std::chrono_literals;

namespace {

// An icon whose every pixel differs from its neighbours, opaque but for a
// transparent corner.
pictures::Image TestIcon(int side)
{
    pictures::Image icon{side, side, {}};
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
    QImage image(icon.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    icon.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

browsing::ProgramCard SoundCard()
{
    browsing::ProgramCard card;
    card.icon = TestIcon(24);
    card.name = "Шахматы";
    card.lines = {"Версия: 1.02", "Языки: EN, RU", "Размер: 20 КБ", "Система: EPOC32"};
    return card;
}

TEST(ProgramCardViewTest, TheIconIsDrawnInWholeBlocksAtOneAndTwoDevicePixels)
{
    for (int side : {24, 48, 16}) {
        ProgramCardView view;
        browsing::ProgramCard card = SoundCard();
        card.icon = TestIcon(side);
        view.SetCard(card);
        CardIcon& icon = *view.Icon();
        ASSERT_EQ(icon.size(), QSize(browsing::layout::kCardIconSide, browsing::layout::kCardIconSide));
        for (int ratio : {1, 2}) {
            SCOPED_TRACE("an icon of " + std::to_string(side) + " at " + std::to_string(ratio) + "x");
            const QImage image = Drawn(icon, ratio);
            const int logical = browsing::CardIconScale(side, side, browsing::layout::kCardIconSide, 1);
            const int block = logical * ratio;
            // Twice the density: every icon pixel a block twice as wide in device pixels.
            EXPECT_EQ(block, browsing::CardIconScale(side, side, browsing::layout::kCardIconSide, ratio));
            const int offset = (browsing::layout::kCardIconSide * ratio - side * block) / 2;
            int wrong = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const int ix = x - offset >= 0 ? (x - offset) / block : -1;
                    const int iy = y - offset >= 0 ? (y - offset) / block : -1;
                    const bool inside = ix >= 0 && iy >= 0 && ix < side && iy < side;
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

TEST(ProgramCardViewTest, TheCardsTextsAreLabelsAScreenReaderReads)
{
    ProgramCardView view;
    view.resize(browsing::layout::kProgramCard.width, browsing::layout::kProgramCard.height);
    view.SetCard(SoundCard());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QList<QLabel*> labels{view.NameLabel()};
    labels += view.LineLabels();
    ASSERT_EQ(labels.size(), 5);
    const QStringList expected{QStringLiteral("Шахматы"), QStringLiteral("Версия: 1.02"),
                               QStringLiteral("Языки: EN, RU"), QStringLiteral("Размер: 20 КБ"),
                               QStringLiteral("Система: EPOC32")};
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(card);
    QStringList childNames;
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
        EXPECT_TRUE(view.LineLabels().isEmpty());
        // One line of the label's font, within the card's width.
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
        EXPECT_LE(line->height(), line->fontMetrics().lineSpacing() + 1);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(line);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(status));
    }
    // A sound file again: the line goes.
    view.SetCard(SoundCard());
    EXPECT_TRUE(view.StatusLabel()->isHidden());
}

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

std::string Bytes(const installer_files::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(ProgramCardViewTest, TheMainWindowShowsTheChosenProgramsCard)
{
    TempDisc disc;
    disc.Write("\\coll\\data.txt", "");
    disc.Write("\\EpocList\\EPOC.txt", "Chess\r\nchess.sis\r\nLost\r\nlost.sis\r\n");
    installer_files::InstallerPlan plan;
    plan.languages = {0x01, 0x10};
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
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    platform::ListControl* list = form.ListBox1;
    ASSERT_EQ(list->count(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_FALSE(form.Image8->isHidden());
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
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, onName);
    EXPECT_TRUE(form.fcImageForm1->IsDragging()) << "the card took the press from the skin";
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, onName);

    // The second program's installer is missing: one line says so.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_TRUE(WaitUntil([&] { return !form.Card->StatusLabel()->isHidden(); })) << "no card for Lost";
    EXPECT_EQ(form.Card->StatusLabel()->text(), QStringLiteral("Нет установщика"));
    EXPECT_EQ(form.Card->NameLabel()->text(), QStringLiteral("Lost"));

    // Another category: the card goes at once, and the one coming is dropped.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    EXPECT_TRUE(form.Card->isHidden());
    form.CardWork().WaitForWork();
    QTest::qWait(50);
    EXPECT_TRUE(form.Card->isHidden());
}

}  // namespace
