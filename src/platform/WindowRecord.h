// The record behind a window handle.
#pragma once

#include <string>
#include <vector>

#include "platform/Window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;

struct HWND__ {
    WNDPROC proc = nullptr;
    std::string className;
    std::string title;  // UTF-8
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    std::vector<HWND> children;  // in creation order, the first on top
    RECT rect{};                 // top-level: screen coordinates; child: parent's client coordinates
    GtkWidget* top = nullptr;    // GtkWindow of a top-level window, else the client
    GtkWidget* client = nullptr; // GtkLayout: drawing surface and container of the children
    cairo_t* paintContext = nullptr;  // set while the window handles a draw signal
    bool erasePending = false;        // the draw signal's area still waits for WM_ERASEBKGND
    bool destroying = false;
    DWORD trackFlags = 0;
    unsigned hoverSource = 0;
};

namespace platform {

// A bare handle with the given window procedure and no widget; it stays valid until
// destroyWindowRecord. CreateWindowEx makes its windows through it.
HWND createWindowRecord(WNDPROC proc);
void destroyWindowRecord(HWND window);

}  // namespace platform
