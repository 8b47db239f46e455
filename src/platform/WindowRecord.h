// Bare window handles: a window procedure to send and post messages to, without a widget.
#pragma once

#include "platform/MessageQueue.h"

namespace platform {

// A bare handle with the given window procedure and no widget; it stays valid until
// destroyWindowRecord. CreateWindowEx makes its windows through it.
HWND createWindowRecord(WNDPROC proc);
void destroyWindowRecord(HWND window);

}  // namespace platform
