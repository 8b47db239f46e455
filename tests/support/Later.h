// Shared by the suites: an action run once from the message loop after a time (also inside a
// local pump such as a tool's wait).
#pragma once

#include <functional>
#include <utility>

#include "timer/STimerEvent.h"

namespace testsupport {

class Later : public STimerEvent {
public:
    Later(int ms, std::function<void()> work) : action(std::move(work)) { startTimer(ms, 0, 0, 1); }
    void onTimer(int timerId, int, int, int) override
    {
        stopTimer(timerId);
        action();
    }

private:
    std::function<void()> action;
};

}  // namespace testsupport
