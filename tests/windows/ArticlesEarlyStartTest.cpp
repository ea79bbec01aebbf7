// The web engine starts when the user points at Articles or About, or
// tabs to them: the click that often follows has only the page to wait for,
// and continues a start that is still running.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <utility>
#include <memory>

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include "disc/DiscRoot.h"
#include "platform/PictureHotspot.h"
#include "platform/SkinForm.h"
#include "platform/WebBrowserControl.h"
#include "support/DiscRoots.h"
#include "support/Fakes.h"
#include "support/QtPrinters.h"
#include "support/TempDisc.h"
#include "support/WaitUntil.h"
#include "windows/ProgramFinder.h"
#include "windows/Unit1.h"

using platform::WebBrowserControl;
using test_support::WaitUntil;
using namespace std::chrono_literals;

namespace {

class ArticlesEarlyStartTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        TempDisc::WriteAt(Root() / "coll" / "data.txt", "Nothing\r\nnothing.bmp\r\n");
        TempDisc::WriteAt(Root() / "articles" / "art-00.html", "<html><head><title>Index</title></head></html>");
        TempDisc::WriteAt(Root() / "articles" / "about.html", "<html><head><title>About</title></head></html>");
        disc_ = std::make_unique<disc::DiscRoot>(
            test_support::FolderDisc(Root(), std::filesystem::path(dir_.path().toStdString())));
        ASSERT_NO_FATAL_FAILURE(NewForm());
    }

    // A fresh main window, shown and active, with the pointer resting on
    // its title picture.
    void NewForm()
    {
        form_.reset();
        form_ = std::make_unique<TForm1>(*disc_, shell_, "https://www.example.com/");
        begun_ = std::make_unique<QSignalSpy>(form_->WebBrowser1, &WebBrowserControl::EngineStartBegun);
        form_->show();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        ASSERT_NO_FATAL_FAILURE(PointAt(form_->Image2));
    }

    // Moves the pointer to the middle of `element` as the window system
    // would report it, in two steps: a move to where the pointer already is
    // would be no move.
    void PointAt(QWidget* element) { PointAt(element, element->mapTo(form_.get(), element->rect().center())); }
    // The same at a place of the window, where `element` is.
    void PointAt(QWidget* element, QPoint at)
    {
        QTest::mouseMove(form_->windowHandle(), at + QPoint(1, 1));
        QTest::mouseMove(form_->windowHandle(), at);
        ASSERT_TRUE(WaitUntil([&] { return element->underMouse(); })) << "the pointer did not come";
    }

    // Presses a key in whatever has the keyboard.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // How many times the engine's start has begun in this window.
    int Begun() const { return static_cast<int>(begun_->count()); }

    // Waits for the first page; its view, the only one.
    QWebEngineView* ShownPage(const QString& title)
    {
        EXPECT_TRUE(WaitUntil([&] { return !form_->WebBrowser1->Starting(); }, 30s)) << "the page did not load";
        auto* view = qobject_cast<QWebEngineView*>(form_->WebBrowser1->View());
        if (!view)
            return nullptr;
        EXPECT_TRUE(WaitUntil([&] { return view->title() == title; }, 30s))
            << "still " << testing::PrintToString(view->title());
        return view;
    }

    std::filesystem::path Root() const { return std::filesystem::path(dir_.path().toStdString()) / "disc"; }

    QTemporaryDir dir_;
    std::unique_ptr<disc::DiscRoot> disc_;
    FakeShell shell_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<QSignalSpy> begun_;
};

TEST_F(ArticlesEarlyStartTest, PointingAtArticlesOrAboutStartsTheEngineOnce)
{
    for (const char* name : {"Image4", "Image6"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(NewForm());
        platform::PictureHotspot* button = std::string(name) == "Image4" ? form_->Image4 : form_->Image6;
        EXPECT_EQ(Begun(), 0);
        ASSERT_NO_FATAL_FAILURE(PointAt(button));
        EXPECT_EQ(Begun(), 1);
        // Neither a page nor the busy cursor: nothing was clicked.
        EXPECT_FALSE(form_->WebBrowser1->Starting());
        EXPECT_FALSE(QApplication::overrideCursor());
        ASSERT_TRUE(WaitUntil([&] { return form_->WebBrowser1->EngineStarted(); }, 30s)) << "the engine did not start";
        EXPECT_FALSE(form_->WebBrowser1->View());
        EXPECT_FALSE(form_->findChild<QWebEngineView*>());
        EXPECT_FALSE(QApplication::overrideCursor());

        // Leaving and coming back, or moving over the other button, starts nothing more.
        ASSERT_NO_FATAL_FAILURE(PointAt(form_->Image2));
        ASSERT_NO_FATAL_FAILURE(PointAt(button));
        ASSERT_NO_FATAL_FAILURE(PointAt(button == form_->Image4 ? form_->Image6 : form_->Image4));
        EXPECT_EQ(Begun(), 1);
        EXPECT_FALSE(form_->WebBrowser1->View());
    }
}

TEST_F(ArticlesEarlyStartTest, TabbingToArticlesOrAboutStartsTheEngineOnce)
{
    // Forwards from Programs, Articles comes first.
    EXPECT_EQ(QApplication::focusWidget(), form_->Image5);
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form_->Image4);
    EXPECT_EQ(Begun(), 1);
    EXPECT_FALSE(QApplication::overrideCursor());
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form_->Image6);
    EXPECT_EQ(Begun(), 1);
    ASSERT_TRUE(WaitUntil([&] { return form_->WebBrowser1->EngineStarted(); }, 30s)) << "the engine did not start";
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), form_->Image4);
    EXPECT_EQ(Begun(), 1);

    // Backwards, About comes after Exit and the web link.
    ASSERT_NO_FATAL_FAILURE(NewForm());
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form_->Image7);
    EXPECT_EQ(Begun(), 0);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), form_->Image6);
    EXPECT_EQ(Begun(), 1);
    EXPECT_FALSE(form_->WebBrowser1->View());
}

// The other buttons, the title picture and the skin start nothing, with the
// pointer or the keyboard; nor does the window's first focus on Programs.
TEST_F(ArticlesEarlyStartTest, OtherButtonsStartNothing)
{
    TForm1& f = *form_;
    const std::pair<const char*, platform::PictureHotspot*> elements[] = {
        {"Image5", f.Image5}, {"Image1", f.Image1}, {"Image7", f.Image7}, {"search button", f.Finder->Button()},
        {"Image2", f.Image2},
    };
    for (const auto& [name, element] : elements) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(PointAt(element));
    }
    ASSERT_NO_FATAL_FAILURE(PointAt(f.fcImageForm1, QPoint(400, 30)));  // the skin's header
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f.Image7);
    EXPECT_EQ(Begun(), 0);
    EXPECT_FALSE(f.WebBrowser1->EngineStarted());
    EXPECT_FALSE(f.WebBrowser1->Starting());
}

// Enter on Articles right after the Tab that began the start: the click
// comes while the start runs and continues it, with the busy cursor from the
// click until the page has loaded; one start, one view, the index shown.
TEST_F(ArticlesEarlyStartTest, AClickWhileTheEngineStartsContinuesIt)
{
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form_->Image4);
    ASSERT_EQ(Begun(), 1);
    ASSERT_FALSE(form_->WebBrowser1->EngineStarted());
    Press(Qt::Key_Return);
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_TRUE(form_->WebBrowser1->Starting());
    QWebEngineView* view = ShownPage(QStringLiteral("Index"));
    ASSERT_TRUE(view);
    EXPECT_FALSE(QApplication::overrideCursor());
    // A second view or start would follow soon after the first.
    QTest::qWait(300);
    EXPECT_EQ(Begun(), 1);
    EXPECT_EQ(form_->findChildren<QWebEngineView*>().size(), 1);
    EXPECT_EQ(view->history()->count(), 1);
}

// A click after the pointer rested on About and the engine started: the
// busy cursor from the click until the page has loaded, as without it.
TEST_F(ArticlesEarlyStartTest, AClickAfterTheEngineStartedMakesOnlyTheView)
{
    ASSERT_NO_FATAL_FAILURE(PointAt(form_->Image6));
    ASSERT_TRUE(WaitUntil([&] { return form_->WebBrowser1->EngineStarted(); }, 30s)) << "the engine did not start";
    EXPECT_FALSE(QApplication::overrideCursor());
    QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, form_->Image6->geometry().center());
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QWebEngineView* view = ShownPage(QStringLiteral("About"));
    ASSERT_TRUE(view);
    EXPECT_FALSE(QApplication::overrideCursor());
    QTest::qWait(300);
    EXPECT_EQ(Begun(), 1);
    EXPECT_EQ(form_->findChildren<QWebEngineView*>().size(), 1);
}

}  // namespace
