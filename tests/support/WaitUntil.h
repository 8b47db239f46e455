// Shared by the suites: waits, with a deadline, until a condition holds while the main context runs.
#pragma once

#include <chrono>
#include <functional>

#include "platform/MainContext.h"

namespace testsupport {

// Iterates the main context until done() holds; false when the deadline passed first.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        platform::waitForEvents(20);
    }
    return true;
}

}  // namespace testsupport
