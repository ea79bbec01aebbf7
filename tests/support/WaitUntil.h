#pragma once

#include <chrono>
#include <functional>

#include <QTest>

namespace test_support {

// Processes events until `condition` holds; false if it still does not after
// `timeout`. The timeout only bounds a wait for events that should arrive.
[[nodiscard]] inline bool WaitUntil(const std::function<bool()>& condition,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

}  // namespace test_support
