#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace base {

// Runs work(i) for every i below count on a few threads (the calling one
// among them), each i once, and returns when all are done. For work that
// shares nothing but what it only reads: each installer looked for or read,
// each icon encoded, on its own. Small counts stay on the calling thread:
// a thread is worth `perThread` items (64 small ones; 1 where each is a
// whole disc).
//
// Work that throws ends the loop: the items no thread has taken yet are
// left, the helpers are joined, and the first exception thrown (on whichever
// thread) is rethrown to the caller. A helper thread the system will not
// give leaves its share to the others.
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
    std::mutex failing;
    std::exception_ptr failure;
    const auto run = [&]() noexcept {
        try {
            for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                work(i);
        } catch (...) {
            // What is left is not started; the first failure is the one told.
            next.store(count, std::memory_order_relaxed);
            const std::lock_guard<std::mutex> held(failing);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;
        }
    }
    run();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace base
