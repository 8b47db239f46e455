// What an input message carries besides its parameters: the keyboard as it was when the message was
// made, the character a key typed, and a hosted widget's key event to hand back when dispatched.
#pragma once

#include <gdk/gdk.h>

#include <bitset>
#include <memory>

#include "platform/GtkHolders.h"
#include "platform/MessageQueue.h"

namespace platform {

using EventPtr = std::unique_ptr<GdkEvent, HandleFree<GdkEvent, gdk_event_free>>;

struct InputState {
    std::bitset<256> keys;  // virtual keys down
    int virtualKey = 0;     // the key of a key message
    unsigned character = 0; // what that key typed, 0 for nothing
    EventPtr event;         // a hosted widget's key event, re-delivered when dispatched
};

// The keyboard now, as the window layer's key events left it.
std::bitset<256> keysNow();
// Posts an input message; when it is retrieved, its state becomes the current one (for
// GetKeyState and characterOfKey) until the next message is retrieved.
BOOL postInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<InputState> state);
// The state of the message retrieved last on the user-interface thread; null when that was no
// input message (GetKeyState then tells the keyboard as it is now).
const InputState* currentInput();

}  // namespace platform
