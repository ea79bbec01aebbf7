#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browsing/MainView.h"
#include "browsing/ScreenshotView.h"
#include "browsing/ShellOpener.h"
#include "catalogue/ShellError.h"

inline const char* ElementName(ViewElement element)
{
    switch (element) {
    case ViewElement::Image2: return "Image2";
    case ViewElement::Image3: return "Image3";
    case ViewElement::Image8: return "Image8";
    case ViewElement::TreeView1: return "TreeView1";
    case ViewElement::ListBox1: return "ListBox1";
    }
    return "?";
}

// Records every change the logic makes, in order, and keeps the state a real
// window would: visibility, browser place and page, list items and selection.
class FakeMainView : public MainView {
public:
    std::vector<std::string> calls;
    std::map<ViewElement, bool> visible;
    int browserLeft = 0, browserTop = 0, browserWidth = 0, browserHeight = 0;
    std::string page;
    std::vector<std::string> items;
    std::optional<std::string> selectedItem;
    std::optional<std::string> selectedNode;
    int formLeft = 120, formTop = 70;
    // When set, Navigate fails at once with this message.
    std::optional<std::string> navigateFailure;

    void Show(ViewElement e) override
    {
        calls.push_back(std::string("show ") + ElementName(e));
        visible[e] = true;
    }
    void Hide(ViewElement e) override
    {
        calls.push_back(std::string("hide ") + ElementName(e));
        visible[e] = false;
    }
    bool IsVisible(ViewElement e) const override
    {
        auto it = visible.find(e);
        return it != visible.end() && it->second;
    }

    void SetBrowserLeft(int v) override
    {
        calls.push_back("browser left " + std::to_string(v));
        browserLeft = v;
    }
    void SetBrowserTop(int v) override
    {
        calls.push_back("browser top " + std::to_string(v));
        browserTop = v;
    }
    void SetBrowserWidth(int v) override
    {
        calls.push_back("browser width " + std::to_string(v));
        browserWidth = v;
    }
    void SetBrowserHeight(int v) override
    {
        calls.push_back("browser height " + std::to_string(v));
        browserHeight = v;
    }
    void Navigate(const std::string& address) override
    {
        calls.push_back("navigate " + address);
        if (navigateFailure)
            throw ShellError(*navigateFailure);
        page = address;
    }

    void SetListItems(const std::vector<std::string>& names) override
    {
        std::string joined;
        for (const std::string& n : names)
            joined += (joined.empty() ? "" : "|") + n;
        calls.push_back("items " + joined);
        items = names;
        selectedItem.reset();
    }
    std::optional<std::string> SelectedListItem() const override { return selectedItem; }
    std::optional<std::string> SelectedNodeText() const override { return selectedNode; }

    int FormLeft() const override { return formLeft; }
    int FormTop() const override { return formTop; }
    void CloseForm() override { calls.push_back("close"); }

    // Where the browser is: left, top, width, height.
    std::array<int, 4> BrowserRect() const { return {browserLeft, browserTop, browserWidth, browserHeight}; }

    // Every element shown, so that a test sees which ones an action hides.
    void ShowAll()
    {
        for (ViewElement e : {ViewElement::Image2, ViewElement::Image3, ViewElement::Image8, ViewElement::TreeView1,
                              ViewElement::ListBox1})
            visible[e] = true;
    }

    // The calls that name `element`, in order.
    std::vector<std::string> CallsOn(ViewElement element) const
    {
        std::vector<std::string> found;
        const std::string name = ElementName(element);
        for (const std::string& call : calls)
            if (call.size() > name.size() && call.compare(call.size() - name.size(), name.size(), name) == 0)
                found.push_back(call);
        return found;
    }

    // What the user does: select an item that the list shows.
    bool Select(const std::string& name)
    {
        for (const std::string& item : items)
            if (item == name) {
                selectedItem = name;
                return true;
            }
        return false;
    }
};

// The screenshot window: records calls and keeps caption, picture and sizes.
// A picture loads with its size from `sizes`, fails with the message from
// `failures`, and any other path cannot be opened.
class FakeScreenshotView : public ScreenshotView {
public:
    std::vector<std::string> calls;
    std::map<std::string, std::pair<int, int>> sizes;  // path -> width, height
    std::map<std::string, std::string> failures;       // path -> message

    std::string caption = "initial";
    std::string picture = "initial.bmp";
    int imageWidth = 11, imageHeight = 22;
    int clientWidth = 11, clientHeight = 22;
    int left = 0, top = 0;
    int modalCount = 0;

    void SetCaption(const std::string& name) override
    {
        calls.push_back("caption " + name);
        caption = name;
    }
    void LoadPicture(const std::string& path) override
    {
        calls.push_back("load " + path);
        if (auto f = failures.find(path); f != failures.end())
            throw ShellError(f->second);
        auto s = sizes.find(path);
        if (s == sizes.end())
            throw CannotOpenFile(path);
        picture = path;
        imageWidth = s->second.first;
        imageHeight = s->second.second;
    }
    int ImageWidth() const override { return imageWidth; }
    int ImageHeight() const override { return imageHeight; }
    void SetClientHeight(int h) override
    {
        calls.push_back("client height " + std::to_string(h));
        clientHeight = h;
    }
    void SetClientWidth(int w) override
    {
        calls.push_back("client width " + std::to_string(w));
        clientWidth = w;
    }
    void SetLeft(int v) override
    {
        calls.push_back("left " + std::to_string(v));
        left = v;
    }
    void SetTop(int v) override
    {
        calls.push_back("top " + std::to_string(v));
        top = v;
    }
    void ShowModal() override
    {
        calls.push_back("modal");
        ++modalCount;
    }

    // The pictures loaded, in order: each may fail where the user sees it.
    std::vector<std::string> Loads() const
    {
        std::vector<std::string> paths;
        for (const std::string& call : calls)
            if (call.rfind("load ", 0) == 0)
                paths.push_back(call.substr(5));
        return paths;
    }
};

class FakeShell : public ShellOpener {
public:
    std::vector<std::string> opened;
    std::vector<OpenTarget> kinds;       // of each target in `opened`
    std::vector<TargetPlace> places;     // of each target in `opened`
    std::function<void()> whileOpening;  // run inside each Open, if set
    void Open(const std::string& target, OpenTarget kind, TargetPlace place) override
    {
        opened.push_back(target);
        kinds.push_back(kind);
        places.push_back(place);
        if (whileOpening)
            whileOpening();
    }
};
