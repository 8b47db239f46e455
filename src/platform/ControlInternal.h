// What the control class files share: notifications to the parent and the class procedures.
#pragma once

#include <string>

#include "platform/Controls.h"
#include "platform/DeviceContext.h"
#include "platform/WindowInternal.h"

struct COLORSCHEME;

namespace platform {

// The font a WM_SETFONT gave, as a style of the hosted widget; control data with fonts derive from it.
struct FontStyle : ControlData {
    ObjectPtr<GtkCssProvider> css;
    HFONT font = nullptr;
};
// Answers WM_SETFONT and WM_GETFONT.
LRESULT fontMessage(HWND window, UINT message, WPARAM wParam);
// A style rule that gives a widget the font.
std::string fontCss(const LOGFONT& font);

// Marks a control's widget for the compact control style.
void styleControl(GtkWidget* widget);

// WM_COMMAND to the parent with the control's id, the code and its handle.
void sendCommand(HWND control, int code);
// WM_NOTIFY to the parent with a header of the control; header is filled in.
LRESULT sendNotify(HWND control, NMHDR* header, UINT code);
// Runs body with the control's own signals treated as the program's doing, not the user's.
template <typename Body>
void quietly(bool& flag, Body body)
{
    bool was = flag;
    flag = true;
    body();
    flag = was;
}

// Makes the control data of type T on first use.
template <typename T>
T& controlData(HWND window)
{
    if (!window->control)
        window->control = std::make_unique<T>();
    return static_cast<T&>(*window->control);
}

LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT comboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT scrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT statusBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT toolTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A bar's colour scheme's edge colours, standing in the system's own for CLR_DEFAULT.
COLORREF lightOf(const COLORSCHEME& scheme);
COLORREF darkOf(const COLORSCHEME& scheme);

LRESULT toolbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT rebarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
