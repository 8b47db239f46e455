// What a top-level window's frame takes from its window procedure and class: the size limits
// of WM_GETMINMAXINFO and the icons of the class and of WM_SETICON.
#pragma once

#include "platform/Window.h"

constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// Sizes are those of the top-level window as placed by CreateWindowEx and MoveWindow.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// Monitors: a handle of one screen of the display.
struct HMONITOR__;
typedef HMONITOR__* HMONITOR;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
// The monitor the rectangle (screen coordinates) overlaps most; without overlap as flags says.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);

namespace platform {

// For a new top-level window: the class's icons now; when it is first shown, its size limits.
void prepareTopLevel(HWND window, const WNDCLASSEX& windowClass);
// Asks the window procedure for its size limits (WM_GETMINMAXINFO) and hands them to the window
// manager as geometry hints.
void askForLimits(HWND window);
// Brings a size into the limits last asked for.
void limitSize(HWND window, int* width, int* height);
// WM_SETICON and WM_GETICON of the default window procedure: the icon of the kind before.
HICON setWindowIcon(HWND window, WPARAM kind, HICON icon);
HICON windowIcon(HWND window, WPARAM kind);

}  // namespace platform
