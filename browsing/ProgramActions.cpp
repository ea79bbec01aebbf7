#include <stdexcept>

#include "browsing/MainFormLogic.h"
#include "browsing/MainView.h"
#include "browsing/ScreenshotView.h"
#include "browsing/ShellOpener.h"
#include "browsing/State.h"
#include "catalogue/CategoryTree.h"
#include "catalogue/DiscRoot.h"
#include "catalogue/Lookups.h"
#include "catalogue/ShellError.h"

namespace {

// Reading the list's selected item with none selected fails like reading
// item -1 of the list would.
std::string SelectedProgramName(const MainView& view)
{
    std::optional<std::string> name = view.SelectedListItem();
    if (!name)
        throw ListIndexOutOfBounds(-1);
    return *name;
}

std::string SelectedCategoryText(const MainView& view)
{
    std::optional<std::string> text = view.SelectedNodeText();
    if (!text)
        throw ShellError("No category is selected");
    return *text;
}

ScreenshotView& RequireForm2(ScreenshotView* form2)
{
    if (!form2)
        throw std::logic_error("The screenshot window has not been created");
    return *form2;
}

}  // namespace

void MainFormLogic::TreeView1Changing(const std::string& nodeText)
{
    view_.Hide(ViewElement::Image8);
    view_.Hide(ViewElement::Image3);
    OldSoftMode = 0;

    // Only a root changes the platform; categories below use the root chosen last.
    if (std::optional<int32_t> platform = PlatformOfNodeText(nodeText))
        CurrentPlatform = *platform;
    else if (IsOldSoftNodeText(nodeText))
        OldSoftMode = 1;

    Lines names = ProgramNames(disc_, CategoryListPath(CurrentPlatform, nodeText));
    view_.SetListItems(names);
}

void MainFormLogic::ListBox1Click()
{
    const std::string name = SelectedProgramName(view_);
    view_.Show(ViewElement::Image8);

    if (OldSoftMode == 1) {
        ShowOldSoftScreenshot(disc_, RequireForm2(Form2), view_, name);
        return;
    }

    view_.Hide(ViewElement::Image3);
    static const Lines noIndex;
    const Lines& index = DataList ? *DataList : noIndex;
    // Every match is loaded in turn; the last one stays shown.
    for (const std::string& path : Screenshots(disc_, index, name)) {
        LoadScreenshot(RequireForm2(Form2), name, path);
        view_.Show(ViewElement::Image3);
    }
}

void MainFormLogic::Image3Click()
{
    ScreenshotView& form2 = RequireForm2(Form2);
    form2.SetLeft(view_.FormLeft());
    form2.SetTop(view_.FormTop());
    form2.ShowModal();
}

void MainFormLogic::ListBox1DblClick()
{
    ScreenshotView& form2 = RequireForm2(Form2);
    form2.SetLeft(view_.FormLeft());
    form2.SetTop(view_.FormTop());
    if (view_.IsVisible(ViewElement::Image3))
        form2.ShowModal();
}

void MainFormLogic::Image8Click()
{
    if (OldSoftMode == 1) {
        InstallOldSoft(disc_, shell_, SelectedProgramName(view_));
        return;
    }

    const std::string listPath = CategoryListPath(CurrentPlatform, SelectedCategoryText(view_));
    const std::string name = SelectedProgramName(view_);
    if (std::optional<std::string> installer = InstallTarget(disc_, CurrentPlatform, listPath, name))
        shell_.Open(disc_.HostPath(*installer).string(), OpenTarget::Installer);
}
