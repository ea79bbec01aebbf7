// Work spread over a few threads: every index once, whatever the count, and
// the caller waits for all of it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/ParallelFor.h"

namespace {

TEST(ParallelForTest, DoesEveryIndexOnceAndWaitsForAll)
{
    for (std::size_t count : {0u, 1u, 63u, 128u, 129u, 1000u, 100000u}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> done(count);
        base::ParallelFor(count, [&](std::size_t i) { done[i].fetch_add(1); });
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(done[i].load(), 1) << i;
    }
}

TEST(ParallelForTest, SmallCountsStayOnTheCallingThread)
{
    std::set<std::thread::id> threads;
    std::mutex lock;
    const auto record = [&](std::size_t) {
        std::lock_guard<std::mutex> held(lock);
        threads.insert(std::this_thread::get_id());
    };
    base::ParallelFor(100, record);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    // Many slow items are shared out (on a machine of one processor, not).
    threads.clear();
    base::ParallelFor(2000, [&](std::size_t i) {
        record(i);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(threads.size(), 1u);
    }
    EXPECT_TRUE(threads.count(std::this_thread::get_id()));
}

// Work that throws, on a helper thread or the caller's own, reaches the
// caller once every helper is joined, and what was not taken yet is left.
TEST(ParallelForTest, WorkThatThrowsReachesTheCallerAndEndsTheLoop)
{
    const std::thread::id caller = std::this_thread::get_id();
    struct Case {
        const char* where;
        std::function<bool(std::size_t)> throwsAt;
        bool needsHelpers;  // a machine of one processor has none
    };
    const Case cases[] = {
        {"on a helper thread", [&](std::size_t) { return std::this_thread::get_id() != caller; }, true},
        {"on the calling thread", [&](std::size_t) { return std::this_thread::get_id() == caller; }, false},
        {"at the first index", [](std::size_t i) { return i == 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.needsHelpers && std::thread::hardware_concurrency() <= 1)
            continue;
        constexpr std::size_t kCount = 100000;
        std::atomic<std::size_t> done{0};
        std::string caught;
        try {
            base::ParallelFor(kCount, [&](std::size_t i) {
                std::this_thread::sleep_for(std::chrono::microseconds(20));
                if (c.throwsAt(i))
                    throw std::runtime_error("item " + std::to_string(i));
                done.fetch_add(1);
            });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        EXPECT_EQ(caught.rfind("item ", 0), 0u) << caught;
        EXPECT_LT(done.load(), kCount / 2) << "the loop went on after the failure";
    }
}

}  // namespace
