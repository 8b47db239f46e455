// Shared by the suites: a program's main loop with an accelerator step, run until a condition holds.
#pragma once

#include <chrono>
#include <functional>

#include "platform/MainContext.h"
#include "platform/MessageQueue.h"

namespace testsupport {

// Each message goes to the accelerator step first and is dispatched unless the step took it;
// false when the deadline passed before done() held.
inline bool runMainLoopUntil(const std::function<bool()>& done, const std::function<bool(const MSG&)>& accelerator,
                             int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            platform::waitForEvents(20);
            continue;
        }
        if (!accelerator(msg))
            DispatchMessage(&msg);
    }
    return true;
}

}  // namespace testsupport
