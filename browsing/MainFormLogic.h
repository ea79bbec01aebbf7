#pragma once

#include <memory>
#include <string>

#include "catalogue/TextFile.h"

class DiscRoot;
class MainView;
class ScreenshotView;
class ShellOpener;

// The main window's handlers, free of any toolkit: the window forwards each
// user event here, inside the application's error-reporting guard.
class MainFormLogic {
public:
    MainFormLogic(MainView& view, const DiscRoot& disc, ShellOpener& shell, std::string webAddress);

    // The screenshot window; created after the main window, so set later.
    ScreenshotView* Form2 = nullptr;
    // The screenshot index, owned from FormCreate to FormClose.
    std::unique_ptr<Lines> DataList;

    void FormCreate();
    void FormClose();

    void Image1Click();  // Exit
    void Image4Click();  // Articles
    void Image5Click();  // Programs
    void Image6Click();  // About the disc
    void Image7Click();  // web link

    void TreeView1Changing(const std::string& nodeText);
    void ListBox1Click();
    void Image3Click();  // Screenshot
    void ListBox1DblClick();
    void Image8Click();  // Install

private:
    MainView& view_;
    const DiscRoot& disc_;
    ShellOpener& shell_;
    std::string webAddress_;
};

// Places WebBrowser1: mode 0 fills the content area, mode 1 collapses it at
// (150, 160); any other mode changes nothing.
void PlaceBrowser(MainView& view, int mode);

// Old-software screenshot and install for a program name.
void ShowOldSoftScreenshot(const DiscRoot& disc, ScreenshotView& form2, MainView& view,
                           const std::string& name);
void InstallOldSoft(const DiscRoot& disc, ShellOpener& shell, const std::string& name);
