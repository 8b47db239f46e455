// Buttons: reflected clicks, the default-button keys, and the subclassing shared by the button family.
#include "gui/SButtonCtrl.h"

// Turns mouse clicks and dialog keys into onClick for controls of the BUTTON class. A key makes
// wndProc call click, which sends the parent the same kind of WM_COMMAND as a real click, and the
// reflected notification ends in onReflectNotify. The saved procedure is static, so all buttons
// share one original procedure.
WNDPROC SButtonCtrl::savedProc = nullptr;

SButtonCtrl::SButtonCtrl()
{
    windowClassName = "BUTTON";
}

void SButtonCtrl::onCreateCtrl()
{
    subclass(&savedProc, subclassProc);
}

LRESULT SButtonCtrl::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool skip = message == WM_ERASEBKGND && (GetWindowLongPtr(window, GWL_STYLE) & 0xB);
    return forward(savedProc, window, message, wParam, lParam, skip);
}

LRESULT SButtonCtrl::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (message == KIVM_DEFAULT_KEY && window == handle && handle) {
        DWORD now = getStyle();
        bool usable = (now & WS_VISIBLE) && !(now & WS_DISABLED);
        if (usable && lParam == id)
            click();
        else if (usable && lParam == 0 && (now & 0xFFFF) == BS_DEFPUSHBUTTON)
            click();
    }
    return SControlPredefined::wndProc(window, message, wParam, lParam, handled, result);
}

int SButtonCtrl::onReflectNotify(int code, NMHDR*)
{
    // Code 0 is BN_CLICKED; click produces it by leaving the high word of wParam empty.
    if (code == 0)
        onClick();
    return 0;
}

void SButtonCtrl::onClick() {}

void SButtonCtrl::click()
{
    if (parent)
        parent->sendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
}
