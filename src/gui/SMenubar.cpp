// The menu bar: menus behind drop-down buttons, opened after the click and switched by hot tracking.
#include "gui/SMenubar.h"

#include "gui/SApplication.h"

// Runs a menu bar as a tool bar whose drop-down buttons open popup menus. A click posts
// openMessage with the button's id; wndProc receives it and trackMenu shows the menu, then sends
// the choice to the parent as WM_COMMAND. While a menu is open, a message hook passes mouse moves
// over the bar back to it, so hot tracking goes on; a newly hot button ends the open menu and
// posts a request for its own.
SMenubar* SMenubar::trackingBar = nullptr;

SMenubar::SMenubar()
{
    style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_LIST | TBSTYLE_FLAT | CCS_NODIVIDER |
            CCS_NORESIZE;
    exStyle = TBSTYLE_EX_MIXEDBUTTONS;
}

SMenubar::~SMenubar()
{
    if (trackingBar == this)
        trackingBar = nullptr;
    // addMenu created these menus, so the pointers it returned end here.
    for (int i = 0; i < menus.getCount(); ++i)
        delete menus.getValueAt(i);
    menus.removeAll();
}

SPopupMenu* SMenubar::addMenu(const SString& title)
{
    auto* menu = new SPopupMenu;
    menu->sendCommand = 0;
    int buttonId = addButton(title, "", 0, BTNS_SHOWTEXT | BTNS_AUTOSIZE | BTNS_DROPDOWN, 0);
    menus.setAt(buttonId, menu);
    return menu;
}

LRESULT SMenubar::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (message == openMessage && window == handle && handle) {
        // The closing menu's loop may still be unwinding: the request waits for it.
        if (hook)
            PostMessage(handle, openMessage, wParam, 0);
        else
            trackMenu(static_cast<int>(wParam));
    }
    return SControl::wndProc(window, message, wParam, lParam, handled, result);
}

void SMenubar::onDropDown(int buttonId)
{
    // Posted rather than called, so that the notification returns before the menu's own message
    // loop starts.
    PostMessage(handle, openMessage, static_cast<WPARAM>(buttonId), 0);
}

void SMenubar::trackMenu(int buttonId)
{
    trackingBar = this;
    SPopupMenu* menu = nullptr;
    menus.lookup(buttonId, menu);
    if (!menu)
        return;
    setButtonState(buttonId, TBSTATE_PRESSED | TBSTATE_ENABLED);
    SRect buttonRect = getButtonRect(buttonId);
    // A set hook also marks the menu as open for wndProc and onReflectNotify, so it is cleared
    // only after tracking ends.
    hook = SetWindowsHookEx(WH_MSGFILTER, hookProc, nullptr, 0);
    barRect = getWindowRect(1);
    barWindow = handle;
    activeButton = buttonId;
    SPoint position = clientToScreen(SPoint(buttonRect.x, buttonRect.y + buttonRect.height + 3));
    int chosen = menu->track(parent ? parent->handle : nullptr, position);
    UnhookWindowsHookEx(hook);
    trackingBar = nullptr;
    barWindow = nullptr;
    hook = nullptr;
    activeButton = 0;
    setButtonState(buttonId, TBSTATE_ENABLED);
    // Sent last, once the tracking state is reset, so that a handler finds the bar ready for
    // another menu.
    if (chosen && parent)
        parent->sendMessage(WM_COMMAND, static_cast<WPARAM>(chosen), 0);
}

LRESULT SMenubar::hookProc(int code, WPARAM wParam, LPARAM lParam)
{
    // A hook procedure gets no object, hence the static pointer.
    SMenubar* bar = trackingBar;
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && message && message->message == WM_MOUSEMOVE && bar) {
        int x = GET_X_LPARAM(message->lParam), y = GET_Y_LPARAM(message->lParam);
        // With the bar at 100, 50 a pointer at 130, 60 is passed on as 30, 10, relative to the
        // bar.
        if (bar->barRect.contains(SPoint(x, y)))
            SendMessage(bar->barWindow, WM_MOUSEMOVE, message->wParam,
                        MAKELPARAM(static_cast<unsigned>(x - bar->barRect.x), static_cast<unsigned>(y - bar->barRect.y)));
    }
    return CallNextHookEx(bar ? bar->hook : nullptr, code, wParam, lParam);
}

int SMenubar::onReflectNotify(int code, NMHDR* header)
{
    SToolbar::onReflectNotify(code, header);
    auto kind = static_cast<UINT>(code);
    if (kind == TBN_HOTITEMCHANGE) {
        int next = reinterpret_cast<NMTBHOTITEM*>(header)->idNew;

        // Id 0 means that no button is hot, and the active button's menu is already open; neither
        // may close it.
        if (trackingBar && trackingBar->hook && next != 0 && next != trackingBar->activeButton) {
            EndMenu();
            PostMessage(handle, openMessage, static_cast<WPARAM>(next), 0);
        }
        return 0;
    }
    if (kind == NM_CUSTOMDRAW) {
        DWORD stage = reinterpret_cast<NMCUSTOMDRAW*>(header)->dwDrawStage;
        // Without this answer the control sends no draw notifications for the single buttons.
        if (stage == CDDS_PREPAINT)
            return static_cast<int>(CDRF_NOTIFYITEMDRAW);
        if (stage == CDDS_ITEMPREPAINT || stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
            return static_cast<int>(CDRF_NEWFONT);
    }
    return 0;
}
