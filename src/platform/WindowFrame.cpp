// Size limits and icons of top-level windows, handed to GTK and through it to the window manager.
#include "platform/WindowFrame.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/ImageList.h"
#include "platform/WindowInternal.h"

namespace {

// Without limits of its own a window may take any size GTK allows.
constexpr LONG unlimited = 32767;
// The GdkGeometry last asked for hangs on the GtkWindow under this key: askForLimits writes it,
// limitSize reads it.
const char* const limitsKey = "pendrix-size-limits";

// Any kind but ICON_SMALL gives the big icon's key, so windowIcon answers an unknown kind with the
// big icon, while setWindowIcon refuses it.
const char* iconKey(WPARAM kind)
{
    return kind == ICON_SMALL ? "pendrix-icon-small" : "pendrix-icon-big";
}

// IsWindow comes first, because top may be read only through a live handle.
bool isTopLevel(HWND window)
{
    return IsWindow(window) && GTK_IS_WINDOW(window->top);
}

// The window manager gets both icons; it picks the size it shows.
void applyIcons(HWND window)
{
    GList* images = nullptr;
    for (WPARAM kind : {ICON_BIG, ICON_SMALL}) {
        if (GdkPixbuf* image = platform::iconImage(platform::windowIcon(window, kind)))
            images = g_list_append(images, image);
    }
    // GTK takes its own references to the images, so the list and the references it holds are
    // released right after. With no image at all the list is null, which clears the window's own
    // icons.
    gtk_window_set_icon_list(GTK_WINDOW(window->top), images);
    g_list_free_full(images, g_object_unref);
}

// The limits are asked for when the window is first shown, before the window manager sees it;
// a size outside them is corrected then.
void onFirstShown(GtkWidget*, gpointer data)
{
    auto window = static_cast<HWND>(data);
    int width = window->rect.right - window->rect.left, height = window->rect.bottom - window->rect.top;
    platform::askForLimits(window);
    platform::limitSize(window, &width, &height);
    // The window procedure ran inside askForLimits and may have destroyed the window, so the
    // handle is tested before its rectangle is read again.
    if (IsWindow(window) &&
        (width != window->rect.right - window->rect.left || height != window->rect.bottom - window->rect.top)) {
        RECT old = window->rect;
        window->rect.right = window->rect.left + width;
        window->rect.bottom = window->rect.top + height;
        gtk_window_resize(GTK_WINDOW(window->top), width, height);
        // This too can end in the window's destruction, hence the second test before WM_SIZE.
        platform::sendPositionChanged(window, old);
        if (IsWindow(window))
            SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }
}

}  // namespace

namespace platform {

void prepareTopLevel(HWND window, const WNDCLASSEX& windowClass)
{
    if (!isTopLevel(window))
        return;
    // Only the handles are stored, without a destroy function: the GtkWindow does not own the
    // icons.
    g_object_set_data(G_OBJECT(window->top), iconKey(ICON_BIG), windowClass.hIcon);
    g_object_set_data(G_OBJECT(window->top), iconKey(ICON_SMALL), windowClass.hIconSm);
    if (windowClass.hIcon || windowClass.hIconSm)
        applyIcons(window);
    g_signal_connect(window->top, "realize", G_CALLBACK(onFirstShown), window);
}

void askForLimits(HWND window)
{
    if (!isTopLevel(window))
        return;
    // These values stand when the window procedure leaves the structure alone: any size from 1 to
    // 32767. Of the answer only the two track sizes are read back.
    MINMAXINFO info{};
    info.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    info.ptMinTrackSize = POINT{1, 1};
    info.ptMaxTrackSize = POINT{unlimited, unlimited};
    SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (!IsWindow(window))
        return;
    auto* limits = new GdkGeometry{};
    limits->min_width = std::clamp<LONG>(info.ptMinTrackSize.x, 1, unlimited);
    limits->min_height = std::clamp<LONG>(info.ptMinTrackSize.y, 1, unlimited);
    // The minimum is the lower bound here, so the maximum can't fall below it: a minimum of 500
    // with a maximum of 300 gives 500 for both. limitSize relies on this order, as std::clamp
    // needs low <= high.
    limits->max_width = std::clamp<LONG>(info.ptMaxTrackSize.x, limits->min_width, unlimited);
    limits->max_height = std::clamp<LONG>(info.ptMaxTrackSize.y, limits->min_height, unlimited);
    // The position stays the program's own, as CreateWindowEx asked.
    auto hints = static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE | GDK_HINT_USER_POS);
    gtk_window_set_geometry_hints(GTK_WINDOW(window->top), nullptr, limits, hints);
    // The GtkWindow now owns the limits; storing new ones under the key deletes those before.
    g_object_set_data_full(G_OBJECT(window->top), limitsKey, limits,
                           [](gpointer given) { delete static_cast<GdkGeometry*>(given); });
}

void limitSize(HWND window, int* width, int* height)
{
    if (!isTopLevel(window))
        return;
    // Null until askForLimits has run for the window; the size then stays as given.
    auto* limits = static_cast<GdkGeometry*>(g_object_get_data(G_OBJECT(window->top), limitsKey));
    if (!limits)
        return;
    *width = std::clamp(*width, limits->min_width, limits->max_width);
    *height = std::clamp(*height, limits->min_height, limits->max_height);
}

HICON setWindowIcon(HWND window, WPARAM kind, HICON icon)
{
    if (!isTopLevel(window) || (kind != ICON_SMALL && kind != ICON_BIG))
        return nullptr;
    // Read before the new handle overwrites it. A null icon is accepted and removes that kind.
    HICON previous = windowIcon(window, kind);
    g_object_set_data(G_OBJECT(window->top), iconKey(kind), icon);
    applyIcons(window);
    return previous;
}

HICON windowIcon(HWND window, WPARAM kind)
{
    if (!isTopLevel(window))
        return nullptr;
    return static_cast<HICON>(g_object_get_data(G_OBJECT(window->top), iconKey(kind)));
}

}  // namespace platform

// One pass finds both the monitor with the largest overlap and the nearest one; flags matter only
// when nothing overlaps, as with an empty rectangle.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!rect || !display)
        return nullptr;
    GdkMonitor* best = nullptr;
    long bestArea = 0;
    long nearest = -1;
    GdkMonitor* nearestMonitor = nullptr;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        // Overlap of the two spans, zero or negative when they are apart. A rectangle from x 1800
        // to 2100 over monitors 0-1920 and 1920-3840 has widths 120 and 180, so at equal height
        // the second wins. On equal areas the earlier monitor stays.
        long width = std::min<long>(rect->right, area.x + area.width) - std::max<long>(rect->left, area.x);
        long height = std::min<long>(rect->bottom, area.y + area.height) - std::max<long>(rect->top, area.y);
        if (width > 0 && height > 0 && width * height > bestArea) {
            best = monitor;
            bestArea = width * height;
        }
        // Gap between the spans, 0 where they meet: a rectangle starting at x 2000 is 80 from a
        // monitor ending at 1920. Squared distances are compared, which keeps the order without a
        // root.
        long dx = std::max<long>({0, area.x - rect->right, rect->left - (area.x + area.width)});
        long dy = std::max<long>({0, area.y - rect->bottom, rect->top - (area.y + area.height)});
        if (nearest < 0 || dx * dx + dy * dy < nearest) {
            nearest = dx * dx + dy * dy;
            nearestMonitor = monitor;
        }
    }
    if (!best && flags == MONITOR_DEFAULTTONEAREST)
        best = nearestMonitor;
    // GDK may know no primary monitor; the first one then stands in.
    if (!best && flags == MONITOR_DEFAULTTOPRIMARY)
        best = gdk_display_get_primary_monitor(display) ? gdk_display_get_primary_monitor(display)
                                                          : gdk_display_get_monitor(display, 0);
    // The handle is the GdkMonitor pointer itself, with no reference taken for the caller.
    return reinterpret_cast<HMONITOR>(best);
}
