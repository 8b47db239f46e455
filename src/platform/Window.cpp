// Windows over GTK widgets. GTK signals become window messages: input is posted to the queue
// (so the main loop sees keys before they are dispatched), geometry and painting are sent.
#include "platform/Window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/DeviceContext.h"
#include "platform/UiThread.h"
#include "platform/WindowFrame.h"
#include "platform/WindowInternal.h"

namespace {

using platform::isChildWindow;

// All of this is touched on the user-interface thread only.
// Never destroyed (like the other tables here): the program's global objects, the main window among
// them, still use it while the process ends, after the objects of this file would be gone.
std::map<std::string, WNDCLASSEX>& classes = *new std::map<std::string, WNDCLASSEX>;
std::vector<HWND>& topLevels = *new std::vector<HWND>;  // in stacking order, the first on top
HWND focusWindow = nullptr;
HWND activeWindow = nullptr;

int width(const RECT& rect) { return rect.right - rect.left; }
int height(const RECT& rect) { return rect.bottom - rect.top; }

bool isTopLevel(HWND window)
{
    return GTK_IS_WINDOW(window->top);
}

void fitHosted(HWND window)
{
    if (window->hosted) {
        SIZE client = platform::clientSizeOf(window);
        gtk_widget_set_size_request(window->hosted, std::max<int>(client.cx, 1), std::max<int>(client.cy, 1));
    }
}

void applyGeometry(HWND window)
{
    const RECT& rect = window->rect;
    if (isChildWindow(window)) {
        gtk_layout_move(GTK_LAYOUT(window->parent->client), window->top, rect.left, rect.top);
        gtk_widget_set_size_request(window->top, std::max(width(rect), 0), std::max(height(rect), 0));
    } else {
        gtk_window_move(GTK_WINDOW(window->top), rect.left, rect.top);
        if (gtk_widget_get_mapped(window->top)) {
            window->placeTarget = POINT{rect.left, rect.top};
            window->placeCorrections = 0;
        }
        gtk_window_resize(GTK_WINDOW(window->top), std::max(width(rect), 1), std::max(height(rect), 1));
    }
    fitHosted(window);
}

// Puts the GDK windows of the siblings in the order of the list, the first on top, which decides
// both what is drawn over what and which window the pointer hits.
void restack(const std::vector<HWND>& siblings)
{
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        GdkWindow* gdkWindow = gtk_widget_get_window((*it)->top);
        if (gdkWindow && gtk_widget_get_realized((*it)->top))
            gdk_window_raise(gdkWindow);
    }
}

std::vector<HWND>& siblingsOf(HWND window)
{
    return isChildWindow(window) ? window->parent->children : topLevels;
}

// --- signal handlers: the window is the user data -------------------------------------------

gboolean onDraw(GtkWidget*, cairo_t* cairo, gpointer data)
{
    auto window = static_cast<HWND>(data);
    window->paintContext = cairo;
    window->erasePending = true;
    SendMessage(window, WM_PAINT, 0, 0);
    if (!IsWindow(window))
        return FALSE;
    window->paintContext = nullptr;
    platform::drawCaret(window, cairo);
    return FALSE;  // the layout draws the children afterwards
}

// Mapping a GDK window raises it: the siblings go back into their order.
void onChildMap(GtkWidget*, gpointer data)
{
    auto window = static_cast<HWND>(data);
    restack(siblingsOf(window));
}

// Allocates the children of a top-level window at their places and sizes, as its layout does.
// Children moved or sized during the layout's own allocation need it: GTK ends an allocation by
// forgetting the resizes queued inside it, and a child whose resize was forgotten takes no later
// size either.
void allocateChildren(HWND window)
{
    for (HWND child : window->children) {
        if (!gtk_widget_get_visible(child->top))
            continue;
        GtkRequisition size;
        gtk_widget_get_preferred_size(child->top, nullptr, &size);
        GtkAllocation allocation{child->rect.left, child->rect.top, size.width, size.height};
        gtk_widget_size_allocate(child->top, &allocation);
    }
}

// The window manager resized a top-level window: the program lays its children out for the new
// size while GTK allocates the client, and they are allocated anew for that layout.
void onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (allocation->width == width(window->rect) && allocation->height == height(window->rect))
        return;
    RECT old = window->rect;
    window->rect.right = window->rect.left + allocation->width;
    window->rect.bottom = window->rect.top + allocation->height;
    platform::sendPositionChanged(window, old);
    if (!IsWindow(window))
        return;
    WPARAM kind = (window->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessage(window, WM_SIZE, kind, MAKELPARAM(allocation->width, allocation->height));
    if (IsWindow(window))
        allocateChildren(window);
}

// The position of a top-level window is that of its frame: the point gtk_window_move places, so
// that a window reopened at its stored position does not creep by the title bar. GTK finds the
// frame by asking for the window's parents, then for the geometry of the last: a window manager
// that reparents the window in between (twm, while it frames it) would have it read the window's
// place inside the new frame as the frame's on the screen. The server answers both questions
// before it serves anyone else.
POINT framePosition(HWND window)
{
    gint x = window->rect.left, y = window->rect.top;
    GdkDisplay* display = gtk_widget_get_display(window->top);
    bool x11 = GDK_IS_X11_DISPLAY(display);
    if (x11)
        gdk_x11_display_grab(display);
    gtk_window_get_position(GTK_WINDOW(window->top), &x, &y);
    if (x11)
        gdk_x11_display_ungrab(display);
    return POINT{x, y};
}

// Where the frame is, the window is, also on the way to a place asked for: once it lands there it
// has moved again and says so. False when the window is gone.
bool followFrame(HWND window, POINT frame, POINT client)
{
    window->clientOffset = POINT{client.x - frame.x, client.y - frame.y};
    if (frame.x == window->rect.left && frame.y == window->rect.top)
        return true;
    RECT old = window->rect;
    window->rect = RECT{frame.x, frame.y, frame.x + width(old), frame.y + height(old)};
    platform::sendPositionChanged(window, old);
    if (IsWindow(window))
        SendMessage(window, WM_MOVE, 0, MAKELPARAM(frame.x, frame.y));
    return IsWindow(window);
}

// A window manager frames a window in steps (twm reparents it, then places the frame): what the
// server answers in between may not be where the frame ends, and no further event need come. A
// moment after the last configure event the place is read once more.
constexpr guint placeSettleMs = 100;

gboolean readPlaceAgain(gpointer data)
{
    auto window = static_cast<HWND>(data);
    window->placeCheck = 0;
    POINT client{0, 0};
    if (GdkWindow* gdkWindow = gtk_widget_get_window(window->top)) {
        gdk_window_get_origin(gdkWindow, &client.x, &client.y);
        followFrame(window, framePosition(window), client);
    }
    return G_SOURCE_REMOVE;
}

gboolean onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (window->placeCheck)
        g_source_remove(window->placeCheck);
    window->placeCheck = g_timeout_add(placeSettleMs, readPlaceAgain, window);
    // The event gives the window's own place on the screen, inside the frame.
    POINT frame = framePosition(window);
    if (!followFrame(window, frame, POINT{event->x, event->y}))
        return FALSE;
    if (window->placeCorrections >= 0) {
        // Some window managers (twm) put the frame off the point a move asked for: asked once
        // more, corrected by the error, the frame lands where the program placed it.
        POINT target = window->placeTarget;
        if ((frame.x != target.x || frame.y != target.y) && window->placeCorrections == 0) {
            window->placeCorrections = 1;
            gtk_window_move(GTK_WINDOW(window->top), 2 * target.x - frame.x, 2 * target.y - frame.y);
            return FALSE;
        }
        window->placeCorrections = -1;
    }
    return FALSE;
}

// Maximising or minimising through the window manager's frame must show in IsZoomed and IsIconic.
gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) {
        bool maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
        window->style = maximized ? (window->style | WS_MAXIMIZE) : (window->style & ~WS_MAXIMIZE);
    }
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
        bool iconified = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
        window->style = iconified ? (window->style | WS_MINIMIZE) : (window->style & ~WS_MINIMIZE);
    }
    return FALSE;
}

// Gives the top-level window the X keyboard focus: at once when the server shows it, else when it does.
void takeKeyboard(HWND window)
{
    if (!(window->style & WS_VISIBLE) || gtk_window_is_active(GTK_WINDOW(window->top)))
        return;
    window->keyboardOnMap = !window->onScreen;
    if (!window->onScreen)
        return;
    // At the current time: the server ignores a focus request older than the window manager's last
    // focus change, and the last input's time, which GTK would take, can be.
    GdkWindow* gdkWindow = gtk_widget_get_window(window->top);
    gdk_window_raise(gdkWindow);
    gdk_window_focus(gdkWindow, GDK_CURRENT_TIME);
}

gboolean onMapped(GtkWidget*, GdkEvent* event, gpointer data)
{
    auto window = static_cast<HWND>(data);
    window->onScreen = event->type == GDK_MAP;
    if (window->onScreen && window->keyboardOnMap) {
        window->keyboardOnMap = false;
        HWND focus = platform::focusedWindow();
        if (focus == window || IsChild(window, focus))
            takeKeyboard(window);
    }
    return FALSE;
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    SendMessage(static_cast<HWND>(data), WM_CLOSE, 0, 0);
    return TRUE;  // destruction is the window procedure's decision
}

void connect(GtkWidget* widget, const char* signal, GCallback handler, HWND window)
{
    g_signal_connect(widget, signal, handler, window);
}

constexpr const char* windowKey = "pendrix-window";

void connectSignals(HWND window)
{
    g_object_set_data(G_OBJECT(window->top), windowKey, window);
    connect(window->client, "draw", G_CALLBACK(onDraw), window);
    platform::connectInputSignals(window);
    if (isTopLevel(window)) {
        connect(window->client, "size-allocate", G_CALLBACK(onSizeAllocate), window);
        connect(window->top, "delete-event", G_CALLBACK(onDelete), window);
        connect(window->top, "configure-event", G_CALLBACK(onConfigure), window);
        connect(window->top, "window-state-event", G_CALLBACK(onWindowState), window);
        connect(window->top, "map-event", G_CALLBACK(onMapped), window);
        connect(window->top, "unmap-event", G_CALLBACK(onMapped), window);
    } else {
        connect(window->top, "map", G_CALLBACK(onChildMap), window);
    }
}

void disconnectSignals(HWND window)
{
    for (GtkWidget* widget : {window->client, window->top, window->hosted}) {
        if (widget)
            g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, window);
    }
    platform::disconnectInputSignals(window);
}

void forgetWindow(HWND window)
{
    if (focusWindow == window) focusWindow = nullptr;
    if (activeWindow == window) activeWindow = nullptr;
    platform::forgetInputWindow(window);
    platform::forgetCaret(window);
}

// announce false: a window whose creation failed hears WM_NCDESTROY but no WM_DESTROY.
void destroyTree(HWND window, bool announce)
{
    window->destroying = true;
    forgetWindow(window);
    if (announce)
        SendMessage(window, WM_DESTROY, 0, 0);
    std::vector<HWND> children = window->children;
    for (HWND child : children) {
        if (IsWindow(child) && !child->destroying)
            destroyTree(child, announce);
    }
    // A handler may have destroyed an ancestor, and with it this window, meanwhile.
    if (!IsWindow(window))
        return;
    SendMessage(window, WM_NCDESTROY, 0, 0);
    disconnectSignals(window);
    auto& siblings = siblingsOf(window);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    // A window made owned during the destruction loses its owner.
    for (HWND top : topLevels) {
        if (top->parent == window)
            top->parent = nullptr;
    }
}

// The screen position of the window's client area.
POINT screenOrigin(HWND window)
{
    if (isChildWindow(window)) {
        POINT origin = screenOrigin(window->parent);
        return POINT{origin.x + window->rect.left, origin.y + window->rect.top};
    }
    return POINT{window->rect.left + window->clientOffset.x, window->rect.top + window->clientOffset.y};
}

// Areas that worker threads invalidated, waiting for the user-interface thread: one per window,
// which every further invalidation of that window widens, as the window's update region would
// take it in. Threads meet only at this list: the worker touches no window record and no GTK.
struct Invalidation {
    HWND window;  // null: every top-level window
    RECT rect;
    bool whole;
};
std::mutex invalidationMutex;
std::vector<Invalidation>& invalidations = *new std::vector<Invalidation>;
bool invalidationPosted = false;

// Under invalidationMutex.
void mergeInvalidation(HWND window, const RECT* rect)
{
    auto pending = std::find_if(invalidations.begin(), invalidations.end(),
                                [window](const Invalidation& i) { return i.window == window; });
    if (pending == invalidations.end()) {
        invalidations.push_back(Invalidation{window, rect ? *rect : RECT{}, rect == nullptr});
        return;
    }
    if (pending->whole)
        return;
    if (!rect) {
        pending->whole = true;
        return;
    }
    RECT& area = pending->rect;
    area = RECT{std::min(area.left, rect->left), std::min(area.top, rect->top), std::max(area.right, rect->right),
                std::max(area.bottom, rect->bottom)};
}

gboolean applyInvalidations(gpointer)
{
    std::vector<Invalidation> pending;
    {
        std::lock_guard<std::mutex> lock(invalidationMutex);
        pending.swap(invalidations);
        invalidationPosted = false;
    }
    for (const Invalidation& i : pending)
        InvalidateRect(i.window, i.whole ? nullptr : &i.rect, TRUE);
    return G_SOURCE_REMOVE;
}

BOOL destroyWindow(HWND window, bool announce);

}  // namespace

namespace platform {

size_t pendingInvalidations()
{
    std::lock_guard<std::mutex> lock(invalidationMutex);
    return invalidations.size();
}

bool isChildWindow(HWND window)
{
    return (window->style & WS_CHILD) && window->parent;
}

HWND windowOfWidget(GtkWidget* widget)
{
    for (; widget; widget = gtk_widget_get_parent(widget)) {
        auto window = static_cast<HWND>(g_object_get_data(G_OBJECT(widget), windowKey));
        if (window)
            return IsWindow(window) ? window : nullptr;
    }
    return nullptr;
}

HWND focusedWindow()
{
    return focusWindow;
}

GtkWindow* ownerWindow(HWND owner)
{
    while (IsWindow(owner) && owner->parent)
        owner = owner->parent;
    return IsWindow(owner) && GTK_IS_WINDOW(owner->top) ? GTK_WINDOW(owner->top) : nullptr;
}

void sendPositionChanged(HWND window, const RECT& old)
{
    const RECT& rect = window->rect;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (old.left == rect.left && old.top == rect.top)
        flags |= SWP_NOMOVE;
    if (width(old) == width(rect) && height(old) == height(rect))
        flags |= SWP_NOSIZE;
    if ((flags & SWP_NOMOVE) && (flags & SWP_NOSIZE))
        return;
    WINDOWPOS position{window, nullptr, rect.left, rect.top, width(rect), height(rect), flags};
    SendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

void clientResized(HWND window)
{
    fitHosted(window);
    SIZE client = clientSizeOf(window);
    SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy));
}

void hostWidget(HWND window, GtkWidget* widget)
{
    // The widget types through its own input method.
    if (window->inputMethod) {
        g_signal_handlers_disconnect_matched(window->inputMethod.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             window);
        gtk_im_context_set_client_window(window->inputMethod.get(), nullptr);
        window->inputMethod.reset();
    }
    window->hosted = widget;
    gtk_layout_put(GTK_LAYOUT(window->client), widget, 0, 0);
    fitHosted(window);
    gtk_widget_show(widget);
    connectHostedInput(window, widget);
    connectHostedDrawing(window, widget);
}

}  // namespace platform


// --- classes ---------------------------------------------------------------------------------

ATOM RegisterClassEx(const WNDCLASSEX* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        errno = EINVAL;
        return 0;
    }
    std::string name = windowClass->lpszClassName;
    if (classes.count(name)) {
        errno = EEXIST;
        return 0;
    }
    classes[name] = *windowClass;
    classes[name].lpszClassName = classes.find(name)->first.c_str();
    return static_cast<ATOM>(classes.size());
}

BOOL GetClassInfoEx(HINSTANCE, const char* className, WNDCLASSEX* windowClass)
{
    auto found = className ? classes.find(className) : classes.end();
    if (found == classes.end())
        return FALSE;
    if (windowClass)
        *windowClass = found->second;
    return TRUE;
}

BOOL UnregisterClass(const char* className, HINSTANCE)
{
    return className && classes.erase(className) > 0;
}

int GetClassName(HWND window, char* buffer, int size)
{
    if (!IsWindow(window) || !buffer || size <= 0)
        return 0;
    size_t count = std::min(static_cast<size_t>(size - 1), window->className.size());
    std::memcpy(buffer, window->className.data(), count);
    buffer[count] = 0;
    return static_cast<int>(count);
}

// --- creation and destruction ----------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param)
{
    auto found = className ? classes.find(className) : classes.end();
    if (found == classes.end()) {
        errno = ENOENT;
        return nullptr;
    }
    if (parent && !IsWindow(parent)) {
        errno = EINVAL;
        return nullptr;
    }
    if ((style & WS_CHILD) && !parent) {
        errno = EINVAL;
        return nullptr;
    }
    // A top-level window's owner is always a top-level window: the child's own top-level ancestor.
    if (!(style & WS_CHILD)) {
        while (parent && isChildWindow(parent))
            parent = parent->parent;
    }
    HWND window = platform::createWindowRecord(found->second.lpfnWndProc);
    window->className = found->first;
    window->title = title ? title : "";
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->instance = instance;
    window->parent = parent;
    window->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menuOrId) : 0;
    window->rect = RECT{x, y, x + width, y + height};

    window->client = gtk_layout_new(nullptr, nullptr);
    gtk_widget_show(window->client);
    if (isChildWindow(window)) {
        // The outer widget has a GDK window of its own, to be stacked among its siblings, and
        // carries the client and the window scroll bars.
        window->top = gtk_event_box_new();
        GtkWidget* grid = gtk_grid_new();
        gtk_widget_set_hexpand(window->client, TRUE);
        gtk_widget_set_vexpand(window->client, TRUE);
        gtk_grid_attach(GTK_GRID(grid), window->client, 0, 0, 1, 1);
        gtk_container_add(GTK_CONTAINER(window->top), grid);
        gtk_widget_show(grid);
        platform::createScrollBars(window);
        connectSignals(window);
        gtk_layout_put(GTK_LAYOUT(parent->client), window->top, x, y);
        parent->children.push_back(window);
        restack(parent->children);
    } else {
        window->top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window->top), window->title.c_str());
        gtk_window_set_decorated(GTK_WINDOW(window->top), (style & WS_CAPTION) == WS_CAPTION);
        gtk_window_set_resizable(GTK_WINDOW(window->top), (style & WS_THICKFRAME) != 0 || !(style & WS_CAPTION));
        if (parent)
            gtk_window_set_transient_for(GTK_WINDOW(window->top), GTK_WINDOW(parent->top));
        gtk_widget_set_size_request(window->client, 1, 1);
        gtk_container_add(GTK_CONTAINER(window->top), window->client);
        // The program chose the position: window managers place such windows where asked, the
        // frame's corner on the point (north-west gravity).
        GdkGeometry geometry{};
        gtk_window_set_geometry_hints(GTK_WINDOW(window->top), nullptr, &geometry, GDK_HINT_USER_POS);
        connectSignals(window);
        // A new top-level window opens above the others.
        topLevels.insert(topLevels.begin(), window);
    }
    applyGeometry(window);

    CREATESTRUCT create{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                        window->title.c_str(), window->className.c_str(), exStyle};
    if (!SendMessage(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        SendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        if (IsWindow(window))
            destroyWindow(window, false);
        errno = ECANCELED;
        return nullptr;
    }
    if (!IsWindow(window))
        return nullptr;
    platform::prepareTopLevel(window, found->second);
    SIZE client = platform::clientSizeOf(window);
    SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy));
    SendMessage(window, WM_MOVE, 0, MAKELPARAM(x, y));
    if ((style & WS_VISIBLE) && IsWindow(window))
        ShowWindow(window, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_MINIMIZE : SW_SHOW);
    return IsWindow(window) ? window : nullptr;
}

namespace {

BOOL destroyWindow(HWND window, bool announce)
{
    if (!IsWindow(window))
        return FALSE;
    if (window->destroying)
        return TRUE;
    // Only a child hears WM_SHOWWINDOW on its way out; a top-level window is hidden silently.
    if (isChildWindow(window) && (window->style & WS_VISIBLE)) {
        ShowWindow(window, SW_HIDE);
    } else if (window->style & WS_VISIBLE) {
        window->style &= ~WS_VISIBLE;
        gtk_widget_hide(window->top);
    }
    if (!isChildWindow(window)) {
        // Owned windows go first, before their owner hears WM_DESTROY, in the order they were
        // made (the newest is on top).
        std::vector<HWND> owned;
        for (auto other = topLevels.rbegin(); other != topLevels.rend(); ++other) {
            if ((*other)->parent == window)
                owned.push_back(*other);
        }
        for (HWND other : owned)
            DestroyWindow(other);
        if (!IsWindow(window) || window->destroying)
            return TRUE;
    }
    std::vector<HWND> gone{window};
    for (size_t i = 0; i < gone.size(); ++i)
        gone.insert(gone.end(), gone[i]->children.begin(), gone[i]->children.end());
    destroyTree(window, announce);
    if (!IsWindow(window))
        return TRUE;
    if (window->placeCheck)
        g_source_remove(window->placeCheck);
    // The GTK widget tree of the window holds its children's widgets too.
    gtk_widget_destroy(window->top);
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        // A handler during the destruction may have handed the focus back to a dying window.
        forgetWindow(*it);
        if (IsWindow(*it))
            platform::destroyWindowRecord(*it);
    }
    return TRUE;
}

}  // namespace

BOOL DestroyWindow(HWND window)
{
    return destroyWindow(window, true);
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(window))
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETTEXT:
        window->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (isTopLevel(window))
            gtk_window_set_title(GTK_WINDOW(window->top), window->title.c_str());
        return TRUE;
    case WM_GETTEXT: {
        auto size = static_cast<size_t>(wParam);
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || size == 0)
            return 0;
        size_t count = std::min(size - 1, window->title.size());
        std::memcpy(buffer, window->title.data(), count);
        buffer[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->title.size());
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_MOUSEWHEEL:
        return isChildWindow(window) ? SendMessage(window->parent, message, wParam, lParam) : 0;
    case WM_SETICON:
        return reinterpret_cast<LRESULT>(platform::setWindowIcon(window, wParam, reinterpret_cast<HICON>(lParam)));
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(platform::windowIcon(window, wParam));
    default: {
        LRESULT result = 0;
        platform::defaultInput(window, message, wParam, lParam, &result);
        return result;
    }
    }
}

// --- visibility and geometry -----------------------------------------------------------------

BOOL ShowWindow(HWND window, int command)
{
    if (!IsWindow(window))
        return FALSE;
    BOOL wasVisible = (window->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    if (show != static_cast<bool>(wasVisible))
        SendMessage(window, WM_SHOWWINDOW, show, 0);
    if (!IsWindow(window))
        return wasVisible;
    if (!show) {
        window->style &= ~WS_VISIBLE;
        gtk_widget_hide(window->top);
        // A hidden window cannot keep the focus: it goes back to the parent.
        if (focusWindow == window || IsChild(window, focusWindow))
            SetFocus(isChildWindow(window) && !window->parent->destroying ? window->parent : nullptr);
        return wasVisible;
    }
    window->style |= WS_VISIBLE;
    gtk_widget_show(window->top);
    if (isTopLevel(window)) {
        GtkWindow* top = GTK_WINDOW(window->top);
        switch (command) {
        case SW_SHOWMAXIMIZED:
            window->style = (window->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            gtk_window_maximize(top);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            window->style = (window->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            gtk_window_iconify(top);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            if (window->style & WS_MAXIMIZE)
                gtk_window_unmaximize(top);
            if (window->style & WS_MINIMIZE)
                gtk_window_deiconify(top);
            window->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
            break;
        default:
            break;
        }
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window)
{
    for (HWND w = window; IsWindow(w); w = isChildWindow(w) ? w->parent : nullptr) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    }
    return IsWindow(window);
}

BOOL IsIconic(HWND window) { return IsWindow(window) && (window->style & WS_MINIMIZE); }
BOOL IsZoomed(HWND window) { return IsWindow(window) && (window->style & WS_MAXIMIZE); }

BOOL MoveWindow(HWND window, int x, int y, int w, int h, BOOL repaint)
{
    if (IsWindow(window) && !isChildWindow(window))
        platform::limitSize(window, &w, &h);
    if (!IsWindow(window))
        return FALSE;
    RECT old = window->rect;
    window->rect = RECT{x, y, x + w, y + h};
    applyGeometry(window);
    platform::sendPositionChanged(window, old);
    if (IsWindow(window) && (old.left != x || old.top != y))
        SendMessage(window, WM_MOVE, 0, MAKELPARAM(x, y));
    if (IsWindow(window) && (width(old) != w || height(old) != h)) {
        SIZE client = platform::clientSizeOf(window);
        SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy));
    }
    if (repaint && IsWindow(window))
        InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

namespace {

// Puts the window just below insertAfter among its siblings, or at the top or the bottom.
void placeInZOrder(HWND window, HWND insertAfter)
{
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        bool topmost = insertAfter == HWND_TOPMOST;
        if (isTopLevel(window))
            gtk_window_set_keep_above(GTK_WINDOW(window->top), topmost);
        window->exStyle = topmost ? (window->exStyle | WS_EX_TOPMOST) : (window->exStyle & ~WS_EX_TOPMOST);
        insertAfter = HWND_TOP;
    }
    auto& siblings = siblingsOf(window);
    if (insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM &&
        (insertAfter == window || std::find(siblings.begin(), siblings.end(), insertAfter) == siblings.end()))
        return;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    if (insertAfter == HWND_BOTTOM)
        siblings.push_back(window);
    else if (insertAfter == HWND_TOP)
        siblings.insert(siblings.begin(), window);
    else
        siblings.insert(std::find(siblings.begin(), siblings.end(), insertAfter) + 1, window);
    if (!isTopLevel(window)) {
        restack(siblings);
        return;
    }
    GdkWindow* gdkWindow = gtk_widget_get_window(window->top);
    if (!gdkWindow)
        return;
    if (insertAfter == HWND_TOP)
        gdk_window_raise(gdkWindow);
    else if (insertAfter == HWND_BOTTOM)
        gdk_window_lower(gdkWindow);
    else if (GdkWindow* above = gtk_widget_get_window(insertAfter->top))
        gdk_window_restack(gdkWindow, above, FALSE);
}

// Runs a geometry query on the user-interface thread, whichever thread asks.
template <typename Query>
BOOL onUiThread(Query query)
{
    if (platform::isUiThread())
        return query();
    BOOL result = FALSE;
    platform::callOnUiThread([&] { result = query(); });
    return result;
}

}  // namespace

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int w, int h, UINT flags)
{
    if (!IsWindow(window))
        return FALSE;
    const RECT& rect = window->rect;
    if (flags & SWP_NOMOVE) { x = rect.left; y = rect.top; }
    if (flags & SWP_NOSIZE) { w = width(rect); h = height(rect); }
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE))
        MoveWindow(window, x, y, w, h, !(flags & SWP_NOREDRAW));
    if (!(flags & SWP_NOZORDER) && IsWindow(window))
        placeInZOrder(window, insertAfter);
    if ((flags & SWP_SHOWWINDOW) && IsWindow(window))
        ShowWindow(window, SW_SHOWNA);
    if ((flags & SWP_HIDEWINDOW) && IsWindow(window))
        ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    return onUiThread([&]() -> BOOL {
        if (!IsWindow(window) || !point)
            return FALSE;
        POINT origin = screenOrigin(window);
        point->x += origin.x;
        point->y += origin.y;
        return TRUE;
    });
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    POINT origin{0, 0};
    if (!point || !ClientToScreen(window, &origin))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    return onUiThread([&]() -> BOOL {
        if (!IsWindow(window) || !rect)
            return FALSE;
        if (isTopLevel(window)) {
            *rect = window->rect;
            return TRUE;
        }
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        *rect = RECT{origin.x, origin.y, origin.x + width(window->rect), origin.y + height(window->rect)};
        return TRUE;
    });
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    return onUiThread([&]() -> BOOL {
        if (!IsWindow(window) || !rect)
            return FALSE;
        SIZE client = platform::clientSizeOf(window);
        *rect = RECT{0, 0, client.cx, client.cy};
        return TRUE;
    });
}

// --- the window tree -------------------------------------------------------------------------

HWND SetParent(HWND child, HWND newParent)
{
    if (!IsWindow(child) || !isChildWindow(child) || (newParent && !IsWindow(newParent)))
        return nullptr;
    HWND old = child->parent;
    if (!newParent || newParent == old)
        return old;
    auto& siblings = old->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    platform::ObjectPtr<GtkWidget> outer(GTK_WIDGET(g_object_ref(child->top)));
    gtk_container_remove(GTK_CONTAINER(old->client), child->top);
    gtk_layout_put(GTK_LAYOUT(newParent->client), child->top, child->rect.left, child->rect.top);
    child->parent = newParent;
    newParent->children.push_back(child);
    restack(newParent->children);
    return old;
}

HWND GetParent(HWND window)
{
    return IsWindow(window) ? window->parent : nullptr;
}

HWND GetWindow(HWND window, UINT command)
{
    if (!IsWindow(window))
        return nullptr;
    if (command == GW_CHILD)
        return window->children.empty() ? nullptr : window->children.front();
    if (command == GW_OWNER)
        return isChildWindow(window) ? nullptr : window->parent;
    const auto& siblings = siblingsOf(window);
    auto self = std::find(siblings.begin(), siblings.end(), window);
    switch (command) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return self + 1 < siblings.end() ? *(self + 1) : nullptr;
    case GW_HWNDPREV: return self != siblings.begin() ? *(self - 1) : nullptr;
    default: return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND window)
{
    if (!IsWindow(parent) || !IsWindow(window))
        return FALSE;
    for (HWND w = window; isChildWindow(w); w = w->parent) {
        if (w->parent == parent)
            return TRUE;
    }
    return FALSE;
}

LONG_PTR GetWindowLongPtr(HWND window, int index)
{
    if (!IsWindow(window))
        return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWL_ID: return window->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value)
{
    LONG_PTR old = GetWindowLongPtr(window, index);
    if (!IsWindow(window))
        return 0;
    switch (index) {
    case GWLP_WNDPROC: window->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWL_ID: window->id = value; break;
    case GWL_STYLE: window->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: window->exStyle = static_cast<DWORD>(value); break;
    case GWLP_USERDATA: window->userData = value; break;
    default: break;
    }
    return old;
}

LONG GetWindowLong(HWND window, int index)
{
    return static_cast<LONG>(GetWindowLongPtr(window, index));
}

LONG SetWindowLong(HWND window, int index, LONG value)
{
    return static_cast<LONG>(SetWindowLongPtr(window, index, index == GWL_STYLE || index == GWL_EXSTYLE
                                                                 ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                                 : value));
}

// --- focus, activation, enabling --------------------------------------------------------------

HWND SetFocus(HWND window)
{
    if (window && !IsWindow(window))
        return nullptr;
    HWND previous = focusWindow;
    if (previous == window)
        return previous;
    focusWindow = window;
    if (IsWindow(previous))
        SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (IsWindow(window) && focusWindow == window) {
        gtk_widget_grab_focus(window->hosted ? window->hosted : window->client);
        // As on Windows, focus in another top-level window activates that window: else the keys
        // would go on to where the window manager put the keyboard.
        HWND topLevel = window;
        while (isChildWindow(topLevel))
            topLevel = topLevel->parent;
        if (isTopLevel(topLevel))
            takeKeyboard(topLevel);
        SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus()
{
    return focusWindow;
}

HWND SetActiveWindow(HWND window)
{
    while (IsWindow(window) && isChildWindow(window))
        window = window->parent;
    if (!IsWindow(window))
        return nullptr;
    HWND previous = activeWindow;
    if (previous == window)
        return previous;
    activeWindow = window;
    if (IsWindow(previous))
        SendMessage(previous, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(window));
    if (IsWindow(window)) {
        if (window->style & WS_VISIBLE)
            gtk_window_present(GTK_WINDOW(window->top));
        SendMessage(window, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(previous));
    }
    return previous;
}

HWND GetActiveWindow()
{
    return activeWindow;
}

BOOL SetForegroundWindow(HWND window)
{
    return SetActiveWindow(window) != nullptr || activeWindow == window;
}

BOOL BringWindowToTop(HWND window)
{
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    if (!IsWindow(window))
        return FALSE;
    BOOL wasDisabled = (window->style & WS_DISABLED) != 0;
    if (static_cast<bool>(enable) == !wasDisabled)
        return wasDisabled;
    window->style = enable ? (window->style & ~WS_DISABLED) : (window->style | WS_DISABLED);
    // A control shows that it is disabled; the controls inside a disabled window keep their look
    // and only lose their input.
    if (window->hosted)
        gtk_widget_set_sensitive(window->client, enable);
    if (!enable && (focusWindow == window || IsChild(window, focusWindow)))
        SetFocus(nullptr);
    SendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    return IsWindow(window) && !(window->style & WS_DISABLED);
}

// --- text ------------------------------------------------------------------------------------

BOOL SetWindowText(HWND window, const char* text)
{
    return IsWindow(window) && SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND window, char* buffer, int size)
{
    if (!IsWindow(window) || !buffer || size <= 0)
        return 0;
    return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window)
{
    return IsWindow(window) ? static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// --- painting --------------------------------------------------------------------------------

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL)
{
    if (!platform::isUiThread()) {
        // A worker hands the rectangle over; the user-interface thread checks the window.
        if (window && !IsWindow(window))
            return FALSE;
        // An empty or inverted rectangle invalidates nothing, and widens nothing.
        if (rect && (width(*rect) <= 0 || height(*rect) <= 0))
            return TRUE;
        std::lock_guard<std::mutex> lock(invalidationMutex);
        mergeInvalidation(window, rect);
        if (!invalidationPosted) {
            invalidationPosted = true;
            g_idle_add_full(G_PRIORITY_DEFAULT, applyInvalidations, nullptr, nullptr);
        }
        return TRUE;
    }
    if (!window) {
        for (HWND top : topLevels)
            gtk_widget_queue_draw(top->top);
        return TRUE;
    }
    if (!IsWindow(window))
        return FALSE;
    if (rect) {
        // An empty or inverted rectangle invalidates nothing.
        if (width(*rect) > 0 && height(*rect) > 0)
            gtk_widget_queue_draw_area(window->client, rect->left, rect->top, width(*rect), height(*rect));
    } else
        gtk_widget_queue_draw(window->client);
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    // GTK paints at its next frame; the queued area is drawn then.
    return IsWindow(window);
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (!IsWindow(window) || !paint)
        return nullptr;
    paint->hdc = platform::createContextFor(window->paintContext);
    paint->fErase = FALSE;
    paint->rcPaint = RECT{0, 0, 0, 0};
    // Like the update region, the draw signal's area is handed out and erased once; a second
    // BeginPaint in the same paint finds nothing left to do. Outside a draw signal the whole
    // client area counts.
    if (window->paintContext && !window->erasePending)
        return paint->hdc;
    window->erasePending = false;
    paint->rcPaint = RECT{0, 0, width(window->rect), height(window->rect)};
    if (window->paintContext) {
        double x1, y1, x2, y2;
        cairo_clip_extents(window->paintContext, &x1, &y1, &x2, &y2);
        paint->rcPaint = RECT{static_cast<LONG>(x1), static_cast<LONG>(y1), static_cast<LONG>(x2), static_cast<LONG>(y2)};
    }
    paint->fErase = !SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0);
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (paint)
        platform::deleteContext(paint->hdc);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    GdkRectangle area{0, 0, 1024, 768};
    GdkDisplay* display = platform::hasDisplay() ? gdk_display_get_default() : nullptr;
    if (display) {
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (!monitor)
            monitor = gdk_display_get_monitor(display, 0);
        if (monitor)
            gdk_monitor_get_workarea(monitor, &area);
    }
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return area.width;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN: return area.height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CYMENU: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    default: return 0;
    }
}
