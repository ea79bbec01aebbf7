#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "browsing/BackgroundWork.h"

namespace browsing {

// The window's own thread as the handlers reach it from theirs.
class WindowThread {
public:
    virtual ~WindowThread() = default;
    // Runs `call` on the window's thread, after every call posted before it.
    virtual void Post(std::function<void()> call) = 0;
};

// Ends an action that another has taken the place of (or any, once the
// window is closing) at its next view call. Not a std::exception, so that a
// handler's catch of the readers' errors lets it through.
struct Superseded {};

// How an action given meets the ones given before it and not yet done.
enum class ActionKind {
    TreeChange,  // a category chosen: takes the place of a tree change not yet done
    ListClick,   // a program chosen in the list: takes the place of a list click not yet done
    InTurn,      // runs after them all
};

// The user's actions, run one at a time in the order given, on a thread of
// their own (OwnThread) so that a read of the disc never holds the window,
// or at once on the caller's (AtOnce: the window's tests, where nothing is
// read slowly). Every view call of a running action reaches the window's
// thread through Post (its changes, in order) or Ask (what it reads there,
// and modal windows), so that the window shows each handler's effects in the
// order the handler makes them.
//
// An action given takes the place of every one of its kind still waiting or
// running: those stop at their next view call (Check throws Superseded),
// and what they throw after is dropped; a replaced action that has not yet
// begun still runs up to its first view call, so that what it sets in the
// logic's own state before it shows anything stays set (the platform a root
// chooses, for the category chosen after it). An error escaping an action is
// shown by the window (ErrorBox), and the next action waits until its box is
// closed.
class ActionQueue {
public:
    enum class Where { AtOnce, OwnThread };
    // Shows an error's message (UTF-8) to the user on the window's thread
    // and returns once it has been read.
    using ErrorBox = std::function<void(const std::string& message)>;

    // Made on the window's thread, whose calls `window` carries.
    ActionQueue(WindowThread& window, Where where, ErrorBox errorBox);
    // Stop()s.
    ~ActionQueue();
    ActionQueue(const ActionQueue&) = delete;
    ActionQueue& operator=(const ActionQueue&) = delete;

    // --- The window's side, on its thread.

    // Gives an action, to run after those given before it (see the kinds).
    // `replacesList`: it fills the program list anew, so that the input
    // given to the list meanwhile would land on what is about to go.
    // Nothing runs once the queue is closing.
    void Give(ActionKind kind, std::function<void()> action, bool replacesList = false);
    // Whether an action given has not yet ended as the window sees it: its
    // last change shown. Those of the kind that refill the list alone.
    bool Pending() const;
    bool ListReplacementPending() const;
    // Told on the window's thread when Pending() changes.
    std::function<void(bool pending)> PendingChanged;
    // Runs a modal window's call on the window's thread (Ask's for the
    // error box and AskModal's); the window keeps the busy pointer off it.
    std::function<void(const std::function<void()>& call)> AroundModal;

    // The window closes: the actions waiting are dropped, the running one
    // stops at its next view call, and `last` runs after it, on the
    // actions' thread (at once, on the caller's, when none runs). Nothing
    // given afterwards runs.
    void Close(std::function<void()> last);
    // Whether nothing runs or waits to run (any thread).
    bool Done() const;
    // Closes without a last action and waits for the running one to end at
    // its next view call (a read blocked in the kernel is waited for: the
    // program itself ends without calling this, see windows/main.cpp).
    void Stop();

    // --- The handlers' side: the views' stand-ins and the window's actions.

    // Whether the caller is the actions' own thread (never with AtOnce):
    // the views' stand-ins call the window directly from anywhere else.
    bool OnActionThread() const;
    // On the actions' thread: throws Superseded when the running action has
    // been replaced or the window is closing.
    void Check() const;
    // A change for the window, after Check.
    void Post(std::function<void()> call);
    // After Check, runs `call` on the window's thread and returns once it
    // has, with what it threw; Superseded when the queue stops meanwhile.
    void Ask(const std::function<void()>& call);
    template <typename T>
    T Ask(const std::function<T()>& call)
    {
        T value{};
        Ask(std::function<void()>([&] { value = call(); }));
        return value;
    }
    // The same for a modal window, through AroundModal.
    void AskModal(const std::function<void()>& call);
    // Runs part of an action and shows its error as a handler's, as the
    // window's RunShowingErrors does; a replaced action's part throws
    // Superseded instead.
    void ShowingErrors(const std::function<void()>& part);
    // Shows a message in the error box, whatever became of the action.
    void ShowMessage(const std::string& message);

private:
    struct Core;
    struct Entry;

    void Loop();
    void Run(Entry& entry);
    void Ended(bool replacesList);
    void AskUnchecked(const std::function<void()>& call);

    WindowThread& window_;
    const Where where_;
    ErrorBox errorBox_;
    std::shared_ptr<Core> core_;
    std::thread thread_;
    // The window's view of the actions: given and not yet ended there.
    int pending_ = 0;
    int listReplacing_ = 0;
    // What the window's calls posted by the actions' thread find of the queue.
    std::shared_ptr<ActionQueue*> alive_ = std::make_shared<ActionQueue*>(this);
};

// Background work whose completion is an action: `done` (or `failed`) runs
// where the handlers run, in turn with the user's actions, so that it sees
// the logic as they leave it. `work` runs as `background` runs it, whose
// completion hands the part over through `give` on the window's thread.
class ActionWork : public BackgroundWork {
public:
    using Give = std::function<void(std::function<void()> completion)>;
    ActionWork(BackgroundWork& background, Give give) : background_(background), give_(std::move(give)) {}

private:
    void Start(std::function<void()> work, std::function<void()> done, Failed failed) override;

    BackgroundWork& background_;
    Give give_;
};

}  // namespace browsing
