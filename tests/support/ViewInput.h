// Real input (XTest) for the suites of the test centre: keys, clicks on controls, typed text, modal steps, windows found by type.
#pragma once

// Included after every other header: Xlib's macros (None, Status, ...) clash with their names,
// and Xlib calls its display type Display, the name of the data views' base class.
#include <functional>
#include <string>
#include <vector>

#include "gui/SApplication.h"
#include "gui/SDialog.h"
#include "gui/SWindow.h"
#include "platform/Gdi.h"
#define Display XlibDisplay
#include "support/XInput.h"
#undef Display
#include "support/DialogKeys.h"

namespace viewinput {

// A left click in the middle of the control, or at y when given (a combo box's field).
inline void click(SWindow& control, int y = -1)
{
    SSize size = control.getClientSize();
    xinput::click(control.handle, size.width / 2, y < 0 ? size.height / 2 : y);
}

// The same click, sent without waiting for it: a step that opens a nested modal loop with it
// returns at once, so that the next steps can answer that loop.
inline void clickLater(SWindow& control)
{
    SSize size = control.getClientSize();
    POINT point = xinput::onScreen(control.handle, size.width / 2, size.height / 2);
    XTestFakeMotionEvent(xinput::display(), -1, point.x, point.y, CurrentTime);
    XTestFakeButtonEvent(xinput::display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(xinput::display(), 1, False, CurrentTime);
    XFlush(xinput::display());
}

// Clicks into the field (at y when given), selects all its text and types text in its place.
inline void replaceText(SWindow& field, const std::string& text, int y = -1)
{
    click(field, y);
    xinput::press(XK_a, XK_Control_L);
    if (text.empty())
        xinput::press(XK_Delete);
    xinput::typeText(text);
    xinput::settle();
}

// The shown window of type T, or null: a dialog that a page makes on its stack.
template <typename T>
T* shownWindow()
{
    for (int i = 0; i < application.windows.getCount(); ++i) {
        auto* window = dynamic_cast<T*>(static_cast<SWindow*>(application.windows.getAt(i)));
        if (window && window->handle && IsWindowVisible(window->handle))
            return window;
    }
    return nullptr;
}

// A step that acts on the shown dialog of type Dialog once there is one.
template <typename Dialog>
std::function<bool()> inShown(std::function<void(Dialog&)> act)
{
    return [act] {
        Dialog* dialog = shownWindow<Dialog>();
        if (!dialog)
            return false;
        act(*dialog);
        return true;
    };
}

// Ends a dialog that a failed step left open, so that its modal loop cannot hold the test.
inline void endStrandedDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (SDialog* dialog = shownWindow<SDialog>())
        dialog->endDialog(2);
}

// Whether a dialog titled title is shown; found by its object, as a window manager may have
// put its X window into a frame of its own.
inline bool dialogShown(const std::string& title)
{
    for (int i = 0; i < application.windows.getCount(); ++i) {
        auto* dialog = dynamic_cast<SDialog*>(static_cast<SWindow*>(application.windows.getAt(i)));
        if (dialog && dialog->handle && IsWindowVisible(dialog->handle) && title == dialog->title.getBuffer())
            return true;
    }
    return false;
}

// Opens a modal dialog with open and, while the dialog runs, the steps; true when every step
// ran and the dialog titled title has ended within 20 seconds. Keys reach the window under the
// pointer: a step clicks into the dialog before it types.
inline bool runDialog(const std::function<void()>& open, const std::string& title,
                      const std::vector<std::function<bool()>>& steps)
{
    DialogKeys keys;
    keys.then([title] {
        if (!dialogShown(title))
            return false;
        // Keys go to the window under the pointer, with a window manager or without.
        xinput::focusFollowsPointer();
        return true;
    });
    for (const auto& step : steps)
        keys.then(step);
    UINT_PTR watchdog = SetTimer(nullptr, 0, 20000, endStrandedDialog);
    open();
    const bool ended = xinput::pumpUntil([&] { return keys.done() && !dialogShown(title); }, 20000);
    KillTimer(nullptr, watchdog);
    return ended;
}

}  // namespace viewinput
