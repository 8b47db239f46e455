// The tooltip object: its window of the tooltip class, its one tool and its text.
#include "gui/SToolTip.h"

#include "gui/SApplication.h"

// Drives one tooltip window with a single tool that covers a rectangle of the owner. The
// constructor prepares toolInfo, create completes it and registers the tool, and later calls pass
// the same structure again, because its hwnd and uId identify the tool. The text stays in this
// object and is handed out by onNotify whenever the control asks the owner for it.
SToolTip::SToolTip()
{
    toolInfo.cbSize = 44;
    toolInfo.uFlags = TTF_SUBCLASS;
    toolInfo.lpszText = LPSTR_TEXTCALLBACK;
}

// Before create has succeeded each message is dropped and yields 0.
LRESULT SToolTip::send(UINT message, WPARAM wParam, LPARAM lParam)
{
    return window ? SendMessage(window, message, wParam, lParam) : 0;
}

int SToolTip::create(HWND newOwner, int balloon)
{
    owner = newOwner;
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    DWORD style = WS_POPUP | TTS_NOPREFIX | (balloon ? TTS_BALLOON : 0);
    window = CreateWindowEx(WS_EX_TOPMOST, "tooltips_class32", nullptr, style, 0, 0, 0, 0, owner, nullptr,
                            application.instance, nullptr);
    if (!window)
        return 0;
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    // The tool covers the client area as it is now; after a resize setToolRect has to be called.
    GetClientRect(owner, &toolInfo.rect);
    toolInfo.hwnd = owner;
    toolInfo.hinst = application.instance;
    return static_cast<int>(send(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&toolInfo)));
}

void SToolTip::setText(const SString& newText, const SString& title, int icon)
{
    text = newText;
    if (!window)
        return;
    // The tool keeps asking for its text, so that the stored text and the window's own answer it.
    send(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&toolInfo));
    // An empty title with icon 0 leaves an earlier title standing.
    if (!title.isEmpty() || icon != 0)
        send(TTM_SETTITLE, static_cast<WPARAM>(icon), reinterpret_cast<LPARAM>(static_cast<const char*>(title)));
}

LRESULT SToolTip::onNotify(HWND handle, UINT message, WPARAM, LPARAM lParam, int, LRESULT result)
{
    if (handle != owner || message != WM_NOTIFY)
        return result;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == TTN_GETDISPINFO)
        reinterpret_cast<NMTTDISPINFO*>(lParam)->lpszText = text.getBuffer();
    return result;
}

int SToolTip::setToolRect(const SRect& rect)
{
    // RECT wants edges, not sizes: x 10 and width 100 give a right edge of 110.
    toolInfo.rect = RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    return static_cast<int>(send(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&toolInfo)));
}

int SToolTip::activate(int on)
{
    return static_cast<int>(send(TTM_ACTIVATE, on, 0));
}

int SToolTip::pop()
{
    return static_cast<int>(send(TTM_POP, 0, 0));
}

int SToolTip::setAutoPopTime(int ms)
{
    // The time travels in the low 16 bits, so 70000 would arrive as 4464.
    return static_cast<int>(send(TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(static_cast<unsigned>(ms), 0)));
}

int SToolTip::setMaxWidth(int width)
{
    // -1 lifts the width limit; with a positive width long texts wrap onto several lines.
    return static_cast<int>(send(TTM_SETMAXTIPWIDTH, 0, width <= 0 ? -1 : width));
}

int SToolTip::trackPosition(const SPoint& point)
{
    // The offset of 15 on both axes keeps the tip clear of the given point: (100, 200) becomes
    // (115, 215).
    return static_cast<int>(send(TTM_TRACKPOSITION, 0,
                                 MAKELPARAM(static_cast<unsigned>(point.x + 15), static_cast<unsigned>(point.y + 15))));
}

int SToolTip::trackActivate(int on)
{
    return static_cast<int>(send(TTM_TRACKACTIVATE, on, reinterpret_cast<LPARAM>(&toolInfo)));
}

int SToolTip::removeTool()
{
    return static_cast<int>(send(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&toolInfo)));
}
