#include "browsing/MainFormLogic.h"
#include "browsing/MainView.h"

void PlaceBrowser(MainView& view, int mode)
{
    if (mode == 0) {
        view.SetBrowserLeft(115);
        view.SetBrowserTop(135);
        view.SetBrowserWidth(571);
        view.SetBrowserHeight(464);
    } else if (mode == 1) {
        // Collapsed rather than hidden, so the page stays loaded.
        view.SetBrowserLeft(150);
        view.SetBrowserTop(160);
        view.SetBrowserWidth(0);
        view.SetBrowserHeight(0);
    }
}
