#pragma once

#include <string>

#include <QWidget>

#include "browsing/MainFormLogic.h"
#include "browsing/MainView.h"

class DiscRoot;
class ShellOpener;

namespace platform {
class ListControl;
class PictureHotspot;
class SkinForm;
class TreeControl;
class WebBrowserControl;
}  // namespace platform

// The main window: the borderless skinned 800 x 600 window with its hotspots,
// category tree, program list and browser. It is the main view of the
// browsing logic and forwards every user event to it.
class TForm1 : public QWidget, public MainView {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // Creates every element, then runs FormCreate.
    TForm1(const DiscRoot& disc, ShellOpener& shell, const std::string& webAddress,
           QWidget* parent = nullptr);
    ~TForm1() override;

    MainFormLogic& Logic() { return logic_; }

    // Places the window in the middle of the desktop, never above or left of
    // it; done when the window is first shown.
    void CentreOnDesktop();

    // MainView
    void Show(ViewElement element) override;
    void Hide(ViewElement element) override;
    bool IsVisible(ViewElement element) const override;
    void SetBrowserLeft(int left) override;
    void SetBrowserTop(int top) override;
    void SetBrowserWidth(int width) override;
    void SetBrowserHeight(int height) override;
    void Navigate(const std::string& address) override;
    void SetListItems(const std::vector<std::string>& names) override;
    std::optional<std::string> SelectedListItem() const override;
    std::optional<std::string> SelectedNodeText() const override;
    int FormLeft() const override;
    int FormTop() const override;
    void CloseForm() override;

    // The elements, in creation order.
    platform::SkinForm* fcImageForm1 = nullptr;
    platform::PictureHotspot* Image1 = nullptr;
    platform::PictureHotspot* Image4 = nullptr;
    platform::PictureHotspot* Image5 = nullptr;
    platform::PictureHotspot* Image3 = nullptr;
    platform::PictureHotspot* Image6 = nullptr;
    platform::PictureHotspot* Image7 = nullptr;
    platform::PictureHotspot* Image8 = nullptr;
    platform::PictureHotspot* Image2 = nullptr;
    platform::WebBrowserControl* WebBrowser1 = nullptr;
    platform::ListControl* ListBox1 = nullptr;
    platform::TreeControl* TreeView1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateElements(const DiscRoot& disc, const std::string& webAddress);
    platform::PictureHotspot* CreateHotspot(const QRect& place, const QString& hint,
                                            void (MainFormLogic::*handler)());
    QWidget* Element(ViewElement element) const;
    void Forward(void (MainFormLogic::*handler)());

    MainFormLogic logic_;
    bool centred_ = false;
};
