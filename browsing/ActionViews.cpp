#include "browsing/ActionViews.h"

#include <utility>

#include "browsing/Actions.h"
#include "browsing/ProgramCard.h"
#include "pictures/Picture.h"

namespace browsing {

ActionMainView::ActionMainView(MainView& window, QuietTree& tree, ActionQueue& actions, PrepareNavigate prepare,
                               Changing changing)
    : window_(window), tree_(tree), actions_(actions), prepare_(std::move(prepare)), changing_(std::move(changing))
{
}

void ActionMainView::Begin(ViewChoice choice)
{
    choice_ = std::move(choice);
    list_ = Source::AsGiven;
    node_ = Source::AsGiven;
}

bool ActionMainView::Direct() const
{
    return !actions_.OnActionThread();
}

void ActionMainView::Change(std::function<void(MainView&)> change)
{
    if (Direct())
        return change(window_);
    actions_.Post([&window = window_, change = std::move(change)] { change(window); });
}

void ActionMainView::Show(ViewElement element)
{
    Change([element](MainView& window) { window.Show(element); });
}

void ActionMainView::Hide(ViewElement element)
{
    Change([element](MainView& window) { window.Hide(element); });
}

bool ActionMainView::IsVisible(ViewElement element) const
{
    if (Direct())
        return window_.IsVisible(element);
    return actions_.Ask<bool>([this, element] { return window_.IsVisible(element); });
}

void ActionMainView::SetBrowserLeft(int left)
{
    Change([left](MainView& window) { window.SetBrowserLeft(left); });
}

void ActionMainView::SetBrowserTop(int top)
{
    Change([top](MainView& window) { window.SetBrowserTop(top); });
}

void ActionMainView::SetBrowserWidth(int width)
{
    Change([width](MainView& window) { window.SetBrowserWidth(width); });
}

void ActionMainView::SetBrowserHeight(int height)
{
    Change([height](MainView& window) { window.SetBrowserHeight(height); });
}

void ActionMainView::Navigate(const std::string& address)
{
    if (Direct())
        return window_.Navigate(address);
    actions_.Check();
    // A failure the browser reports at once is the handler's: asked, not posted.
    if (!prepare_)
        return actions_.Ask([this, &address] { window_.Navigate(address); });
    const std::function<void()> go = prepare_(address);
    actions_.Ask(go);
}

void ActionMainView::SetListItems(const std::vector<std::string>& names)
{
    Change([names](MainView& window) { window.SetListItems(names); });
    // Nothing is selected once the list is filled.
    list_ = Source::Nothing;
}

void ActionMainView::SetListItemsInOrder(std::vector<std::string> names, std::vector<std::size_t> order)
{
    Change([names = std::move(names), order = std::move(order)](MainView& window) mutable {
        window.SetListItemsInOrder(std::move(names), std::move(order));
    });
    list_ = Source::Nothing;
}

std::optional<std::string> ActionMainView::SelectedListItem() const
{
    if (Direct())
        return window_.SelectedListItem();
    actions_.Check();
    switch (list_) {
    case Source::AsGiven: return choice_.listItem;
    case Source::Nothing: return std::nullopt;
    case Source::Window: break;
    }
    return actions_.Ask<std::optional<std::string>>([this] { return window_.SelectedListItem(); });
}

std::optional<std::size_t> ActionMainView::SelectedListRow() const
{
    if (Direct())
        return window_.SelectedListRow();
    actions_.Check();
    switch (list_) {
    case Source::AsGiven: return choice_.listRow;
    case Source::Nothing: return std::nullopt;
    case Source::Window: break;
    }
    return actions_.Ask<std::optional<std::size_t>>([this] { return window_.SelectedListRow(); });
}

void ActionMainView::SelectListRow(std::size_t row)
{
    Change([row](MainView& window) { window.SelectListRow(row); });
    list_ = Source::Window;
}

void ActionMainView::FocusList()
{
    Change([](MainView& window) { window.FocusList(); });
}

std::optional<std::string> ActionMainView::SelectedNodeText() const
{
    if (Direct())
        return window_.SelectedNodeText();
    actions_.Check();
    if (node_ == Source::AsGiven)
        return choice_.node;
    return actions_.Ask<std::optional<std::string>>([this] { return window_.SelectedNodeText(); });
}

bool ActionMainView::SelectNode(const std::vector<std::size_t>& path)
{
    if (Direct())
        return window_.SelectNode(path);
    const NodeChoice choice = actions_.Ask<NodeChoice>([this, &path] { return tree_.ChoiceOf(path); });
    if (!choice.exists)
        return false;
    // As the tree does it: the category's handler first, then the move.
    if (choice.moves && changing_)
        changing_(choice.text);
    actions_.Post([&tree = tree_, path] { tree.SelectQuietly(path); });
    node_ = Source::Window;
    list_ = Source::Window;
    return true;
}

void ActionMainView::ShowCard(const ProgramCard& card)
{
    Change([card](MainView& window) { window.ShowCard(card); });
}

void ActionMainView::HideCard()
{
    Change([](MainView& window) { window.HideCard(); });
}

int ActionMainView::FormLeft() const
{
    if (Direct())
        return window_.FormLeft();
    actions_.Check();
    return choice_.formLeft;
}

int ActionMainView::FormTop() const
{
    if (Direct())
        return window_.FormTop();
    actions_.Check();
    return choice_.formTop;
}

void ActionMainView::CloseForm()
{
    Change([](MainView& window) { window.CloseForm(); });
}

void ActionScreenshotView::Change(std::function<void(ScreenshotView&)> change)
{
    if (!actions_.OnActionThread()) {
        if (window_)
            change(*window_);
        return;
    }
    actions_.Post([this, change = std::move(change)] {
        if (window_)
            change(*window_);
    });
}

void ActionScreenshotView::SetCaption(const std::string& name)
{
    Change([name](ScreenshotView& window) { window.SetCaption(name); });
}

void ActionScreenshotView::ShowPicture(std::unique_ptr<pictures::Picture> picture)
{
    // Decoded here, away from the window; shown there.
    auto held = std::make_shared<std::unique_ptr<pictures::Picture>>(std::move(picture));
    Change([held](ScreenshotView& window) { window.ShowPicture(std::move(*held)); });
}

int ActionScreenshotView::ImageWidth() const
{
    if (!actions_.OnActionThread())
        return window_ ? window_->ImageWidth() : 0;
    return actions_.Ask<int>([this] { return window_ ? window_->ImageWidth() : 0; });
}

int ActionScreenshotView::ImageHeight() const
{
    if (!actions_.OnActionThread())
        return window_ ? window_->ImageHeight() : 0;
    return actions_.Ask<int>([this] { return window_ ? window_->ImageHeight() : 0; });
}

void ActionScreenshotView::SetClientHeight(int height)
{
    Change([height](ScreenshotView& window) { window.SetClientHeight(height); });
}

void ActionScreenshotView::SetClientWidth(int width)
{
    Change([width](ScreenshotView& window) { window.SetClientWidth(width); });
}

void ActionScreenshotView::SetLeft(int left)
{
    Change([left](ScreenshotView& window) { window.SetLeft(left); });
}

void ActionScreenshotView::SetTop(int top)
{
    Change([top](ScreenshotView& window) { window.SetTop(top); });
}

void ActionScreenshotView::ShowModal()
{
    // The window's own modal loop, run on its thread; the action waits.
    if (!actions_.OnActionThread()) {
        if (window_)
            window_->ShowModal();
        return;
    }
    actions_.AskModal([this] {
        if (window_)
            window_->ShowModal();
    });
}

void ActionShell::Open(const std::string& target, OpenTarget kind, TargetPlace place)
{
    if (!actions_.OnActionThread())
        return shell_.Open(target, kind, place);
    actions_.Post([&shell = shell_, target, kind, place] { shell.Open(target, kind, place); });
}

void ActionShell::OpenOr(const std::string& target, OpenTarget kind, TargetPlace place, std::function<void()> notOpened)
{
    if (!actions_.OnActionThread())
        return shell_.OpenOr(target, kind, place, std::move(notOpened));
    actions_.Post([&shell = shell_, target, kind, place, notOpened = std::move(notOpened)] {
        shell.OpenOr(target, kind, place, notOpened);
    });
}

}  // namespace browsing
