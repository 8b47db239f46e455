// Waiting on the user-interface thread's GLib main context without spinning.
#pragma once

namespace platform {

// Dispatches what is pending on the default main context, blocking at most timeoutMs
// (0: only what is ready now) until at least one source has been dispatched.
void waitForEvents(int timeoutMs);

// Wakes a waitForEvents blocked on the user-interface thread; callable from any thread.
void wakeUiThread();

}  // namespace platform
