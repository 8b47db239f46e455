// Waiting on the user-interface thread without spinning.
#pragma once

#include <functional>

namespace platform {

// Dispatches what is pending on the default GLib main context, blocking at most timeoutMs
// (0: one look at what is ready now) until at least one source has been dispatched or a wake-up came.
// It retrieves no window messages: waits that keep the windows alive use pumpMessagesUntil.
void waitForEvents(int timeoutMs);

// Wakes a wait blocked on the user-interface thread; callable from any thread.
void wakeUiThread();

// Retrieves and dispatches window messages (timers included) until done() holds, blocking in
// between. A worker that makes done() true should call wakeUiThread. timeoutMs -1: no limit.
// Returns 1 when done, 0 when the time ran out, -1 when WM_QUIT arrived: it is posted again so
// that the main loop still ends, and the wait dispatches nothing more but runs out its time or
// its condition (with no time limit it returns at once).
int pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace platform
