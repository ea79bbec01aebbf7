// The program search of the main window on a small temporary disc: what a
// part of a name finds, what choosing a result does, and how the list comes
// back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "base/Cp1251.h"
#include "platform/ListControl.h"
#include "platform/PictureHotspot.h"
#include "platform/TreeControl.h"
#include "support/Fakes.h"
#include "support/InstallerFiles.h"
#include "support/QtPrinters.h"
#include "support/TempDisc.h"
#include "support/WaitUntil.h"
#include "windows/ProgramFinder.h"
#include "windows/Unit1.h"

using test_support::WaitUntil;

namespace {

std::string Cp(const char* utf8)
{
    return base::Utf8ToCp1251(utf8);
}

// Types text the way a keyboard layout does, one key event per letter
// (QTest::keyClicks takes Latin letters only).
void Type(QWidget* widget, const QString& text)
{
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(letter), Qt::NoModifier);
}

// Two names per platform, Cyrillic ones among them, and a program that is in
// a group's list as well as in its category's.
class ProgramFinderTest : public testing::Test {
protected:
    void SetUp() override
    {
        disc_.Write("\\Coll\\data.txt", "Nothing\r\nnothing.bmp\r\n");
        disc_.Write("\\EpocList\\Card Games.txt",
                    Cp("Card Tower\r\ncardtower.sis\r\nЁлочка\r\nyolka.sis\r\nPatience\r\npatience.sis\r\n"));
        disc_.Write("\\EpocList\\Games .txt", "Card Tower\r\ncardtower.sis\r\n");
        disc_.Write("\\Series3List\\Arcade Games.txt", Cp("Tower Defence\r\ntowerdef.sis\r\nМетеор\r\nmeteor.sis\r\n"));
        disc_.Write("\\SienaList\\Board Games.txt", Cp("ЗВЁЗДЫ и планеты\r\nstars.sis\r\n"));
        for (const char* installer :
             {"cardtower.sis", "yolka.sis", "patience.sis", "towerdef.sis", "meteor.sis", "stars.sis"})
            disc_.Write(std::string("\\Coll\\") + installer, "installer");
        root_ = std::make_unique<disc::DiscRoot>(disc_.Disc());
        QApplication::setApplicationName(QStringLiteral("Autorun"));
        form_ = std::make_unique<TForm1>(*root_, shell_, "https://www.example.com/");
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        // Key strokes and the keyboard focus need the active window.
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    ProgramFinder& Finder() { return *form_->Finder; }
    QLineEdit& Field() { return *Finder().Field(); }
    platform::ListControl& List() { return *form_->ListBox1; }

    std::vector<std::string> ListTexts()
    {
        std::vector<std::string> texts;
        for (const std::string& bytes : List().ItemBytes())
            texts.push_back(base::Cp1251ToUtf8(bytes));
        return texts;
    }

    std::string SelectedText()
    {
        const std::optional<std::string> selected = List().SelectedItemBytes();
        return selected ? base::Cp1251ToUtf8(*selected) : std::string("(none)");
    }

    // Types into the open field and waits for the index to be there.
    void Search(const char* utf8)
    {
        Field().clear();
        Type(&Field(), QString::fromUtf8(utf8));
        ASSERT_TRUE(WaitUntil([&] { return Finder().IndexReady(); }));
    }

    void ClickRow(int row)
    {
        QListWidgetItem* item = List().item(row);
        ASSERT_TRUE(item);
        List().scrollToItem(item);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, List().visualItemRect(item).center());
    }

    // The programs section with a category chosen and its first program clicked.
    void ChooseCardGamesByHand()
    {
        form_->Image5->Click();
        // The platform first: only a root sets it.
        ASSERT_TRUE(form_->TreeView1->SelectNode({0}));
        ASSERT_TRUE(form_->TreeView1->SelectNode({0, 3, 2}));
        ASSERT_EQ(List().count(), 3);
        ClickRow(1);
        ASSERT_FALSE(form_->Image8->isHidden());
    }

    TempDisc disc_;
    std::unique_ptr<disc::DiscRoot> root_;
    FakeShell shell_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(ProgramFinderTest, CtrlFOpensTheFieldAndTheButtonDoesTheSame)
{
    EXPECT_TRUE(Field().isHidden());
    EXPECT_FALSE(Finder().IndexReady()) << "the disc was read before the first search";
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(Field().isHidden());
    EXPECT_TRUE(Field().hasFocus());
    EXPECT_EQ(Field().placeholderText(), QStringLiteral("Поиск программы"));
    QTest::keyClick(&Field(), Qt::Key_Escape);
    EXPECT_TRUE(Field().isHidden());

    EXPECT_TRUE(Finder().Button()->IsClickable());
    EXPECT_EQ(Finder().Button()->accessibleName(), QStringLiteral("Поиск"));
    EXPECT_FALSE(Finder().Button()->Picture().isNull());
    Finder().Button()->Click();
    EXPECT_FALSE(Field().isHidden());
    EXPECT_TRUE(Field().hasFocus());
}

TEST_F(ProgramFinderTest, APartOfANameFindsEveryProgramWithItsPlatformAndCategory)
{
    struct Case {
        const char* typed;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"tower",
         {"Card Tower — EPOC / Games", "Card Tower — EPOC / Games / Card Games",
          "Tower Defence — SIBO/Series3 / Games / Arcade Games"}},
        {"TOWER D", {"Tower Defence — SIBO/Series3 / Games / Arcade Games"}},
        {"ЕЛОЧ", {"Ёлочка — EPOC / Games / Card Games"}},
        {"ёлочка", {"Ёлочка — EPOC / Games / Card Games"}},
        {"звезды И", {"ЗВЁЗДЫ и планеты — SIBO/Siena / Games / Board Games"}},
        {"метеор", {"Метеор — SIBO/Series3 / Games / Arcade Games"}},
        {"nowhere", {}},
        {"ü", {}},
    };
    Finder().Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(Search(c.typed));
        EXPECT_TRUE(Finder().ShowsResults());
        EXPECT_FALSE(List().isHidden());
        EXPECT_EQ(ListTexts(), c.shown);
    }
}

TEST_F(ProgramFinderTest, WhatIsTypedBeforeTheDiscIsReadShowsOnceItIs)
{
    Finder().Open();
    Type(&Field(), QStringLiteral("atience"));
    ASSERT_TRUE(WaitUntil([&] { return List().count() == 1; }));
    EXPECT_EQ(ListTexts(), std::vector<std::string>{"Patience — EPOC / Games / Card Games"});
}

TEST_F(ProgramFinderTest, ChoosingAResultSelectsItsCategoryAndProgramAndOffersInstall)
{
    struct Case {
        const char* typed;
        int row;
        const char* node;
        const char* parent;
        std::vector<std::string> list;
        const char* program;
        const char* installer;
        bool byEnter;
    };
    const std::vector<Case> cases = {
        {"ёлоч", 0, "Card Games", "Games ", {"Card Tower", "Patience", "Ёлочка"}, "Ёлочка", "yolka.sis", false},
        {"tower", 2, "Arcade Games", "Games ", {"Tower Defence", "Метеор"}, "Tower Defence", "towerdef.sis", false},
        {"tower", 0, "Games ", "EPOC", {"Card Tower"}, "Card Tower", "cardtower.sis", true},
        {"ЗВЕЗ", 0, "Board Games", "Games ", {"ЗВЁЗДЫ и планеты"}, "ЗВЁЗДЫ и планеты", "stars.sis", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" row ") + std::to_string(c.row));
        shell_.opened.clear();
        Finder().Open();
        ASSERT_NO_FATAL_FAILURE(Search(c.typed));
        ASSERT_GT(List().count(), c.row);
        if (c.byEnter) {
            List().setFocus();
            List().setCurrentRow(c.row);
            QTest::keyClick(&List(), Qt::Key_Return);
        } else {
            ClickRow(c.row);
        }

        EXPECT_TRUE(Field().isHidden());
        EXPECT_FALSE(Finder().ShowsResults());
        EXPECT_FALSE(form_->TreeView1->isHidden());
        QTreeWidgetItem* node = form_->TreeView1->currentItem();
        ASSERT_TRUE(node);
        EXPECT_EQ(base::Cp1251ToUtf8(platform::TreeControl::NodeBytes(node)), c.node);
        ASSERT_TRUE(node->parent());
        EXPECT_EQ(base::Cp1251ToUtf8(platform::TreeControl::NodeBytes(node->parent())), c.parent);
        EXPECT_TRUE(node->parent()->isExpanded());
        EXPECT_EQ(ListTexts(), c.list);
        EXPECT_EQ(SelectedText(), c.program);
        ASSERT_FALSE(form_->Image8->isHidden());

        form_->Image8->Click();
        EXPECT_EQ(shell_.opened, std::vector<std::string>{disc_.Host(std::string("\\Coll\\") + c.installer).string()});
    }
}

TEST_F(ProgramFinderTest, MovingThroughTheResultsByKeyboardChoosesNothing)
{
    Finder().Open();
    ASSERT_NO_FATAL_FAILURE(Search("tower"));
    QTest::keyClick(&Field(), Qt::Key_Down);
    EXPECT_TRUE(List().hasFocus());
    QTest::keyClick(&List(), Qt::Key_Down);
    EXPECT_TRUE(Finder().ShowsResults());
    EXPECT_EQ(List().currentRow(), 1);
    EXPECT_TRUE(form_->Image8->isHidden());
    QTest::keyClick(&List(), Qt::Key_Enter);
    EXPECT_FALSE(Finder().ShowsResults());
    EXPECT_EQ(SelectedText(), "Card Tower");
    EXPECT_EQ(base::Cp1251ToUtf8(*form_->TreeView1->SelectedNodeBytes()), "Card Games");
}

TEST_F(ProgramFinderTest, EscapeOrAnEmptyFieldGivesTheListBack)
{
    ASSERT_NO_FATAL_FAILURE(ChooseCardGamesByHand());
    const std::vector<std::string> before = ListTexts();
    const std::string selected = SelectedText();

    // Emptying the field: the list is back, the field stays open.
    Finder().Open();
    ASSERT_NO_FATAL_FAILURE(Search("метеор"));
    ASSERT_EQ(List().count(), 1);
    EXPECT_TRUE(form_->Image8->isHidden()) << "Install offered for no chosen result";
    Field().clear();
    EXPECT_FALSE(Field().isHidden());
    EXPECT_EQ(ListTexts(), before);
    EXPECT_EQ(SelectedText(), selected);
    EXPECT_FALSE(form_->Image8->isHidden());

    // Escape: the list is back and the field closed.
    ASSERT_NO_FATAL_FAILURE(Search("звезд"));
    ASSERT_EQ(List().count(), 1);
    QTest::keyClick(&Field(), Qt::Key_Escape);
    EXPECT_TRUE(Field().isHidden());
    EXPECT_FALSE(Finder().ShowsResults());
    EXPECT_EQ(ListTexts(), before);
    EXPECT_EQ(SelectedText(), selected);
    EXPECT_FALSE(form_->Image8->isHidden());
    EXPECT_EQ(base::Cp1251ToUtf8(*form_->TreeView1->SelectedNodeBytes()), "Card Games");
    EXPECT_TRUE(shell_.opened.empty());
}

TEST_F(ProgramFinderTest, BeforeAnySectionTheListShowsForTheResultsOnlyAndHidesAgain)
{
    Finder().Open();
    ASSERT_NO_FATAL_FAILURE(Search("tower"));
    EXPECT_FALSE(List().isHidden());
    QTest::keyClick(&Field(), Qt::Key_Escape);
    EXPECT_TRUE(List().isHidden());
    EXPECT_TRUE(form_->TreeView1->isHidden());
    EXPECT_FALSE(form_->Image2->isHidden()) << "the title picture went away";
}

TEST_F(ProgramFinderTest, ACategoryPickedInTheTreeEndsTheSearch)
{
    ASSERT_NO_FATAL_FAILURE(ChooseCardGamesByHand());
    Finder().Open();
    ASSERT_NO_FATAL_FAILURE(Search("tower"));
    ASSERT_TRUE(form_->TreeView1->SelectNode({0, 3}));
    EXPECT_FALSE(Finder().ShowsResults());
    EXPECT_TRUE(Field().isHidden());
    EXPECT_EQ(ListTexts(), std::vector<std::string>{"Card Tower"});
    // A click in that list is the list's own again: it offers Install.
    ClickRow(0);
    EXPECT_FALSE(form_->Image8->isHidden());
}

// Patience's installer names it in Russian and French too: typing either
// lists it, saying which name matched, and choosing it selects its row.
TEST_F(ProgramFinderTest, AnInstallersOtherLanguageNameFindsItsProgramAndChoosesItsRow)
{
    installer_files::InstallerPlan patience;
    patience.uid = 0x10005a03;
    patience.languages = {0x01, 0x10, 0x02};                      // English, Russian, French
    patience.names = {"Patience", Cp("Пасьянс"), "R\xE9ussite"};  // French in Windows-1252
    const installer_files::Bytes sis = installer_files::InstallerBytes(patience);
    disc_.Write("\\Coll\\patience.sis", std::string(sis.begin(), sis.end()));

    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"пасьянс", "Patience — EPOC / Games / Card Games (Пасьянс)"},
        {"РЕУСС", nullptr},
        {"RÉUSS", "Patience — EPOC / Games / Card Games (Reussite)"},
        {"0x10005A03", "Patience — EPOC / Games / Card Games (UID 0x10005a03)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        shell_.opened.clear();
        Finder().Open();
        ASSERT_NO_FATAL_FAILURE(Search(c.typed));
        if (!c.shown) {
            EXPECT_TRUE(ListTexts().empty());
            continue;
        }
        ASSERT_EQ(ListTexts(), std::vector<std::string>{c.shown});
        ClickRow(0);

        EXPECT_FALSE(Finder().ShowsResults());
        EXPECT_EQ(base::Cp1251ToUtf8(*form_->TreeView1->SelectedNodeBytes()), "Card Games");
        EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Card Tower", "Patience", "Ёлочка"}));
        EXPECT_EQ(SelectedText(), "Patience");
        ASSERT_FALSE(form_->Image8->isHidden());
        form_->Image8->Click();
        EXPECT_EQ(shell_.opened, std::vector<std::string>{disc_.Host("\\Coll\\patience.sis").string()});
    }
}

}  // namespace
