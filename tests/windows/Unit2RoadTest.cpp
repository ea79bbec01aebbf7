// A program's screenshot along the whole road: the browsing logic with a real
// screenshot window and real files, from choosing the program to the modal
// window over the main window's corner.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "browsing/MainFormLogic.h"
#include "browsing/MainView.h"
#include "disc/DiscRoot.h"
#include "support/DiscRoots.h"
#include "support/Fakes.h"
#include "support/ModalWindows.h"
#include "support/PictureTestFiles.h"
#include "support/QtPrinters.h"
#include "support/TempDisc.h"
#include "windows/ScreenshotImage.h"
#include "windows/Unit2.h"

namespace {

// The main view over a plain 800 x 600 top-level widget, which stands in for
// the main window's position and its modality.
class WidgetMainView : public browsing::MainView {
public:
    explicit WidgetMainView(QWidget& window) : window_(window) {}

    void Show(browsing::ViewElement element) override { visible_[element] = true; }
    void Hide(browsing::ViewElement element) override { visible_[element] = false; }
    bool IsVisible(browsing::ViewElement element) const override
    {
        auto it = visible_.find(element);
        return it != visible_.end() && it->second;
    }
    void SetBrowserLeft(int) override {}
    void SetBrowserTop(int) override {}
    void SetBrowserWidth(int) override {}
    void SetBrowserHeight(int) override {}
    void Navigate(const std::string&) override {}
    void SetListItems(const std::vector<std::string>& names) override { items = names; }
    std::optional<std::string> SelectedListItem() const override { return selectedItem; }
    std::optional<std::size_t> SelectedListRow() const override { return std::nullopt; }
    void SelectListRow(std::size_t) override {}
    void FocusList() override {}
    std::optional<std::string> SelectedNodeText() const override { return selectedNode; }
    bool SelectNode(const std::vector<std::size_t>&) override { return false; }
    void ShowCard(const browsing::ProgramCard&) override {}
    void HideCard() override {}
    int FormLeft() const override { return window_.pos().x(); }
    int FormTop() const override { return window_.pos().y(); }
    void CloseForm() override { window_.close(); }

    std::vector<std::string> items;
    std::optional<std::string> selectedItem;
    std::optional<std::string> selectedNode;

private:
    QWidget& window_;
    std::map<browsing::ViewElement, bool> visible_;
};

class Unit2RoadTest : public testing::Test {
protected:
    Unit2RoadTest()
        : root_(test_support::FolderDisc(disc_.Root(), disc_.CurrentDir())),
          view_(mainWindow_),
          logic_(view_, root_, shell_, "https://www.example.com/"),
          form2_(&mainWindow_)
    {
    }

    void SetUp() override
    {
        // Four pairs and a final empty line, so every pair is consulted.
        disc_.Write("\\coll\\data.txt",
                    "Agenda Plus\r\nagenda.bmp\r\nTiny\r\ntiny.bmp\r\nBroken\r\nbroken.gif\r\n"
                    "\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC\r\ncal.JPG\r\n\r\n");
        disc_.Write("\\images\\agenda.bmp", picture_tests::SolidBmp(320, 240, 0x20A040));
        disc_.Write("\\images\\tiny.bmp", picture_tests::SolidBmp(50, 20, 0xC02020));
        disc_.Write("\\images\\broken.gif", "GIF89a");
        disc_.CopyTestPicture("jpeg/testorig.jpg", "\\images\\cal.JPG");
        disc_.Write("\\EpocList\\Agenda Tools.txt", "Agenda Plus\r\nagenda.sis\r\nTiny\r\ntiny.sis\r\n");

        mainWindow_.setWindowFlags(Qt::FramelessWindowHint);
        mainWindow_.setGeometry(137, 91, 800, 600);
        mainWindow_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow_));
        ASSERT_EQ(mainWindow_.pos(), QPoint(137, 91));

        logic_.FormCreate();
        logic_.Form2 = &form2_;
    }

    void TearDown() override { logic_.FormClose(); }

    // The user picks a category of the EPOC tree and then a program in the list.
    void ChooseProgram(const std::string& name)
    {
        view_.selectedNode = "EPOC";
        logic_.TreeView1Changing("EPOC");
        view_.selectedNode = "Agenda Tools";
        logic_.TreeView1Changing("Agenda Tools");
        view_.selectedItem = name;
        logic_.ListBox1Click();
    }

    // Clicks Screenshot; runs `whileOpen` once the window is up, then closes it.
    void ClickScreenshot(const std::function<void()>& whileOpen)
    {
        EXPECT_TRUE(test_support::WhileShownModal(
            form2_, [&] { logic_.Image3Click(); }, whileOpen))
            << "the screenshot window did not open";
    }

    TempDisc disc_;
    disc::DiscRoot root_;
    QWidget mainWindow_;
    WidgetMainView view_;
    FakeShell shell_;
    browsing::MainFormLogic logic_;
    TForm2 form2_;
};

TEST_F(Unit2RoadTest, A320By240ScreenshotOpensExactlyThatBigAtTheMainWindowsCorner)
{
    ChooseProgram("Agenda Plus");
    ASSERT_TRUE(view_.IsVisible(browsing::ViewElement::Image3));
    EXPECT_EQ(form2_.windowTitle(), "Agenda Plus");

    ClickScreenshot([&] {
        EXPECT_TRUE(form2_.isModal());
        EXPECT_EQ(form2_.geometry().size(), QSize(320, 240));
        EXPECT_EQ(form2_.frameGeometry().topLeft(), mainWindow_.frameGeometry().topLeft());
        EXPECT_EQ(form2_.frameGeometry().topLeft(), QPoint(137, 91));
        const QImage shown = form2_.grab().toImage();
        EXPECT_EQ(shown.size(), QSize(320, 240));
        EXPECT_EQ(shown.pixelColor(0, 0), QColor(0x20, 0xA0, 0x40));
        EXPECT_EQ(shown.pixelColor(319, 239), QColor(0x20, 0xA0, 0x40));
        // The main window takes no input while the screenshot is open.
        EXPECT_EQ(QApplication::activeModalWidget(), &form2_);
    });
    EXPECT_TRUE(form2_.isHidden());
    EXPECT_TRUE(mainWindow_.isVisible());
}

TEST_F(Unit2RoadTest, TheWindowFollowsTheMainWindowAndTheNextProgram)
{
    ChooseProgram("Agenda Plus");
    ClickScreenshot([] {});

    mainWindow_.move(20, 30);
    QTest::qWait(50);
    ChooseProgram("Tiny");
    EXPECT_EQ(form2_.windowTitle(), "Tiny");
    ClickScreenshot([&] {
        EXPECT_EQ(form2_.geometry().size(), QSize(50, 20));
        EXPECT_EQ(form2_.frameGeometry().topLeft(), mainWindow_.frameGeometry().topLeft());
    });
}

TEST_F(Unit2RoadTest, AnUpperCaseJpgScreenshotWithACyrillicName)
{
    ChooseProgram("\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC");
    EXPECT_EQ(form2_.windowTitle(), QString::fromUtf8("Календарь"));
    ClickScreenshot([&] { EXPECT_EQ(form2_.geometry().size(), QSize(227, 149)); });
}

TEST_F(Unit2RoadTest, AFailedScreenshotKeepsThePreviousPictureAndSize)
{
    ChooseProgram("Agenda Plus");
    const pictures::Picture* before = form2_.Image1->Picture();

    view_.selectedItem = "Broken";
    try {
        logic_.ListBox1Click();
        ADD_FAILURE() << "the gif was accepted";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "Unknown picture file extension (.gif)");
    }
    EXPECT_EQ(form2_.windowTitle(), "Broken");
    EXPECT_EQ(form2_.Image1->Picture(), before);
    EXPECT_EQ(form2_.size(), QSize(320, 240));
    EXPECT_FALSE(view_.IsVisible(browsing::ViewElement::Image3));
}

}  // namespace
