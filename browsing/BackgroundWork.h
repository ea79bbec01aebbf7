#pragma once

#include <functional>

namespace browsing {

// Work that must not hold up the window: `work` runs on another thread, then
// `done` on the window's own thread, once `work` has ended; `done` is dropped
// when the window is gone by then. `work` may only touch what it owns and
// what is safe from any thread (the disc).
class BackgroundWork {
public:
    virtual ~BackgroundWork() = default;
    virtual void Run(std::function<void()> work, std::function<void()> done) = 0;
};

}  // namespace browsing
