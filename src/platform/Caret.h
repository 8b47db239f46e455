// The caret: one per user-interface thread, drawn inverted over its window's client and blinking.
#pragma once

#include "platform/Window.h"

// The caret starts hidden; each HideCaret needs one ShowCaret. A blink repaints only the caret's
// rectangle, and the input method's cursor follows the caret.
BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
UINT GetCaretBlinkTime();
