#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace browsing {

struct ProgramCard;

// The elements of the main window that the browsing logic shows or hides,
// named as the window's members are.
enum class ViewElement {
    Image2,     // title picture, shown until a section is chosen
    Image3,     // Screenshot button
    Image8,     // Install button
    TreeView1,  // category tree
    ListBox1,   // program list
};

// The main window as the browsing logic sees it.
class MainView {
public:
    virtual ~MainView() = default;

    virtual void Show(ViewElement element) = 0;
    virtual void Hide(ViewElement element) = 0;
    virtual bool IsVisible(ViewElement element) const = 0;

    virtual void SetBrowserLeft(int left) = 0;
    virtual void SetBrowserTop(int top) = 0;
    virtual void SetBrowserWidth(int width) = 0;
    virtual void SetBrowserHeight(int height) = 0;
    // A rooted address such as "\articles\art-00.html"; throws on a failure
    // the browser reports at once.
    virtual void Navigate(const std::string& address) = 0;

    // Replaces all items of ListBox1 at once. The list sorts them itself, in
    // ListOrderOf's order (equal names as given): that order's places are
    // the rows below.
    virtual void SetListItems(const std::vector<std::string>& names) = 0;
    // The same with the names' ListOrderOf made already, which a view may
    // use rather than sort a long list again; the names are given over, so
    // that a long list is not copied on its way.
    virtual void SetListItemsInOrder(std::vector<std::string> names, std::vector<std::size_t> order)
    {
        static_cast<void>(order);
        SetListItems(names);
    }
    // The 8-bit text of ListBox1's selected item; nullopt with none selected.
    virtual std::optional<std::string> SelectedListItem() const = 0;
    // The row of ListBox1's selected item; nullopt with none selected.
    virtual std::optional<std::size_t> SelectedListRow() const = 0;
    // Selects a row of ListBox1 and brings it into sight; its click does not
    // run (the logic runs ListBox1Click itself when it wants it).
    virtual void SelectListRow(std::size_t row) = 0;
    // Gives ListBox1 the keyboard.
    virtual void FocusList() = 0;
    // The 8-bit text of TreeView1's selected node; nullopt with none selected.
    virtual std::optional<std::string> SelectedNodeText() const = 0;
    // Selects TreeView1's node at `path` (the root's index, then a child's
    // at each level) as the keyboard would: unless it is already selected,
    // TreeView1Changing runs first, and the node's branch opens. False when
    // there is no such node.
    virtual bool SelectNode(const std::vector<std::size_t>& path) = 0;

    // The chosen program's card in the right band, under the Install and
    // Screenshot buttons: shown with these contents, or hidden.
    virtual void ShowCard(const ProgramCard& card) = 0;
    virtual void HideCard() = 0;

    virtual int FormLeft() const = 0;
    virtual int FormTop() const = 0;
    virtual void CloseForm() = 0;
};

}  // namespace browsing
