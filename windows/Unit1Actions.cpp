// The window's side of the user's actions: each click given to the actions'
// thread with what the user had chosen, the tree's quiet moves, and what the
// program waits for as it ends.
#include "windows/Unit1.h"

#include <optional>

#include "browsing/InstallRoads.h"
#include "platform/Application.h"
#include "platform/ThreadPoolWork.h"
#include "platform/TreeControl.h"
#include "windows/ProgramFinder.h"

void TForm1::SetScreenshotWindow(browsing::ScreenshotView* form2)
{
    form2_.SetWindow(form2);
    RunInTurn([this, form2] { logic_.Form2 = form2 ? &form2_ : nullptr; });
}

bool TForm1::StillReading() const
{
    return !actions_.Done() || cardWork_->Busy() || pageWork_->Busy() || (Finder && Finder->Reading());
}

void TForm1::FinishInstalls()
{
    logic_.Roads().CancelInstalls();
    installWork_->WaitForWork();
}

void TForm1::Forward(void (browsing::MainFormLogic::*handler)())
{
    CompleteElements();
    // Exit answers at once, whatever the actions are doing; it closes the
    // window, which ends them (closeEvent).
    if (handler == &browsing::MainFormLogic::Image1Click) {
        platform::RunShowingErrors([this] { logic_.Image1Click(); });
        return;
    }
    // Install reads its list again on the click (its copy and roads then run
    // away from the window): the pointer shows the wait from the click (the
    // open's watch takes it on from there).
    if (handler == &browsing::MainFormLogic::Image8Click)
        busy_.AtOnce();
    // A button's click waits its turn; one that an earlier action has hidden
    // by then is a click on nothing, as it would have been had it come after.
    std::optional<browsing::ViewElement> button;
    if (handler == &browsing::MainFormLogic::Image3Click)
        button = browsing::ViewElement::Image3;
    else if (handler == &browsing::MainFormLogic::Image8Click || handler == &browsing::MainFormLogic::Image8Menu)
        button = browsing::ViewElement::Image8;
    const browsing::ActionKind kind = handler == &browsing::MainFormLogic::ListBox1Click
                                          ? browsing::ActionKind::ListClick
                                          : browsing::ActionKind::InTurn;
    Act(kind, [this, handler, button] {
        if (!button || view_.IsVisible(*button))
            (logic_.*handler)();
    });
}

void TForm1::Act(browsing::ActionKind kind, std::function<void()> handler, bool replacesList)
{
    actions_.Give(
        kind,
        [this, choice = Choice(), handler = std::move(handler)] {
            view_.Begin(choice);
            logic_.BeforeAction();
            actions_.ShowingErrors(handler);
            TellDiscNotice();
        },
        replacesList);
}

void TForm1::RunInTurn(std::function<void()> work)
{
    actions_.Give(browsing::ActionKind::InTurn, [this, work = std::move(work)] {
        view_.Begin({});
        work();
    });
}

browsing::ViewChoice TForm1::Choice() const
{
    return browsing::ViewChoice{SelectedListItem(), SelectedListRow(), SelectedNodeText(), FormLeft(), FormTop()};
}

void TForm1::ChooseCategory(const std::string& nodeText)
{
    logic_.BeforeAction();
    actions_.ShowingErrors([this, &nodeText] { logic_.TreeView1Changing(nodeText); });
    TellDiscNotice();
}

void TForm1::TellDiscNotice()
{
    if (const std::string notice = logic_.TakeDiscNotice(); !notice.empty())
        actions_.ShowMessage(notice);
}

browsing::NodeChoice TForm1::ChoiceOf(const std::vector<std::size_t>& path) const
{
    const_cast<TForm1*>(this)->CompleteElements();
    browsing::NodeChoice choice;
    const QTreeWidgetItem* item = TreeView1->ItemAt(path);
    if (!item)
        return choice;
    choice.exists = true;
    choice.moves = !(TreeView1->currentItem() == item && item->isSelected());
    choice.text = platform::TreeControl::NodeBytes(item);
    return choice;
}

void TForm1::SelectQuietly(const std::vector<std::size_t>& path)
{
    CompleteElements();
    quietTree_ = true;
    TreeView1->SelectNode(path);
    quietTree_ = false;
}
