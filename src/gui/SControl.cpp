// The control base: an id from the application's counter, reflected notifications and colours.
#include "gui/SControl.h"

#include "gui/SApplication.h"

// Gives a control its id and answers what the parent hands back: colour requests go to onCtlColor,
// notifications to onReflectNotify. Whatever the outcome, the message then goes on to
// SWindow::wndProc with the result so far.
SControl::SControl()
{
    id = application.getNextId();
    controlId = id;
    style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    controlFlag = 1;
}

LRESULT SControl::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (window == handle && handle) {
        if (message == KIVM_CTLCOLOR) {
            result = reinterpret_cast<LRESULT>(onCtlColor(reinterpret_cast<HDC>(wParam)));
        } else if (message == KIVM_NOTIFY) {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            result = onReflectNotify(static_cast<int>(header->code), header);
            // A zero answer leaves handled as it came in.
            if (result)
                handled = 1;
        }
    }
    return SWindow::wndProc(window, message, wParam, lParam, handled, result);
}

int SControl::onReflectNotify(int, NMHDR*)
{
    return 0;
}

HBRUSH SControl::onCtlColor(HDC dc)
{
    // The DC is borrowed for these calls. Left in the device, it would look like an open painting
    // cycle to the next beginPaint.
    device.hdc = dc;
    device.selectBrush();
    device.selectFont();
    device.hdc = nullptr;
    return device.getBackgroundBrush();
}
