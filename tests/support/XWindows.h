// Top-level windows of another program on the X display: found by title, closed as a window manager does.
#pragma once

#include <X11/Xlib.h>

#include <cstring>

namespace xwindows {

// The first window at or below from whose name begins with title; 0 when there is none.
inline Window findWindow(Display* display, Window from, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, from, &name) && name) {
        bool match = std::strncmp(name, title, std::strlen(title)) == 0;
        XFree(name);
        if (match)
            return from;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, from, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = findWindow(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

// Asks the window to close through WM_DELETE_WINDOW, as the window manager's close does.
inline void closeWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace xwindows
