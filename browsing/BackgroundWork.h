#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace browsing {

// Work that must not hold up the window: `work` runs on another thread, then
// on the window's own thread `done` once `work` has returned, or `failed`
// with what it threw. Both run there as the window's handlers do: what they
// throw is shown to the user as a handler's error is. A caller whose user
// waits for the work gives ShowFailure; one whose work no user waits for
// logs the failure (in the window, platform::LogFailure), which is also what
// becomes of it when no `failed` is given: a failure is never dropped.
// Neither runs when the window is gone by then. `work` may only touch what
// it owns and what is safe from any thread (the disc).
class BackgroundWork {
public:
    using Failed = std::function<void(std::exception_ptr error)>;

    virtual ~BackgroundWork() = default;

    void Run(std::function<void()> work, std::function<void()> done, Failed failed = {})
    {
        Start(std::move(work), std::move(done), std::move(failed));
    }

private:
    virtual void Start(std::function<void()> work, std::function<void()> done, Failed failed) = 0;
};

// The `failed` of work a user waits for: its error shown as the handler's
// would have been, had the handler done the work itself.
inline void ShowFailure(std::exception_ptr error)
{
    std::rethrow_exception(error);
}

}  // namespace browsing
