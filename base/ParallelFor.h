#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace base {

// Runs work(i) for every i below count on a few threads (the calling one
// among them), each i once, and returns when all are done. For work that
// shares nothing but what it only reads: each installer looked for or read,
// each icon encoded, on its own. Small counts stay on the calling thread:
// a thread is worth `perThread` items (64 small ones; 1 where each is a
// whole disc).
template <typename Work>
void ParallelFor(std::size_t count, Work work, std::size_t perThread = 64)
{
    constexpr std::size_t kMaxThreads = 8;
    std::size_t threads = std::min(count / std::max<std::size_t>(perThread, 1), kMaxThreads);
    if (threads > 1) {
        // Asked once: the C library reads it from a file each time.
        static const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
        threads = std::min(threads, processors);
    }
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            work(i);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(run);
    run();
    for (std::thread& helper : helpers)
        helper.join();
}

}  // namespace base
