#pragma once

#include <string>

namespace test_support {

// The message of the `Error` that `action` raises; "" when it raises none.
// Any other exception is left to fail the test.
template <class Error, class Action>
std::string ErrorOf(Action&& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace test_support
