// The record behind a window handle: what the message core needs to deliver messages to a window.
#pragma once

#include "platform/MessageQueue.h"

struct HWND__ {
    WNDPROC proc = nullptr;
};

namespace platform {

// A handle with the given window procedure; it stays valid until destroyWindowRecord.
HWND createWindowRecord(WNDPROC proc);
void destroyWindowRecord(HWND window);

}  // namespace platform
