// What the window files share: the record behind a window handle and their internal functions.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/GtkHolders.h"
#include "platform/Window.h"
#include "platform/WindowRecord.h"

struct ScrollBarState {
    GtkWidget* bar = nullptr;  // the GtkScrollbar, owned by the window's outer widget
    int min = 0, max = 100, page = 0, pos = 0;
    int trackPos = 0;          // while the thumb is dragged
    bool shown = false;
    bool enabled = true;
    bool dragging = false;
    bool resizing = false;  // its coming or going is resizing the client
};

namespace platform {
// What a control class keeps per window beside the record; freed with the record.
struct ControlData {
    virtual ~ControlData() = default;
};
}  // namespace platform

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
    std::vector<HWND> children;  // in stacking order, the first on top
    RECT rect{};                 // top-level: screen coordinates; child: parent's client coordinates
    // A top-level window's GtkWindow, else the child's outer widget: an event box that carries the
    // client and the window scroll bars.
    GtkWidget* top = nullptr;
    GtkWidget* client = nullptr;  // GtkLayout: drawing surface and container of the children
    GtkWidget* hosted = nullptr;  // a GTK widget living in the client (controls, the web view)
    platform::ObjectPtr<GtkIMContext> inputMethod;  // framework windows type through it
    std::u32string committed;     // what the input method typed during the key being filtered
    bool filtering = false;
    ScrollBarState scrollBars[3];  // SB_HORZ, SB_VERT, and SB_CTL of a scroll-bar control
    std::unique_ptr<platform::ControlData> control;
    std::string hostedStyle;  // the colours of the WM_CTLCOLOR* answer applied to the hosted widget
    platform::ObjectPtr<GtkCssProvider> hostedCss;
    // A top-level window moved while the window manager frames it: where its frame must go, and
    // whether the one correction for a manager that places the frame elsewhere was made.
    POINT placeTarget{0, 0};
    int placeCorrections = -1;  // -1: no move pending
    // A top-level window's client area from the corner of its frame, as the last configure event
    // told: screen positions follow the record, so two of them read in one handler agree while the
    // window manager moves the window.
    POINT clientOffset{0, 0};
    guint placeCheck = 0;             // the timer that reads the place again once the window manager is done
    cairo_t* paintContext = nullptr;  // set while the window handles a draw signal
    bool erasePending = false;        // the draw signal's area still waits for WM_ERASEBKGND
    bool onScreen = false;            // a top-level window the X server has mapped
    bool keyboardOnMap = false;       // a top-level window that takes the keyboard once mapped
    bool destroying = false;
    DWORD trackFlags = 0;
    unsigned hoverSource = 0;
};

namespace platform {

// The windows whose areas workers invalidated and the user-interface thread has not yet taken
// over; any thread.
size_t pendingInvalidations();

// Shared by the window files; user-interface thread only.
bool isChildWindow(HWND window);
void connectInputSignals(HWND window);
void disconnectInputSignals(HWND window);
// Hosts a GTK widget in the window's client: it takes the focus and its keys go through the queue.
void hostWidget(HWND window, GtkWidget* widget);
void connectHostedInput(HWND window, GtkWidget* widget);
// Pointer moves and leaving over a hosted widget that has input windows of its own (buttons).
void connectHostedPointer(HWND window, GtkWidget* widget);
// Owner-drawn buttons and the parent's WM_CTLCOLOR* answers.
void connectHostedDrawing(HWND window, GtkWidget* widget);
// Forgets the window as the target of input (pointer, last click, cursor).
void forgetInputWindow(HWND window);
// The client size: the window's size less its visible scroll bars.
SIZE clientSizeOf(HWND window);
void createScrollBars(HWND window);
// The GtkScrollbar of a scroll-bar control, its SB_CTL bar; the caller hosts it.
GtkWidget* createControlBar(HWND window, bool vertical);
// WM_WINDOWPOSCHANGED after the window's place or size changed from old; nothing when neither did.
void sendPositionChanged(HWND window, const RECT& old);
// After the client size changed: refits the hosted widget and sends WM_SIZE.
void clientResized(HWND window);
// The default procedure's input messages: context menu, help, re-delivery to a hosted widget.
bool defaultInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Draws the caret over what the window painted, when it is the caret's window.
void drawCaret(HWND window, cairo_t* cairo);
void forgetCaret(HWND window);
// Moves the input method's cursor to the caret.
void placeInputMethod(HWND window, const RECT& caret);
HWND focusedWindow();
// The window whose widgets hold widget; null for widgets of no window (GTK's own dialogs).
HWND windowOfWidget(GtkWidget* widget);
// Keys and pointer input do not reach a disabled window or anything inside it.
void blockInputOfDisabledWindows();
// The GTK window of the owner's top level, for dialogs over it; null without one.
GtkWindow* ownerWindow(HWND owner);

}  // namespace platform
