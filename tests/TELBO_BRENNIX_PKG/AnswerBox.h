// Test helper: answers a message box as a user does, with a key on the box once it shows, after a screenshot of it.
#pragma once

// Xlib's macros clash with gtest's names: include this after gtest.
#include <string>

#include "platform/Gdi.h"
#include "support/XInput.h"
#include "support/Screenshot.h"
#include "timer/STimerEvent.h"

// The viewable window titled title anywhere in the tree (a window manager puts it into a frame); 0 when none.
inline Window findTitled(Window parent, const std::string& title)
{
    Display* display = xinput::display();
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name && XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = findTitled(children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

// Started as a timer (startTimer) before the box is asked for. A box that never shows up fails
// the test (answered stays false); the key then ends whatever box is open.
class AnswerBox : public STimerEvent {
public:
    AnswerBox(const char* title, KeySym key, const char* screenshot) : title(title), key(key), screenshot(screenshot)
    {
    }
    void onTimer(int, int, int, int) override
    {
        if (done)
            return;
        Display* display = xinput::display();
        Window box = findTitled(DefaultRootWindow(display), title);
        if (!box && ++ticks < 200)
            return;
        done = true;
        if (box) {
            answered = true;
            XSetInputFocus(display, box, RevertToParent, CurrentTime);
            XSync(display, False);
            XWindowAttributes shape;
            XGetWindowAttributes(display, box, &shape);
            testsupport::screenshot(display, box, 0, 0, unsigned(shape.width), unsigned(shape.height), screenshot);
        }
        xinput::press(key);
    }
    const char* title;
    KeySym key;
    const char* screenshot;
    bool done = false, answered = false;
    int ticks = 0;
};
