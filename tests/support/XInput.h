// Real input for the window-framework tests: XTest pointer and keys on the X display, the screen read
// back, and waits that keep the windows' messages going.
#pragma once

// Xlib's macros clash with gtest's names: include this after gtest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "KIV_UTIL/Utf8.h"
#include "platform/MainContext.h"
#include "platform/Window.h"
#include "support/Screenshot.h"

namespace xinput {

inline Display* display()
{
    static Display* shared = XOpenDisplay(nullptr);
    return shared;
}

// Dispatches window messages until done() holds; false when the time ran out.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    XSync(display(), False);
    return platform::pumpMessagesUntil(done, timeoutMs) == 1;
}

// Lets what the server has made so far reach the windows.
inline void settle()
{
    XSync(display(), False);
    int rounds = 0;
    platform::pumpMessagesUntil([&] { return ++rounds > 20; }, 50);
}

inline POINT onScreen(HWND window, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
}

inline void moveTo(int x, int y)
{
    XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
    XFlush(display());
    settle();
}

inline void moveTo(HWND window, int x, int y)
{
    POINT point = onScreen(window, x, y);
    moveTo(point.x, point.y);
}

inline void button(unsigned number, bool press)
{
    XTestFakeButtonEvent(display(), number, press, CurrentTime);
    XFlush(display());
    settle();
}

inline void click(HWND window, int x, int y, unsigned number = 1)
{
    moveTo(window, x, y);
    button(number, true);
    button(number, false);
}

// Presses from (x, y) in window, moves by (dx, dy) in steps, releases.
inline void dragBy(HWND window, int x, int y, int dx, int dy)
{
    POINT start = onScreen(window, x, y);
    moveTo(start.x, start.y);
    button(1, true);
    for (int step = 1; step <= 4; ++step)
        moveTo(start.x + dx * step / 4, start.y + dy * step / 4);
    button(1, false);
}

// How the display's keyboard types a key symbol: its key and the modifier keys held for the
// symbol's level (Shift, AltGr). Read from the server's XKB keymap at each call, so that the layout
// in force counts (a test or scripts/with-layout may have set it), never a fixed US map.
struct Stroke {
    KeyCode code = 0;  // 0: no key of the layout's first group types it with Shift and AltGr alone
    std::vector<KeyCode> modifiers;
};

inline Stroke strokeOf(KeySym sym, Display* on = display())
{
    Stroke stroke;
    XkbDescPtr keymap = XkbGetMap(on, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
    if (!keymap)
        return stroke;
    auto hasSymbol = [&](int code, int level) {
        return XkbKeyNumGroups(keymap, code) > 0 && level < XkbKeyGroupWidth(keymap, code, 0) &&
               XkbKeySymEntry(keymap, code, level, 0) == sym;
    };
    // The keys that choose levels, each with the real modifiers it sets.
    std::vector<std::pair<KeyCode, unsigned>> shifts;
    for (KeySym shift : {KeySym(XK_Shift_L), KeySym(XK_ISO_Level3_Shift)})
        for (int code = keymap->min_key_code; code <= keymap->max_key_code; ++code)
            if (XkbKeyNumGroups(keymap, code) > 0 && XkbKeySymEntry(keymap, code, 0, 0) == shift &&
                keymap->map->modmap[code]) {
                shifts.emplace_back(KeyCode(code), keymap->map->modmap[code]);
                break;
            }
    // The lowest key code that has the symbol is the main key: the extra keys (a keypad's
    // parentheses) come after.
    for (int code = keymap->min_key_code; code <= keymap->max_key_code && !stroke.code; ++code) {
        for (int level = 0; level < 4 && !stroke.code; ++level) {
            if (!hasSymbol(code, level))
                continue;
            if (level == 0) {
                stroke.code = KeyCode(code);
                break;
            }
            // The level's entry in the key's type says which modifiers choose it.
            const XkbKeyTypeRec* type = XkbKeyKeyType(keymap, code, 0);
            for (int i = 0; i < type->map_count && !stroke.code; ++i) {
                const XkbKTMapEntryRec& entry = type->map[i];
                if (!entry.active || entry.level != level)
                    continue;
                std::vector<KeyCode> held;
                unsigned covered = 0;
                for (auto [key, mods] : shifts)
                    if (mods & entry.mods.mask) {
                        held.push_back(key);
                        covered |= mods;
                    }
                if ((entry.mods.mask & ~covered) == 0) {
                    stroke.code = KeyCode(code);
                    stroke.modifiers = held;
                }
            }
        }
    }
    XkbFreeKeyboard(keymap, 0, True);
    return stroke;
}

// The key of sym as the layout has it, pressed or released (a named key such as Escape, a
// modifier, or the key a letter is on); nothing when no key has it.
inline void key(KeySym sym, bool press)
{
    if (KeyCode code = strokeOf(sym).code)
        XTestFakeKeyEvent(display(), code, press, CurrentTime);
    XFlush(display());
}

// One stroke of key, with modifier held when given; nothing is pumped, so it can run inside a step.
inline void press(KeySym sym, KeySym modifier = 0)
{
    if (modifier)
        key(modifier, true);
    key(sym, true);
    key(sym, false);
    if (modifier)
        key(modifier, false);
}

inline void tap(KeySym sym, std::initializer_list<KeySym> modifiers = {})
{
    for (KeySym modifier : modifiers)
        key(modifier, true);
    key(sym, true);
    key(sym, false);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        key(*it, false);
    settle();
}

// The key symbol of a character: Latin-1 has its own, the rest of Unicode 0x01000000 plus the code.
inline KeySym symbolOf(unsigned codePoint)
{
    return codePoint < 0x100 ? KeySym(codePoint) : KeySym(0x01000000 | codePoint);
}

// Types the character sym on the main keyboard of on: its key, with Shift and AltGr where the
// layout puts it. The number of keys pressed, 0 when no key has it.
inline size_t typeSymbol(KeySym sym, Display* on = display())
{
    Stroke stroke = strokeOf(sym, on);
    if (!stroke.code)
        return 0;
    for (KeyCode modifier : stroke.modifiers)
        XTestFakeKeyEvent(on, modifier, True, CurrentTime);
    XTestFakeKeyEvent(on, stroke.code, True, CurrentTime);
    XTestFakeKeyEvent(on, stroke.code, False, CurrentTime);
    for (auto it = stroke.modifiers.rbegin(); it != stroke.modifiers.rend(); ++it)
        XTestFakeKeyEvent(on, *it, False, CurrentTime);
    XFlush(on);
    return stroke.modifiers.size() + 1;
}

// The characters of a UTF-8 text, as typeSymbol types them one by one.
inline std::vector<KeySym> symbolsOf(const std::string& text)
{
    std::vector<KeySym> symbols;
    for (size_t at = 0; at < text.size();) {
        unsigned codePoint = 0;
        at += size_t(utf8::decode(text.data() + at, int(text.size() - at), &codePoint));
        symbols.push_back(symbolOf(codePoint));
    }
    return symbols;
}

// Types a UTF-8 text key by key; false when the layout has no key for one of its characters.
inline bool typeText(const std::string& text)
{
    bool typed = true;
    for (KeySym sym : symbolsOf(text))
        typed = typeSymbol(sym) && typed;
    return typed;
}

// Keys go to the top-level window under the pointer.
inline void focusFollowsPointer()
{
    XSetInputFocus(display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    settle();
}

// The colour (0x00BBGGRR) of a pixel of the window's client area as the screen shows it.
inline COLORREF pixel(HWND window, int x, int y)
{
    POINT point = onScreen(window, x, y);
    XImage* image = XGetImage(display(), DefaultRootWindow(display()), point.x, point.y, 1, 1, AllPlanes, ZPixmap);
    unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// Writes the window's client area as the screen shows it to NAME.ppm in the folder that
// PENDRIX_SCREENSHOTS names, when it is set.
inline void screenshot(HWND window, const char* name)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin = onScreen(window, 0, 0);
    testsupport::screenshot(display(), DefaultRootWindow(display()), origin.x, origin.y, unsigned(client.right),
                            unsigned(client.bottom), name);
}

// The viewable top-level X windows titled title, bottom to top. Under a reparenting window manager
// the titled window is a child of its frame.
inline std::vector<Window> titledWindows(const std::string& title)
{
    Display* display = xinput::display();
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False), utf8 = XInternAtom(display, "UTF8_STRING", False);
    auto titled = [&](Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* name = nullptr;
        bool same = false;
        if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items, &after,
                               &name) == Success && name) {
            same = title == reinterpret_cast<char*>(name);
            XFree(name);
        }
        XWindowAttributes attributes;
        return same && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    };
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        Window match = titled(children[i]) ? children[i] : 0;
        Window* inner = nullptr;
        unsigned innerCount = 0;
        if (!match && XQueryTree(display, children[i], &root, &parent, &inner, &innerCount)) {
            for (unsigned j = 0; j < innerCount && !match; ++j)
                if (titled(inner[j]))
                    match = inner[j];
            if (inner)
                XFree(inner);
        }
        if (match)
            found.push_back(match);
    }
    if (children)
        XFree(children);
    return found;
}

// How many top-level X windows titled title are viewable; with focus set the topmost of them gets
// the keyboard focus.
inline int windowsTitled(const std::string& title, bool focus)
{
    std::vector<Window> shown = titledWindows(title);
    if (!shown.empty() && focus)
        XSetInputFocus(display(), shown.back(), RevertToParent, CurrentTime);
    XSync(display(), False);
    return static_cast<int>(shown.size());
}

// Rests the pointer on the topmost window titled title, just inside its left edge halfway down, as a
// user's hand on the window typed into: a window manager that gives the keyboard to the window
// under the pointer (twm) keeps it there, and no list that drops below the window's fields opens
// under the pointer and takes the keyboard. False while no such window shows.
inline bool restPointerOn(const std::string& title)
{
    std::vector<Window> shown = titledWindows(title);
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child = 0;
    if (shown.empty() || !XGetWindowAttributes(display(), shown.back(), &attributes) ||
        !XTranslateCoordinates(display(), shown.back(), DefaultRootWindow(display()), 4, attributes.height / 2, &x, &y,
                               &child))
        return false;
    XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
    XFlush(display());
    return true;
}

// Whether the top-level window shows where the program puts its client area: the window manager
// has framed and placed it, and the program has heard where. Until then pointer input aimed with
// onScreen may miss it.
inline bool shownWhereTold(HWND window)
{
    char title[256] = "";
    GetWindowText(window, title, sizeof title);
    std::vector<Window> shown = titledWindows(title);
    int x = 0, y = 0;
    Window child = 0;
    if (shown.empty() ||
        !XTranslateCoordinates(display(), shown.back(), DefaultRootWindow(display()), 0, 0, &x, &y, &child))
        return false;
    POINT told = onScreen(window, 0, 0);
    return told.x == x && told.y == y;
}

// Whether a top-level X window titled title is viewable; with focus set it gets the keyboard focus.
inline bool shownWindowTitled(const std::string& title, bool focus)
{
    return windowsTitled(title, focus) > 0;
}

}  // namespace xinput
