#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browsing/BackgroundWork.h"
#include "browsing/MainView.h"
#include "browsing/ProgramCard.h"
#include "browsing/ScreenshotView.h"
#include "browsing/ShellOpener.h"
#include "catalogue/CategoryTree.h"
#include "catalogue/DiscWalk.h"
#include "base/ListOrder.h"
#include "base/ShellError.h"
#include "pictures/Picture.h"

inline const char* ElementName(browsing::ViewElement element)
{
    switch (element) {
    case browsing::ViewElement::Image2: return "Image2";
    case browsing::ViewElement::Image3: return "Image3";
    case browsing::ViewElement::Image8: return "Image8";
    case browsing::ViewElement::TreeView1: return "TreeView1";
    case browsing::ViewElement::ListBox1: return "ListBox1";
    }
    return "?";
}

// Records every change the logic makes, in order, and keeps the state a real
// window would: visibility, browser place and page, list items and selection,
// the tree's selected node. `items` are as given; the rows are those of the
// list as it shows them (Shown()), sorted as the real list sorts.
class FakeMainView : public browsing::MainView {
public:
    std::vector<std::string> calls;
    std::map<browsing::ViewElement, bool> visible;
    int browserLeft = 0, browserTop = 0, browserWidth = 0, browserHeight = 0;
    std::string page;
    std::vector<std::string> items;
    std::optional<std::string> selectedItem;
    std::optional<std::size_t> selectedRow;  // of selectedItem
    std::optional<std::string> selectedNode;
    std::vector<std::size_t> selectedPath;  // of selectedNode, when SelectNode chose it
    // Runs with the new node's text before SelectNode moves, as the tree's
    // changing event does; the window's runs TreeView1Changing.
    std::function<void(const std::string&)> onChanging;
    int formLeft = 120, formTop = 70;
    // When set, Navigate fails at once with this message.
    std::optional<std::string> navigateFailure;

    void Show(browsing::ViewElement e) override
    {
        calls.push_back(std::string("show ") + ElementName(e));
        visible[e] = true;
    }
    void Hide(browsing::ViewElement e) override
    {
        calls.push_back(std::string("hide ") + ElementName(e));
        visible[e] = false;
    }
    bool IsVisible(browsing::ViewElement e) const override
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
            throw base::ShellError(*navigateFailure);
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
        selectedRow.reset();
    }
    std::optional<std::string> SelectedListItem() const override { return selectedItem; }
    std::optional<std::string> SelectedNodeText() const override { return selectedNode; }
    std::optional<std::size_t> SelectedListRow() const override { return selectedItem ? selectedRow : std::nullopt; }
    void SelectListRow(std::size_t row) override
    {
        calls.push_back("select row " + std::to_string(row));
        const std::vector<std::string> shown = Shown();
        if (row >= shown.size())
            return;
        selectedItem = shown[row];
        selectedRow = row;
    }
    void FocusList() override { calls.push_back("focus list"); }
    bool SelectNode(const std::vector<std::size_t>& path) override
    {
        std::string named;
        for (std::size_t index : path)
            named += (named.empty() ? "" : "/") + std::to_string(index);
        calls.push_back("node " + named);
        const catalogue::CategoryNode* node = catalogue::TreeNodeAt(path);
        if (!node)
            return false;
        if (selectedNode && path == selectedPath)
            return true;
        if (onChanging)
            onChanging(node->text);
        selectedNode = node->text;
        selectedPath = path;
        return true;
    }

    // The card's changes are kept apart from `calls`, so that what a test
    // expects of the other elements stays as it was.
    void ShowCard(const browsing::ProgramCard& shown) override
    {
        cardCalls.push_back("show card " + shown.name);
        card = shown;
    }
    void HideCard() override
    {
        cardCalls.push_back("hide card");
        card.reset();
    }

    int FormLeft() const override { return formLeft; }
    int FormTop() const override { return formTop; }
    void CloseForm() override { calls.push_back("close"); }

    std::vector<std::string> cardCalls;
    std::optional<browsing::ProgramCard> card;  // the card shown; none while hidden

    // Where the browser is: left, top, width, height.
    std::array<int, 4> BrowserRect() const { return {browserLeft, browserTop, browserWidth, browserHeight}; }

    // Every element shown, so that a test sees which ones an action hides.
    void ShowAll()
    {
        for (browsing::ViewElement e :
             {browsing::ViewElement::Image2, browsing::ViewElement::Image3, browsing::ViewElement::Image8,
              browsing::ViewElement::TreeView1, browsing::ViewElement::ListBox1})
            visible[e] = true;
    }

    // The calls that name `element`, in order.
    std::vector<std::string> CallsOn(browsing::ViewElement element) const
    {
        std::vector<std::string> found;
        const std::string name = ElementName(element);
        for (const std::string& call : calls)
            if (call.size() > name.size() && call.compare(call.size() - name.size(), name.size(), name) == 0)
                found.push_back(call);
        return found;
    }

    // The items as the list shows them.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (std::size_t index : base::ListOrderOf(items))
            shown.push_back(items[index]);
        return shown;
    }

    // What the user does: select an item that the list shows (the first row
    // of that name).
    bool Select(const std::string& name)
    {
        const std::vector<std::string> shown = Shown();
        for (std::size_t row = 0; row < shown.size(); ++row)
            if (shown[row] == name) {
                selectedItem = name;
                selectedRow = row;
                return true;
            }
        return false;
    }
};

// A decoded picture that only knows its path and size.
class FakePicture : public pictures::Picture {
public:
    FakePicture(std::string path, int width, int height) : path(std::move(path)), width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::string path;

private:
    int width_;
    int height_;
};

// The screenshot window: records calls and keeps caption, picture and sizes.
// Its Decode stands in for the logic's decoder (the fixtures put it in): a
// picture loads with its size from `sizes`, fails with the message from
// `failures`, and any other path cannot be opened.
class FakeScreenshotView : public browsing::ScreenshotView {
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
    std::unique_ptr<pictures::Picture> Decode(const std::string& path)
    {
        calls.push_back("load " + path);
        if (auto f = failures.find(path); f != failures.end())
            throw base::ShellError(f->second);
        auto s = sizes.find(path);
        if (s == sizes.end())
            throw base::CannotOpenFile(path);
        return std::make_unique<FakePicture>(path, s->second.first, s->second.second);
    }
    // The decoder that Decode stands for, for the logic.
    std::function<std::unique_ptr<pictures::Picture>(const std::string&)> Decoder()
    {
        return [this](const std::string& path) { return Decode(path); };
    }
    void ShowPicture(std::unique_ptr<pictures::Picture> shown) override
    {
        const auto* fake = dynamic_cast<const FakePicture*>(shown.get());
        picture = fake ? fake->path : "(decoded)";
        // As the window's image: an empty picture keeps the size.
        if (!shown->Empty()) {
            imageWidth = shown->Width();
            imageHeight = shown->Height();
        }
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

// Work for the background, held until the test runs it: in the order asked
// (RunAll) or any other (Run), so that a test can make an older card arrive
// last. Each job's work and then its completion run on the test's thread: its
// `done`, or its `failed` with what the work threw (Fail: as if it had thrown
// `error`). What a completion throws reaches the test, as it would reach the
// window's error box; so does a failure with no `failed` to take it.
class FakeBackgroundWork : public browsing::BackgroundWork {
public:
    struct Job {
        std::function<void()> work;
        std::function<void()> done;
        Failed failed;
    };
    std::deque<Job> jobs;
    int asked = 0;

    using browsing::BackgroundWork::Run;
    // Runs the job at `index` among those waiting and takes it away.
    void Run(std::size_t index)
    {
        Job job = Take(index);
        std::exception_ptr error;
        try {
            job.work();
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            Report(job, error);
        else
            job.done();
    }
    void RunAll()
    {
        while (!jobs.empty())
            Run(0);
    }
    // Takes the job at `index` away as though its work had thrown `error`.
    void Fail(std::size_t index, std::exception_ptr error)
    {
        Job job = Take(index);
        Report(job, error);
    }

private:
    void Start(std::function<void()> work, std::function<void()> done, Failed failed) override
    {
        ++asked;
        jobs.push_back({std::move(work), std::move(done), std::move(failed)});
    }
    Job Take(std::size_t index)
    {
        Job job = std::move(jobs.at(index));
        jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(index));
        return job;
    }
    static void Report(const Job& job, std::exception_ptr error)
    {
        if (!job.failed)
            std::rethrow_exception(error);
        job.failed(error);
    }
};

class FakeShell : public browsing::ShellOpener {
public:
    std::vector<std::string> opened;
    std::vector<browsing::OpenTarget> kinds;    // of each target in `opened`
    std::vector<browsing::TargetPlace> places;  // of each target in `opened`
    // What each open runs when nothing opens it (OpenOr), empty for Open's:
    // a test runs it as the desktop would.
    std::vector<std::function<void()>> notOpened;
    std::function<void()> whileOpening;  // run inside each Open, if set
    void Open(const std::string& target, browsing::OpenTarget kind, browsing::TargetPlace place) override
    {
        OpenOr(target, kind, place, {});
    }
    void OpenOr(const std::string& target, browsing::OpenTarget kind, browsing::TargetPlace place,
                std::function<void()> whenNotOpened) override
    {
        opened.push_back(target);
        kinds.push_back(kind);
        places.push_back(place);
        notOpened.push_back(std::move(whenNotOpened));
        if (whileOpening)
            whileOpening();
    }
};
