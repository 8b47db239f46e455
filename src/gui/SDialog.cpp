// A frame window run modally over its parent.
#include "gui/SDialog.h"

#include "gui/PrivateMessages.h"

// Turns the OK and Cancel commands and the Enter, Escape and Tab keys into an exit code or a focus
// change. wndProc compares the whole wParam with the button ids 1 and 2, so a notification with a
// non-zero code in its high word does not match, and a hook that returns 0 keeps the dialog open.
// endDialog stores the code before it ends the modal state or closes the window.
LRESULT SDialog::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (message == WM_COMMAND && (window == handle || window == nullptr)) {
        if (wParam == 1) {
            if (onOk())
                endDialog(1);
        } else if (wParam == 2) {
            if (onCancel())
                endDialog(2);
        }
    }
    return SFrameWindow::wndProc(window, message, wParam, lParam, handled, result);
}

void SDialog::endDialog(int code)
{
    exitCode = code;
    // A modal dialog only has its running bit cleared here; close() is called just for one that is
    // not modal.
    if (modalState & MODAL_MODAL)
        modalState &= ~MODAL_RUNNING;
    else
        close();
}

void SDialog::createOkButton(const SString& text, int x, int y, int width, int height)
{
    okButton.setDefault();
    okButton.setId(1);
    okButton.createCtrl(this, text, x, y, width, height, 1);
}

void SDialog::createCancelButton(const SString& text, int x, int y, int width, int height)
{
    cancelButton.setId(2);
    cancelButton.createCtrl(this, text, x, y, width, height, 1);
}

void SDialog::setDefaultButton(int id)
{
    sendToChildren(KIVM_SET_DEFAULT_BUTTON, 0, id);
}

void SDialog::sendDefaultKey(int which)
{
    sendToChildren(KIVM_DEFAULT_KEY, 0, which);
}

int SDialog::onKeyDown(int character, int, int, int)
{
    switch (character) {
    case 13: sendDefaultKey(0); return 1;
    case 27: sendDefaultKey(2); return 1;
    case 9:
        if (GetKeyState(VK_SHIFT) < 0)
            focusPrevious();
        else
            focusNext();
        return 1;
    default: return 0;
    }
}

void SDialog::focusWalk(bool forward)
{
    if (!handle)
        return;
    HWND focused = GetFocus();
    HWND first = GetWindow(handle, GW_CHILD);
    HWND restart = forward ? first : (first ? GetWindow(first, GW_HWNDLAST) : nullptr);
    UINT step = forward ? GW_HWNDNEXT : GW_HWNDPREV;
    // The walk starts behind the focused control. With tab stops A, B, C and the focus on C, a
    // forward start is null, so round 0 finds nothing and round 1 begins again at A. Without a tab
    // stop the focus stays where it is.
    HWND start = focused && focused != handle ? GetWindow(focused, step) : restart;
    for (int round = 0; round < 2; ++round) {
        for (HWND w = start; w; w = GetWindow(w, step)) {
            if (GetWindowLongPtr(w, GWL_STYLE) & WS_TABSTOP) {
                SetFocus(w);
                return;
            }
        }
        start = restart;
    }
}

void SDialog::focusNext()
{
    focusWalk(true);
}

void SDialog::focusPrevious()
{
    focusWalk(false);
}
