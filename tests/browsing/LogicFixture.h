#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/DiscRoots.h"
#include "support/ErrorOf.h"
#include "support/Fakes.h"
#include "support/TempDisc.h"
#include "browsing/MainFormLogic.h"
#include "disc/DiscFiles.h"
#include "disc/DiscRoot.h"

inline const std::string kTestWebAddress = "https://publisher.example/disc";

// The main window's logic over a temporary disc, with recording fakes, made
// afresh as the window makes it; a table's cases each take one of their own.
struct LogicWorld {
    TempDisc tmp;
    disc::DiscRoot disc;
    FakeMainView view;
    FakeScreenshotView form2;
    FakeShell shell;
    FakeBackgroundWork worker;
    browsing::MainFormLogic logic{view, disc, shell, kTestWebAddress};
    // The logic's own decoder, reading the disc, before the fake's takes its place.
    const browsing::MainFormLogic::PictureDecoder ownDecoder = logic.DecodePicture;

    // Over the disc's folder, or read through `files` (a test's, recording
    // what is read).
    explicit LogicWorld(std::shared_ptr<const disc::DiscFiles> files = nullptr)
        : disc(files ? disc::DiscRoot(tmp.Root(), tmp.CurrentDir(), std::move(files))
                     : test_support::FolderDisc(tmp.Root(), tmp.CurrentDir()))
    {
        logic.Form2 = &form2;
        logic.DecodePicture = form2.Decoder();
        logic.Worker = &worker;
    }

    // Start-up with whatever the disc holds so far (an empty screenshot index
    // unless the test wrote one), then a clean record.
    void Start()
    {
        if (!std::filesystem::exists(tmp.Host("\\coll\\data.txt")))
            tmp.Write("\\coll\\data.txt", "");
        logic.FormCreate();
        view.calls.clear();
        form2.calls.clear();
    }

    // Choose a category (the tree's changing event) and make it the selected node.
    void Choose(const std::string& nodeText)
    {
        logic.TreeView1Changing(nodeText);
        view.selectedNode = nodeText;
    }

    // Select a program in the list and fire the click.
    void Click(const std::string& name)
    {
        ASSERT_TRUE(view.Select(name)) << "not in the list: " << name;
        logic.ListBox1Click();
    }

    std::string HostOf(const std::string& discPath) const { return tmp.Host(discPath).string(); }
};

// Every test has a world of its own.
class LogicTest : public ::testing::Test, public LogicWorld {};

// The message of the ShellError an action raises; "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& action)
{
    return test_support::ErrorOf<base::ShellError>(action);
}
