// Keyboard and pointer input of windows: GTK events become posted messages that carry the keyboard
// state of their moment; framework windows type through an input method; the cursor follows
// WM_SETCURSOR; the default procedure turns keys and clicks into context menus and help.
#include <gdk/gdkkeysyms.h>

#include <cerrno>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "platform/InputState.h"
#include "platform/Keys.h"
#include "platform/UiThread.h"
#include "platform/WindowInternal.h"

namespace {

using platform::isChildWindow;

// All of this is touched on the user-interface thread only.
HWND captureWindow = nullptr;
// The capture window after the pointer left it: its WM_MOUSELEAVE waits for ReleaseCapture.
HWND leftWhileCaptured = nullptr;
HWND pointerWindow = nullptr;  // the window under the pointer: SetCursor shows there
GtkWidget* redelivering = nullptr;  // the hosted widget that gets a key back from the queue
const GdkEvent* displayEvent = nullptr;  // the event from the display that GTK handles now

constexpr unsigned hoverDelayMs = 400;

WPARAM mouseKeys(guint state)
{
    WPARAM keys = 0;
    if (state & GDK_BUTTON1_MASK) keys |= MK_LBUTTON;
    if (state & GDK_BUTTON2_MASK) keys |= MK_MBUTTON;
    if (state & GDK_BUTTON3_MASK) keys |= MK_RBUTTON;
    if (state & GDK_SHIFT_MASK) keys |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK) keys |= MK_CONTROL;
    return keys;
}

LPARAM pointLParam(double x, double y)
{
    return MAKELPARAM(static_cast<unsigned>(static_cast<int>(x)), static_cast<unsigned>(static_cast<int>(y)));
}

std::shared_ptr<platform::InputState> stateNow()
{
    auto state = std::make_shared<platform::InputState>();
    state->keys = platform::keysNow();
    return state;
}

void postPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    platform::postInput(window, message, wParam, lParam, stateNow());
}

// --- keys ------------------------------------------------------------------------------------

bool keyDown(int key)
{
    return platform::keysNow()[static_cast<size_t>(key)];
}

// The modifier keys: a modifier released while another program had the keyboard must not stay
// down, and the generic key is down while either side is.
void trackModifiers(const GdkEventKey* event, bool press)
{
    struct Modifier {
        guint mask;
        int generic, left, right;
    };
    const Modifier modifiers[] = {{GDK_SHIFT_MASK, VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                  {GDK_CONTROL_MASK, VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                  {GDK_MOD1_MASK | GDK_MOD5_MASK, VK_MENU, VK_LMENU, VK_RMENU}};
    int sided = platform::sidedVirtualKeyOf(event->keyval);
    for (const Modifier& m : modifiers) {
        if (!(event->state & m.mask)) {
            platform::setKeyState(m.left, false);
            platform::setKeyState(m.right, false);
        }
        if (sided == m.left || sided == m.right)
            platform::setKeyState(sided, press);
        bool either = keyDown(m.left) || keyDown(m.right);
        platform::setKeyState(m.generic, either || (sided != m.left && sided != m.right && (event->state & m.mask)));
    }
}

// lParam of a key message: repeat count 1, scan code, Alt (bit 29), previous state, transition.
// X servers number the keys by their kernel (PC scan) code plus 8.
LPARAM keyLParam(const GdkEventKey* event, bool wasDown, bool alt, bool press)
{
    uint32_t scanCode = event->hardware_keycode >= 8 ? event->hardware_keycode - 8u : 0u;
    uint32_t bits = 1 | ((scanCode & 0xFF) << 16);
    if (alt) bits |= 1u << 29;
    if (wasDown) bits |= 1u << 30;
    if (!press) bits |= 1u << 31;
    return static_cast<LPARAM>(bits);
}

struct KeyMessage {
    int key;
    bool press;
    bool alt;
    LPARAM lParam;
    std::shared_ptr<platform::InputState> state;
};

// Records the key and makes the state that travels with its messages; key 0: no virtual key.
KeyMessage translateKey(const GdkEventKey* event)
{
    bool press = event->type == GDK_KEY_PRESS;
    trackModifiers(event, press);
    KeyMessage message{};
    message.press = press;
    message.key = platform::virtualKeyOf(event->hardware_keycode, event->group, event->keyval);
    if (!message.key)
        return message;
    bool wasDown = keyDown(message.key);
    if (!platform::sidedVirtualKeyOf(event->keyval))
        platform::setKeyState(message.key, press);
    // Alt makes system keys; so does F10, which opens the menu bar. AltGr types characters.
    message.alt = ((event->state & GDK_MOD1_MASK) || event->keyval == GDK_KEY_Alt_L || event->keyval == GDK_KEY_Alt_R ||
                   message.key == VK_F10) &&
                  !(event->state & GDK_MOD5_MASK);
    message.lParam = keyLParam(event, wasDown, message.alt, press);
    message.state = stateNow();
    message.state->virtualKey = message.key;
    return message;
}

UINT keyMessageOf(const KeyMessage& key)
{
    if (key.press)
        return key.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    return key.alt ? WM_SYSKEYUP : WM_KEYUP;
}

// The character of a key the input method let through: control characters and Ctrl+letter.
gunichar plainCharacter(const GdkEventKey* event, int key)
{
    bool control = (event->state & GDK_CONTROL_MASK) && !(event->state & GDK_MOD5_MASK);
    if (control && key >= 'A' && key <= 'Z')
        return static_cast<gunichar>(key - 'A' + 1);
    switch (key) {
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_ESCAPE: return 0x1B;
    case VK_TAB: return '\t';
    default: break;
    }
    gunichar character = gdk_keyval_to_unicode(event->keyval);
    bool textInput = !(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK));
    return textInput && character && !g_unichar_iscntrl(character) ? character : 0;
}

gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto window = static_cast<HWND>(data);
    KeyMessage key = translateKey(event);
    // The input method sees every key: a dead key or a compose sequence may type nothing now.
    window->committed.clear();
    window->filtering = true;
    bool filtered = window->inputMethod && gtk_im_context_filter_keypress(window->inputMethod.get(), event);
    window->filtering = false;
    if (!key.key && window->committed.empty())
        return filtered;
    std::u32string typed = window->committed;
    if (key.press && !filtered) {
        if (gunichar plain = plainCharacter(event, key.key))
            typed = std::u32string(1, plain);
    }
    if (key.key) {
        key.state->character = typed.empty() ? 0 : typed[0];
        platform::postInput(window, keyMessageOf(key), key.key, key.lParam, key.state);
    }
    for (char32_t character : typed) {
        platform::postInput(window, key.alt ? WM_SYSCHAR : WM_CHAR, character, key.lParam, key.state);
    }
    return TRUE;
}

void onCommit(GtkIMContext*, const gchar* text, gpointer data)
{
    auto window = static_cast<HWND>(data);
    for (const gchar* p = text; *p; p = g_utf8_next_char(p)) {
        gunichar character = g_utf8_get_char(p);
        if (window->filtering) {
            window->committed.push_back(character);
        } else {
            // Committed later than its key (a compose window, an input method server).
            auto state = stateNow();
            state->character = character;
            platform::postInput(window, WM_CHAR, character, 1, state);
        }
    }
}

// Whether the key comes from the display now. The web view passes a key it did not use on to its
// parents later, as a copy of the key handed back to it.
bool fromDisplay(const GdkEventKey* event)
{
    return displayEvent && displayEvent->type == event->type && displayEvent->key.time == event->time &&
           displayEvent->key.hardware_keycode == event->hardware_keycode;
}

// A hosted widget's keys wait in the queue, so that the main loop's accelerator step sees them
// first; dispatching hands them back to the widget (defaultInput).
gboolean onHostedKey(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    if (widget == redelivering || !fromDisplay(event))
        return FALSE;
    auto window = static_cast<HWND>(data);
    KeyMessage key = translateKey(event);
    if (!key.key)
        return FALSE;
    if (key.press)
        key.state->character = plainCharacter(event, key.key);
    key.state->event.reset(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
    platform::postInput(window, keyMessageOf(key), key.key, key.lParam, key.state);
    return TRUE;
}

// A key the widget passes on unused ends at it: the queue had it when it came. The widget's own
// handler has seen it, which the web view needs: it passes on one key and takes the next.
gboolean onHostedKeyPassedOn(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    return widget != redelivering && !fromDisplay(event);
}

gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (window->inputMethod)
        gtk_im_context_focus_in(window->inputMethod.get());
    if (platform::focusedWindow() != window)
        SetFocus(window);
    return FALSE;
}

gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (window->inputMethod)
        gtk_im_context_focus_out(window->inputMethod.get());
    return FALSE;
}

void onRealize(GtkWidget* client, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (window->inputMethod)
        gtk_im_context_set_client_window(window->inputMethod.get(), gtk_widget_get_window(client));
}

void onUnrealize(GtkWidget*, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (window->inputMethod)
        gtk_im_context_set_client_window(window->inputMethod.get(), nullptr);
}

// --- pointer ---------------------------------------------------------------------------------

// The last press, to tell a double click at the second press as Windows does. GDK reports that
// press as a plain press and adds a double-press event after it, which is dropped.
struct LastPress {
    HWND window = nullptr;
    guint button = 0;
    guint32 time = 0;
    double x = 0, y = 0;
    bool wasDouble = false;
};
LastPress lastPress;

bool isSecondPress(HWND window, const GdkEventButton* event)
{
    gint doubleTime = 400, distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &doubleTime, "gtk-double-click-distance",
                 &distance, nullptr);
    bool second = lastPress.window == window && lastPress.button == event->button && !lastPress.wasDouble &&
                  event->time - lastPress.time <= static_cast<guint32>(doubleTime) &&
                  std::abs(event->x - lastPress.x) <= distance && std::abs(event->y - lastPress.y) <= distance;
    lastPress = LastPress{window, event->button, event->time, event->x, event->y, second};
    return second;
}

// Hears every press on any widget: one on anything but the client of the last press (a hosted
// button, another window, a menu) starts the double click afresh.
gboolean onAnyPress(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    if (count > 0 && lastPress.window && g_value_get_object(&values[0]) != lastPress.window->client)
        lastPress = LastPress{};
    return TRUE;  // stays for all later presses
}

bool wantsDoubleClicks(HWND window)
{
    WNDCLASSEX windowClass{};
    return window->proc && GetClassInfoEx(nullptr, window->className.c_str(), &windowClass) &&
           (windowClass.style & CS_DBLCLKS);
}

gboolean onButton(GtkWidget*, GdkEventButton* event, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS)
        return TRUE;
    bool press = event->type == GDK_BUTTON_PRESS;
    bool doubleClick = press && isSecondPress(window, event);
    UINT message;
    switch (event->button) {
    case 1: message = doubleClick ? WM_LBUTTONDBLCLK : press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case 3: message = doubleClick ? WM_RBUTTONDBLCLK : press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case 2: message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return FALSE;
    }
    if (doubleClick && !wantsDoubleClicks(window))
        message = message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    if (press && gtk_widget_get_can_focus(window->client) && platform::focusedWindow() != window)
        SetFocus(window);
    // The state holds the buttons before this event; Windows reports them after it.
    guint state = event->state;
    guint bit = event->button == 1 ? GDK_BUTTON1_MASK : event->button == 2 ? GDK_BUTTON2_MASK : GDK_BUTTON3_MASK;
    state = press ? (state | bit) : (state & ~bit);
    postPointer(window, message, mouseKeys(state), pointLParam(event->x, event->y));
    return TRUE;
}

gboolean postHover(gpointer data)
{
    auto window = static_cast<HWND>(data);
    window->hoverSource = 0;
    if (window->trackFlags & TME_HOVER) {
        window->trackFlags &= ~TME_HOVER;
        gint x = 0, y = 0;
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
        gdk_window_get_device_position(gtk_widget_get_window(window->client), pointer, &x, &y, nullptr);
        PostMessage(window, WM_MOUSEHOVER, 0, MAKELPARAM(x, y));
    }
    return G_SOURCE_REMOVE;
}

void restartHover(HWND window)
{
    if (window->hoverSource)
        g_source_remove(window->hoverSource);
    window->hoverSource = (window->trackFlags & TME_HOVER) ? g_timeout_add(hoverDelayMs, postHover, window) : 0;
}

// Where the pointer came in: an enter and the motion of the same moment and point are one move.
struct EnteredAt {
    HWND window = nullptr;
    int x = 0, y = 0;
    guint32 time = 0;
};
EnteredAt enteredAt;

void pointerMoved(GtkWidget* widget, HWND window, double eventX, double eventY, guint state, guint32 time, bool entering)
{
    pointerWindow = window;
    int x = static_cast<int>(eventX), y = static_cast<int>(eventY);
    // A part of a hosted widget (a tool button) reports in its own coordinates, not the window's.
    if (widget != window->client && window->hosted)
        gtk_widget_translate_coordinates(widget, window->hosted, x, y, &x, &y);
    bool sameAsEnter =
        !entering && enteredAt.window == window && enteredAt.x == x && enteredAt.y == y && enteredAt.time == time;
    enteredAt = entering ? EnteredAt{window, x, y, time} : EnteredAt{};
    if (sameAsEnter)
        return;
    if (leftWhileCaptured == window && x >= 0 && y >= 0) {
        SIZE size = platform::clientSizeOf(window);
        if (x < size.cx && y < size.cy)
            leftWhileCaptured = nullptr;
    }
    restartHover(window);
    // The window under the pointer (or the capture) chooses the cursor before it hears the move.
    HWND target = captureWindow ? captureWindow : window;
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    postPointer(window, WM_MOUSEMOVE, mouseKeys(state), pointLParam(x, y));
}

gboolean onMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data)
{
    pointerMoved(widget, static_cast<HWND>(data), event->x, event->y, event->state, event->time, false);
    return TRUE;
}

// The pointer comes into the window, also when the window appears under a still pointer: that
// is a move to the window. The pointer only passing through to a child window is none.
// GDK holds a pointer move back until the next event when it comes with crossings between
// windows of one top level (from one child window into another); a flush lets it through now.
gboolean onEnter(GtkWidget* widget, GdkEventCrossing* event, gpointer data)
{
    if (GdkFrameClock* clock = gdk_window_get_frame_clock(event->window))
        gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
    if (event->mode == GDK_CROSSING_NORMAL && event->detail != GDK_NOTIFY_VIRTUAL &&
        event->detail != GDK_NOTIFY_NONLINEAR_VIRTUAL)
        pointerMoved(widget, static_cast<HWND>(data), event->x, event->y, event->state, event->time, true);
    return FALSE;
}

gboolean onLeave(GtkWidget*, GdkEventCrossing* event, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (event->detail == GDK_NOTIFY_INFERIOR)
        return FALSE;  // into a child window: still inside
    // As on Windows, the window holding the capture hears of the leave only when it lets go.
    if (window == captureWindow) {
        leftWhileCaptured = window;
        return FALSE;
    }
    if (window->trackFlags & TME_LEAVE) {
        window->trackFlags &= ~TME_LEAVE;
        PostMessage(window, WM_MOUSELEAVE, 0, 0);
    }
    return FALSE;
}

gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer data)
{
    auto window = static_cast<HWND>(data);
    int delta;
    if (event->direction == GDK_SCROLL_UP)
        delta = WHEEL_DELTA;
    else if (event->direction == GDK_SCROLL_DOWN)
        delta = -WHEEL_DELTA;
    else if (event->direction == GDK_SCROLL_SMOOTH)
        delta = static_cast<int>(-event->delta_y * WHEEL_DELTA);
    else
        return FALSE;
    POINT point{static_cast<LONG>(event->x), static_cast<LONG>(event->y)};
    ClientToScreen(window, &point);  // the wheel reports screen coordinates
    postPointer(window, WM_MOUSEWHEEL,
                MAKEWPARAM(static_cast<unsigned>(mouseKeys(event->state)), static_cast<unsigned>(delta)),
                MAKELPARAM(point.x, point.y));
    return TRUE;
}

void connect(GtkWidget* widget, const char* signal, GCallback handler, HWND window)
{
    g_signal_connect(widget, signal, handler, window);
}

// --- cursors ---------------------------------------------------------------------------------

void setCursorOn(HWND window, const char* name)
{
    if (!window || !platform::hasDisplay())
        return;
    GtkWidget* widget = window->hosted ? window->hosted : window->client;
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (!gdkWindow)
        return;
    // Asked at every pointer move: each cursor is made once.
    static std::map<std::string, platform::ObjectPtr<GdkCursor>> cursors;
    auto& cursor = cursors[name];
    if (!cursor)
        cursor.reset(gdk_cursor_new_from_name(gdk_display_get_default(), name));
    if (gdk_window_get_cursor(gdkWindow) != cursor.get())
        gdk_window_set_cursor(gdkWindow, cursor.get());
}

}  // namespace

struct HCURSOR__ {
    int id;
    const char* name;
};

namespace {
HCURSOR__ standardCursors[] = {
    {IDC_ARROW, "default"},       {IDC_IBEAM, "text"},        {IDC_WAIT, "wait"},
    {IDC_CROSS, "crosshair"},     {IDC_SIZENWSE, "nwse-resize"}, {IDC_SIZENESW, "nesw-resize"},
    {IDC_SIZEWE, "ew-resize"},    {IDC_SIZENS, "ns-resize"},  {IDC_SIZEALL, "move"},
    {IDC_NO, "not-allowed"},      {IDC_HAND, "pointer"},
};
HCURSOR currentCursor = nullptr;

// The screen point of the pointer.
POINT pointerPosition()
{
    gint x = 0, y = 0;
    if (platform::hasDisplay()) {
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
        gdk_device_get_position(pointer, nullptr, &x, &y);
    }
    return POINT{x, y};
}

bool redeliver(HWND window, UINT message)
{
    const platform::InputState* input = platform::currentInput();
    if (!window->hosted || !input || !input->event)
        return false;
    bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (press != (input->event->type == GDK_KEY_PRESS))
        return false;
    // Within a composite widget (a combo box's entry) the key goes to the part that has the focus.
    GtkWidget* target = window->hosted;
    GtkWidget* top = gtk_widget_get_toplevel(target);
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    if (focus && gtk_widget_is_ancestor(focus, target))
        target = focus;
    // As GTK propagates a key: from the focus up to the hosted widget, until one takes it.
    for (GtkWidget* widget = target; widget; widget = widget == window->hosted ? nullptr : gtk_widget_get_parent(widget)) {
        redelivering = widget;
        if (gtk_widget_event(widget, input->event.get()))
            break;
    }
    redelivering = nullptr;
    return true;
}

bool isUserInput(GdkEventType type)
{
    switch (type) {
    case GDK_MOTION_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_ENTER_NOTIFY:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
        return true;
    default:
        return false;
    }
}

bool insideDisabledWindow(GtkWidget* widget)
{
    for (HWND window = platform::windowOfWidget(widget); window; window = isChildWindow(window) ? window->parent : nullptr) {
        if (!IsWindowEnabled(window))
            return true;
    }
    return false;
}

void dispatchEvent(GdkEvent* event, gpointer)
{
    if (isUserInput(event->type) && insideDisabledWindow(gtk_get_event_widget(event)))
        return;
    const GdkEvent* outer = std::exchange(displayEvent, event);
    gtk_main_do_event(event);
    displayEvent = outer;
}

}  // namespace

namespace platform {

void blockInputOfDisabledWindows()
{
    gdk_event_handler_set(dispatchEvent, nullptr, nullptr);
}

void connectInputSignals(HWND window)
{
    GtkWidget* client = window->client;
    gtk_widget_add_events(client, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                      GDK_LEAVE_NOTIFY_MASK | GDK_ENTER_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK);
    gtk_widget_set_can_focus(client, TRUE);
    static const gulong pressHook = g_signal_add_emission_hook(g_signal_lookup("button-press-event", GTK_TYPE_WIDGET),
                                                               0, onAnyPress, nullptr, nullptr);
    (void)pressHook;
    window->inputMethod.reset(gtk_im_multicontext_new());
    g_signal_connect(window->inputMethod.get(), "commit", G_CALLBACK(onCommit), window);
    connect(client, "realize", G_CALLBACK(onRealize), window);
    connect(client, "unrealize", G_CALLBACK(onUnrealize), window);
    connect(client, "button-press-event", G_CALLBACK(onButton), window);
    connect(client, "button-release-event", G_CALLBACK(onButton), window);
    connect(client, "motion-notify-event", G_CALLBACK(onMotion), window);
    connect(client, "enter-notify-event", G_CALLBACK(onEnter), window);
    connect(client, "leave-notify-event", G_CALLBACK(onLeave), window);
    connect(client, "scroll-event", G_CALLBACK(onScroll), window);
    connect(client, "key-press-event", G_CALLBACK(onKey), window);
    connect(client, "key-release-event", G_CALLBACK(onKey), window);
    connect(client, "focus-in-event", G_CALLBACK(onFocusIn), window);
    connect(client, "focus-out-event", G_CALLBACK(onFocusOut), window);
}

void connectHostedInput(HWND window, GtkWidget* widget)
{
    gtk_widget_add_events(widget, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    connect(widget, "key-press-event", G_CALLBACK(onHostedKey), window);
    connect(widget, "key-release-event", G_CALLBACK(onHostedKey), window);
    g_signal_connect_after(widget, "key-press-event", G_CALLBACK(onHostedKeyPassedOn), window);
    g_signal_connect_after(widget, "key-release-event", G_CALLBACK(onHostedKeyPassedOn), window);
    connect(widget, "focus-in-event", G_CALLBACK(onFocusIn), window);
}

void connectHostedPointer(HWND window, GtkWidget* widget)
{
    gtk_widget_add_events(widget, GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    connect(widget, "motion-notify-event", G_CALLBACK(onMotion), window);
    connect(widget, "enter-notify-event", G_CALLBACK(onEnter), window);
    connect(widget, "leave-notify-event", G_CALLBACK(onLeave), window);
}

void disconnectInputSignals(HWND window)
{
    if (window->inputMethod) {
        g_signal_handlers_disconnect_matched(window->inputMethod.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             window);
        gtk_im_context_set_client_window(window->inputMethod.get(), nullptr);
    }
    window->inputMethod.reset();
    if (window->hoverSource)
        g_source_remove(window->hoverSource);
    window->hoverSource = 0;
}

void forgetInputWindow(HWND window)
{
    if (captureWindow == window) captureWindow = nullptr;
    if (pointerWindow == window) pointerWindow = nullptr;
    if (leftWhileCaptured == window) leftWhileCaptured = nullptr;
    if (lastPress.window == window) lastPress = LastPress{};
    if (enteredAt.window == window) enteredAt = EnteredAt{};
}

void placeInputMethod(HWND window, const RECT& caret)
{
    if (!window->inputMethod)
        return;
    GdkRectangle area{caret.left, caret.top, caret.right - caret.left, caret.bottom - caret.top};
    gtk_im_context_set_cursor_location(window->inputMethod.get(), &area);
}

bool defaultInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (redeliver(window, message))
            return true;
        if (wParam == VK_APPS || (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000))) {
            // From the keyboard the menu belongs at the focus: the point is (-1, -1).
            SendMessage(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), -1);
            return true;
        }
        if (wParam == VK_F1) {
            HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, static_cast<int>(window->id), window, 0,
                          pointerPosition()};
            SendMessage(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
            return true;
        }
        return message == WM_KEYDOWN;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        redeliver(window, message);
        return true;
    case WM_RBUTTONUP: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &point);
        SendMessage(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(point.x, point.y));
        return true;
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
        // Unanswered, they go up to the parent.
        if (isChildWindow(window))
            *result = SendMessage(window->parent, message, wParam, lParam);
        return true;
    case WM_SETCURSOR: {
        // The parent decides first; the class cursor is the default.
        if (isChildWindow(window) && SendMessage(window->parent, WM_SETCURSOR, wParam, lParam)) {
            *result = TRUE;
            return true;
        }
        WNDCLASSEX windowClass{};
        HCURSOR cursor = nullptr;
        if (GetClassInfoEx(nullptr, window->className.c_str(), &windowClass))
            cursor = windowClass.hCursor;
        if (reinterpret_cast<HWND>(wParam) == window)
            SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_ARROW));
        *result = FALSE;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace platform

// --- mouse -----------------------------------------------------------------------------------

HWND SetCapture(HWND window)
{
    HWND previous = captureWindow;
    captureWindow = IsWindow(window) ? window : nullptr;
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous = captureWindow;
    captureWindow = nullptr;
    if (IsWindow(previous))
        SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
    if (previous && previous == leftWhileCaptured && IsWindow(previous) && (previous->trackFlags & TME_LEAVE)) {
        previous->trackFlags &= ~TME_LEAVE;
        PostMessage(previous, WM_MOUSELEAVE, 0, 0);
    }
    leftWhileCaptured = nullptr;
    return TRUE;
}

HWND GetCapture()
{
    return captureWindow;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track || !IsWindow(track->hwndTrack))
        return FALSE;
    track->hwndTrack->trackFlags |= track->dwFlags & (TME_HOVER | TME_LEAVE);
    restartHover(track->hwndTrack);
    return TRUE;
}

HCURSOR LoadCursor(HINSTANCE, int cursorId)
{
    for (HCURSOR__& cursor : standardCursors) {
        if (cursor.id == cursorId)
            return &cursor;
    }
    errno = ENOENT;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = currentCursor;
    currentCursor = cursor;
    // A cursor is shown wherever the pointer is: on the window under it, whoever set it.
    setCursorOn(pointerWindow, cursor ? cursor->name : "none");
    return previous;
}

HCURSOR GetCursor()
{
    return currentCursor;
}

BOOL DestroyCursor(HCURSOR)
{
    return TRUE;  // standard cursors are shared and never freed
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = pointerPosition();
    return TRUE;
}
