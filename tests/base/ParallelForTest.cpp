// Work spread over a few threads: every index once, whatever the count, and
// the caller waits for all of it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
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

}  // namespace
