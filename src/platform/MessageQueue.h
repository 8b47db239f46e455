// The message queue of the user-interface thread: posting, sending, retrieving and dispatching
// messages, timers and WM_QUIT, with the Windows semantics the window framework relies on.
#pragma once

#include <cstdint>

#include "platform/Messages.h"

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, uintptr_t, DWORD);
typedef uintptr_t UINT_PTR;
typedef short SHORT;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

// Any thread: queues the message for the user-interface thread. FALSE for a handle that is no window.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT with the exit code, retrieved once no other posted message waits.
void PostQuitMessage(int exitCode);
// Calls the window procedure; from another thread it waits until the user-interface thread has done so.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Blocks until a message arrives; FALSE when it is WM_QUIT. The filters are not supported (pass 0).
BOOL GetMessage(MSG* msg, HWND filter, UINT first, UINT last);
// Looks without blocking; PM_REMOVE takes the message out of the queue.
BOOL PeekMessage(MSG* msg, HWND filter, UINT first, UINT last, UINT removeFlag);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// Timers deliver WM_TIMER only through GetMessage/PeekMessage, when no posted message waits.
// A thread timer (no window) gets a new id and calls proc from DispatchMessage.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

BOOL IsWindow(HWND window);
DWORD GetTickCount();
uint64_t GetTickCount64();
// On the user-interface thread: the key as it was when the input message being handled was made.
SHORT GetKeyState(int virtualKey);
BOOL MessageBeep(UINT type);

namespace platform {

// Records a key as down or up for GetKeyState (fed by the window layer's key events).
void setKeyState(int virtualKey, bool down);

}  // namespace platform
