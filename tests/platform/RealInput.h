// Real input for window tests: XTest keys and pointer, German key events as GDK delivers them,
// and waits for the X server and GTK to have handled what was sent.
#pragma once

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <spawn.h>
#include <sys/wait.h>

#include <functional>
#include <initializer_list>

#include "platform/WindowInternal.h"
#include "support/WaitUntil.h"

extern char** environ;

namespace realinput {

inline Display* display()
{
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

// Lets GTK read and handle every X event the server has made so far, without retrieving messages.
inline void settle()
{
    XSync(display(), False);
    for (int i = 0; i < 200 && (gdk_events_pending() || g_main_context_pending(nullptr)); ++i)
        g_main_context_iteration(nullptr, FALSE);
}

// Iterates the GLib context (no window messages) until done() holds or the time runs out; the X
// server has handled what was sent before each look.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    return testsupport::waitUntil(
        [&] {
            XSync(display(), False);
            return done();
        },
        timeoutMs);
}

inline void key(KeySym sym, bool press)
{
    XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), sym), press, CurrentTime);
}

// Presses the modifiers, taps the key and lets the modifiers go again.
inline void tap(KeySym sym, std::initializer_list<KeySym> modifiers = {})
{
    for (KeySym modifier : modifiers)
        key(modifier, true);
    key(sym, true);
    key(sym, false);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        key(*it, false);
    XFlush(display());
}

inline void moveTo(int x, int y)
{
    XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
    XFlush(display());
}

inline void button(unsigned number, bool press)
{
    XTestFakeButtonEvent(display(), number, press, CurrentTime);
    XFlush(display());
}

inline void click(unsigned number, int x, int y)
{
    moveTo(x, y);
    button(number, true);
    button(number, false);
}

// Gives the X display the US keyboard layout, whose shifted digits and brackets a test types; the
// display's own layout (a German one, say) would put other characters on those keys.
inline bool useUsLayout()
{
    char* argv[] = {const_cast<char*>("setxkbmap"), const_cast<char*>("-layout"), const_cast<char*>("us"), nullptr};
    pid_t pid = 0;
    int status = 0;
    return posix_spawnp(&pid, "setxkbmap", nullptr, nullptr, argv, environ) == 0 && waitpid(pid, &status, 0) == pid &&
           WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A shown top-level window that has the X keyboard focus, so that XTest keys reach it.
inline bool focusTopLevel(HWND window)
{
    // As the server has it: a window manager maps the window some time after GTK showed it.
    auto viewable = [&] {
        GdkWindow* gdkWindow = gtk_widget_get_window(window->top);
        XWindowAttributes attributes;
        return gdkWindow && XGetWindowAttributes(display(), gdk_x11_window_get_xid(gdkWindow), &attributes) &&
               attributes.map_state == IsViewable;
    };
    if (!waitUntil(viewable))
        return false;
    XSetInputFocus(display(), gdk_x11_window_get_xid(gtk_widget_get_window(window->top)), RevertToParent, CurrentTime);
    settle();
    return true;
}

// Keys of a German keyboard (X key codes of the standard evdev map)
constexpr guint16 keyCode1 = 10, keyCode2 = 11, keyCode7 = 16, keyCode8 = 17, keyCode0 = 19;
constexpr guint16 keyCodeAcute = 21, keyCodeQ = 24, keyCodeE = 26, keyCodeCircumflex = 49, keyCodeSpace = 65;

// A key press and release as GDK delivers them from a German keyboard (Xvfb keeps its US map):
// the key value the layout gives, the key's hardware code and the modifier state with Shift or AltGr.
inline void germanKey(HWND topLevel, guint keyval, guint16 keycode, guint state = 0)
{
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(topLevel->top)));
        event->key.keyval = keyval;
        event->key.hardware_keycode = keycode;
        event->key.state = state;
        event->key.time = GDK_CURRENT_TIME;
        gdk_event_set_device(event, keyboard);
        gdk_display_put_event(gdk_display_get_default(), event);
        gdk_event_free(event);
    }
}

}  // namespace realinput
