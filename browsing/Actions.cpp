#include "browsing/Actions.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace browsing {

struct ActionQueue::Entry {
    ActionKind kind = ActionKind::InTurn;
    bool replacesList = false;
    // Given by the window, which counts it as pending until it ends there.
    bool counted = true;
    std::function<void()> run;
    // Another of its kind was given after it, or the window is closing.
    bool replaced = false;
};

// What the actions' thread shares with the window's and with the calls
// posted to it, which may outlive the queue.
struct ActionQueue::Core {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Entry>> waiting;
    std::shared_ptr<Entry> running;
    bool closing = false;
    bool stopping = false;
    std::thread::id thread;
};

namespace {

// An answer of the window's thread to the actions' thread.
struct Answer {
    bool done = false;
    // The asking action gave up (the queue stopped): the call must not run.
    bool abandoned = false;
    std::exception_ptr error;
};

}  // namespace

ActionQueue::ActionQueue(WindowThread& window, Where where, ErrorBox errorBox)
    : window_(window), where_(where), errorBox_(std::move(errorBox)), core_(std::make_shared<Core>())
{
    if (where_ != Where::OwnThread)
        return;
    thread_ = std::thread([this] { Loop(); });
    const std::lock_guard<std::mutex> lock(core_->mutex);
    core_->thread = thread_.get_id();
}

ActionQueue::~ActionQueue()
{
    Stop();
    // A call posted by an ending action finds the queue gone.
    alive_.reset();
}

bool ActionQueue::OnActionThread() const
{
    if (where_ != Where::OwnThread)
        return false;
    const std::lock_guard<std::mutex> lock(core_->mutex);
    return std::this_thread::get_id() == core_->thread;
}

void ActionQueue::Give(ActionKind kind, std::function<void()> action, bool replacesList)
{
    // A part of the action under way (the window's tree calls back into it).
    if (OnActionThread())
        return action();
    {
        const std::lock_guard<std::mutex> lock(core_->mutex);
        if (core_->closing)
            return;
    }
    ++pending_;
    if (replacesList)
        ++listReplacing_;
    if (pending_ == 1 && PendingChanged)
        PendingChanged(true);
    if (where_ == Where::AtOnce) {
        Entry entry{kind, replacesList, true, std::move(action), false};
        Run(entry);
        Ended(replacesList);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(core_->mutex);
        if (kind != ActionKind::InTurn) {
            for (const std::shared_ptr<Entry>& waiting : core_->waiting)
                if (waiting->kind == kind)
                    waiting->replaced = true;
            if (core_->running && core_->running->kind == kind)
                core_->running->replaced = true;
        }
        core_->waiting.push_back(std::make_shared<Entry>(Entry{kind, replacesList, true, std::move(action), false}));
    }
    core_->changed.notify_all();
}

bool ActionQueue::Pending() const
{
    return pending_ > 0;
}

bool ActionQueue::ListReplacementPending() const
{
    return listReplacing_ > 0;
}

void ActionQueue::Ended(bool replacesList)
{
    --pending_;
    if (replacesList)
        --listReplacing_;
    if (pending_ == 0 && PendingChanged)
        PendingChanged(false);
}

void ActionQueue::Close(std::function<void()> last)
{
    std::vector<bool> dropped;
    bool runNow = false;
    {
        const std::lock_guard<std::mutex> lock(core_->mutex);
        if (core_->closing)
            return;
        core_->closing = true;
        for (const std::shared_ptr<Entry>& waiting : core_->waiting)
            if (waiting->counted)
                dropped.push_back(waiting->replacesList);
        core_->waiting.clear();
        if (core_->running) {
            core_->running->replaced = true;
            core_->waiting.push_back(
                std::make_shared<Entry>(Entry{ActionKind::InTurn, false, false, std::move(last), false}));
        } else {
            runNow = true;
        }
    }
    core_->changed.notify_all();
    for (const bool replacesList : dropped)
        Ended(replacesList);
    if (runNow && last) {
        Entry entry{ActionKind::InTurn, false, false, std::move(last), false};
        Run(entry);
    }
}

bool ActionQueue::Done() const
{
    const std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->waiting.empty() && !core_->running;
}

void ActionQueue::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(core_->mutex);
        core_->closing = true;
        core_->stopping = true;
        core_->waiting.clear();
        if (core_->running)
            core_->running->replaced = true;
    }
    core_->changed.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ActionQueue::Loop()
{
    for (;;) {
        std::shared_ptr<Entry> entry;
        {
            std::unique_lock<std::mutex> lock(core_->mutex);
            core_->changed.wait(lock, [this] { return core_->stopping || core_->closing || !core_->waiting.empty(); });
            // Closing goes on with what Close left: the last action.
            if (core_->stopping || core_->waiting.empty())
                return;
            entry = core_->waiting.front();
            core_->waiting.pop_front();
            core_->running = entry;
        }
        Run(*entry);
        {
            const std::lock_guard<std::mutex> lock(core_->mutex);
            core_->running.reset();
        }
        if (!entry->counted)
            continue;
        // After the action's own changes: the window sees it end once it
        // shows all it did.
        window_.Post([alive = std::weak_ptr<ActionQueue*>(alive_), replacesList = entry->replacesList] {
            if (const std::shared_ptr<ActionQueue*> queue = alive.lock())
                (*queue)->Ended(replacesList);
        });
    }
}

void ActionQueue::Run(Entry& entry)
{
    std::string message;
    try {
        entry.run();
        return;
    } catch (const Superseded&) {
        return;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "Unknown error";
    }
    {
        // What a replaced action meets after its place was taken is not the user's.
        const std::lock_guard<std::mutex> lock(core_->mutex);
        if (entry.replaced)
            return;
    }
    try {
        ShowMessage(message);
    } catch (const Superseded&) {
        // The queue stopped while the box waited to show.
    }
}

void ActionQueue::Check() const
{
    if (!OnActionThread())
        return;
    const std::lock_guard<std::mutex> lock(core_->mutex);
    if (core_->stopping || (core_->running && core_->running->replaced))
        throw Superseded{};
}

void ActionQueue::Post(std::function<void()> call)
{
    if (!OnActionThread())
        return call();
    Check();
    window_.Post(std::move(call));
}

void ActionQueue::Ask(const std::function<void()>& call)
{
    Check();
    AskUnchecked(call);
}

void ActionQueue::AskModal(const std::function<void()>& call)
{
    Check();
    AskUnchecked([this, call] { AroundModal ? AroundModal(call) : call(); });
}

void ActionQueue::AskUnchecked(const std::function<void()>& call)
{
    if (!OnActionThread())
        return call();
    auto answer = std::make_shared<Answer>();
    window_.Post([core = core_, answer, call] {
        {
            const std::lock_guard<std::mutex> lock(core->mutex);
            if (answer->abandoned)
                return;
        }
        std::exception_ptr error;
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(core->mutex);
            answer->error = error;
            answer->done = true;
        }
        core->changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(core_->mutex);
    core_->changed.wait(lock, [&] { return answer->done || core_->stopping; });
    if (!answer->done) {
        // The call may still be posted; it refers to the asker's state, gone.
        answer->abandoned = true;
        throw Superseded{};
    }
    if (answer->error)
        std::rethrow_exception(answer->error);
}

void ActionQueue::ShowingErrors(const std::function<void()>& part)
{
    std::string message;
    try {
        part();
        return;
    } catch (const Superseded&) {
        throw;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "Unknown error";
    }
    Check();
    ShowMessage(message);
}

void ActionQueue::ShowMessage(const std::string& message)
{
    const auto box = [this, message] { errorBox_(message); };
    if (!OnActionThread())
        return AroundModal ? AroundModal(box) : box();
    AskUnchecked([this, box] { AroundModal ? AroundModal(box) : box(); });
}

void ActionWork::Start(std::function<void()> work, std::function<void()> done, Failed failed)
{
    Failed handOver;
    if (failed)
        handOver = [give = give_, failed = std::move(failed)](std::exception_ptr error) {
            give([failed, error] { failed(error); });
        };
    background_.Run(
        std::move(work), [give = give_, done = std::move(done)] { give(done); }, std::move(handOver));
}

}  // namespace browsing
