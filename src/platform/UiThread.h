// The user-interface thread: the only thread that touches GTK.
#pragma once

namespace platform {

// Makes the calling thread the user-interface thread and opens the display; returns false without one.
bool initUiThread();

// True on the user-interface thread, and on every thread before initUiThread was called.
bool isUiThread();

// True when initUiThread found a display.
bool hasDisplay();

}  // namespace platform
