#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browsing/MainView.h"
#include "browsing/ScreenshotView.h"
#include "browsing/ShellOpener.h"

namespace browsing {

class ActionQueue;

// What the user had chosen in the window when an action was given: the
// handlers read it as the window then was, whatever the user chose after.
struct ViewChoice {
    std::optional<std::string> listItem;
    std::optional<std::size_t> listRow;
    std::optional<std::string> node;
    int formLeft = 0;
    int formTop = 0;
};

// What choosing a tree node by its path would do (the window's tree, read
// on its thread).
struct NodeChoice {
    bool exists = false;
    bool moves = false;  // another node is selected now
    std::string text;    // the node's 8-bit text
};

// The window's tree as the main view's stand-in needs it beyond MainView: a
// node chosen by the logic runs its category's handler on the actions'
// thread first, then the tree moves to it without running it again.
class QuietTree {
public:
    virtual ~QuietTree() = default;
    virtual NodeChoice ChoiceOf(const std::vector<std::size_t>& path) const = 0;
    virtual void SelectQuietly(const std::vector<std::size_t>& path) = 0;
};

// The main window as the handlers see it from the actions' thread: each
// change is posted to the window's thread in order (Check first, so that a
// replaced action stops there); what the user chose (the list's and the
// tree's selection, the window's place) is read from the ViewChoice the
// action was given with, until the action changes it itself; the rest is
// asked of the window, after the changes posted before. Called on any other
// thread, each call goes straight to the window.
class ActionMainView : public MainView {
public:
    // A page's address made into the window's navigation on the actions'
    // thread (finding the page may read the disc's folders), then run on the
    // window's.
    using PrepareNavigate = std::function<std::function<void()>(const std::string& address)>;
    // A category's handler, run on the actions' thread for a node the logic chooses.
    using Changing = std::function<void(const std::string& nodeText)>;

    ActionMainView(MainView& window, QuietTree& tree, ActionQueue& actions, PrepareNavigate prepare, Changing changing);

    // On the actions' thread, as each action begins.
    void Begin(ViewChoice choice);

    void Show(ViewElement element) override;
    void Hide(ViewElement element) override;
    bool IsVisible(ViewElement element) const override;
    void SetBrowserLeft(int left) override;
    void SetBrowserTop(int top) override;
    void SetBrowserWidth(int width) override;
    void SetBrowserHeight(int height) override;
    void Navigate(const std::string& address) override;
    void SetListItems(const std::vector<std::string>& names) override;
    void SetListItemsInOrder(std::vector<std::string> names, std::vector<std::size_t> order) override;
    std::optional<std::string> SelectedListItem() const override;
    std::optional<std::size_t> SelectedListRow() const override;
    void SelectListRow(std::size_t row) override;
    void FocusList() override;
    std::optional<std::string> SelectedNodeText() const override;
    bool SelectNode(const std::vector<std::size_t>& path) override;
    void ShowCard(const ProgramCard& card) override;
    void HideCard() override;
    int FormLeft() const override;
    int FormTop() const override;
    void CloseForm() override;

private:
    // Where the action's reading of a selection comes from.
    enum class Source { AsGiven, Nothing, Window };

    bool Direct() const;
    void Change(std::function<void(MainView&)> change);

    MainView& window_;
    QuietTree& tree_;
    ActionQueue& actions_;
    PrepareNavigate prepare_;
    Changing changing_;
    // The running action's, on the actions' thread.
    ViewChoice choice_;
    Source list_ = Source::AsGiven;
    Source node_ = Source::AsGiven;
};

// The screenshot window as the handlers see it from the actions' thread:
// changes posted, its picture's size and its modal showing asked. The
// window itself is set on the window's thread once made.
class ActionScreenshotView : public ScreenshotView {
public:
    explicit ActionScreenshotView(ActionQueue& actions) : actions_(actions) {}

    void SetWindow(ScreenshotView* window) { window_ = window; }

    void SetCaption(const std::string& name) override;
    void ShowPicture(std::unique_ptr<pictures::Picture> picture) override;
    int ImageWidth() const override;
    int ImageHeight() const override;
    void SetClientHeight(int height) override;
    void SetClientWidth(int width) override;
    void SetLeft(int left) override;
    void SetTop(int top) override;
    void ShowModal() override;

private:
    void Change(std::function<void(ScreenshotView&)> change);

    ActionQueue& actions_;
    ScreenshotView* window_ = nullptr;
};

// The desktop's opener as the handlers reach it from the actions' thread:
// each opening posted to the window's thread, where the opener lives.
class ActionShell : public ShellOpener {
public:
    ActionShell(ShellOpener& shell, ActionQueue& actions) : shell_(shell), actions_(actions) {}

    void Open(const std::string& target, OpenTarget kind, TargetPlace place) override;
    void OpenOr(const std::string& target, OpenTarget kind, TargetPlace place,
                std::function<void()> notOpened) override;

private:
    ShellOpener& shell_;
    ActionQueue& actions_;
};

}  // namespace browsing
