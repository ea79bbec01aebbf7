#include "browsing/MainFormLogic.h"
#include "browsing/MainView.h"
#include "browsing/ScreenshotView.h"
#include "browsing/ShellOpener.h"
#include "catalogue/DiscRoot.h"
#include "catalogue/Lookups.h"

void ShowOldSoftScreenshot(const DiscRoot& disc, ScreenshotView& form2, MainView& view,
                           const std::string& name)
{
    // Shown before the lookup: old programs always offer the button.
    view.Show(ViewElement::Image3);
    for (const std::string& folder : OldSoftFolders(disc, name))
        LoadScreenshot(form2, name, kOldSoftScreenDir + folder + ".jpg");
}

void InstallOldSoft(const DiscRoot& disc, ShellOpener& shell, const std::string& name)
{
    // Old programs have no installer: their folder is opened instead.
    for (const std::string& folder : OldSoftFolders(disc, name))
        shell.Open(disc.HostPath(kOldSoftDir + folder + "\\").string(), OpenTarget::Folder);
}
