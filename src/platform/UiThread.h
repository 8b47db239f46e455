// The user-interface thread: the only thread that touches GTK.
#pragma once

#include <functional>

namespace platform {

// Makes the calling thread the user-interface thread and opens the display; returns false without one.
bool initUiThread();

// True on the user-interface thread, and on every thread before initUiThread was called.
bool isUiThread();

// True when initUiThread found a display.
bool hasDisplay();

// Runs the function on the user-interface thread and returns when it has run; from the
// user-interface thread itself it runs at once.
void callOnUiThread(const std::function<void()>& function);

}  // namespace platform
