// Window scroll bars: GtkScrollbars in a child's outer widget, turned into WM_HSCROLL/WM_VSCROLL.
#include "platform/ScrollBar.h"

#include <algorithm>

#include "platform/WindowInternal.h"

namespace {

ScrollBarState* barOf(HWND window, int bar)
{
    if (!IsWindow(window) || bar < SB_HORZ || bar > SB_CTL || !window->scrollBars[bar].bar)
        return nullptr;
    return &window->scrollBars[bar];
}

int indexOf(HWND window, GtkWidget* bar)
{
    for (int index : {SB_VERT, SB_CTL}) {
        if (window->scrollBars[index].bar == bar)
            return index;
    }
    return SB_HORZ;
}

// A window's own bar tells the window; a scroll-bar control tells its parent, naming itself.
void sendScroll(HWND window, int index, WPARAM wParam)
{
    if (index == SB_CTL) {
        bool vertical = gtk_orientable_get_orientation(GTK_ORIENTABLE(window->scrollBars[SB_CTL].bar)) ==
                        GTK_ORIENTATION_VERTICAL;
        if (window->parent)
            SendMessage(window->parent, vertical ? WM_VSCROLL : WM_HSCROLL, wParam, reinterpret_cast<LPARAM>(window));
        return;
    }
    SendMessage(window, index == SB_VERT ? WM_VSCROLL : WM_HSCROLL, wParam, 0);
}

// Thickness across the bar: the metric, or more where the theme needs more.
int thickness(GtkWidget* bar, int index)
{
    int minimum = 0, natural = 0;
    if (index == SB_VERT)
        gtk_widget_get_preferred_width(bar, &minimum, &natural);
    else
        gtk_widget_get_preferred_height(bar, &minimum, &natural);
    return natural;
}

// The adjustment shows the state; Windows' highest position is max - page + 1, GTK's upper - page.
void showState(const ScrollBarState& state)
{
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(state.bar));
    double page = std::max(state.page, 1);
    gtk_adjustment_configure(adjustment, state.pos, state.min, state.max + 1.0, 1, page, page);
}

int highestPos(const ScrollBarState& state)
{
    return std::max(state.min, state.max - std::max(state.page - 1, 0));
}

gboolean onChangeValue(GtkRange* range, GtkScrollType scroll, gdouble value, gpointer data)
{
    auto window = static_cast<HWND>(data);
    int index = indexOf(window, GTK_WIDGET(range));
    ScrollBarState& state = window->scrollBars[index];
    int code;
    switch (scroll) {
    case GTK_SCROLL_STEP_BACKWARD: case GTK_SCROLL_STEP_UP: case GTK_SCROLL_STEP_LEFT: code = SB_LINEUP; break;
    case GTK_SCROLL_STEP_FORWARD: case GTK_SCROLL_STEP_DOWN: case GTK_SCROLL_STEP_RIGHT: code = SB_LINEDOWN; break;
    case GTK_SCROLL_PAGE_BACKWARD: case GTK_SCROLL_PAGE_UP: case GTK_SCROLL_PAGE_LEFT: code = SB_PAGEUP; break;
    case GTK_SCROLL_PAGE_FORWARD: case GTK_SCROLL_PAGE_DOWN: case GTK_SCROLL_PAGE_RIGHT: code = SB_PAGEDOWN; break;
    case GTK_SCROLL_START: code = SB_TOP; break;
    case GTK_SCROLL_END: code = SB_BOTTOM; break;
    case GTK_SCROLL_JUMP: {
        // The thumb follows the pointer; the window hears where it is and decides at the release.
        state.dragging = true;
        state.trackPos = std::clamp(static_cast<int>(value + 0.5), state.min, highestPos(state));
        sendScroll(window, index, MAKEWPARAM(SB_THUMBTRACK, static_cast<unsigned>(state.trackPos)));
        return FALSE;
    }
    default: return TRUE;
    }
    // The window moves the bar itself, with SetScrollInfo, as it scrolls.
    sendScroll(window, index, static_cast<WPARAM>(code));
    return TRUE;
}

gboolean onRelease(GtkWidget* bar, GdkEventButton*, gpointer data)
{
    auto window = static_cast<HWND>(data);
    int index = indexOf(window, bar);
    ScrollBarState& state = window->scrollBars[index];
    if (state.dragging) {
        // The track position is still what GetScrollInfo tells while the window takes it.
        sendScroll(window, index, MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(state.trackPos)));
        if (!IsWindow(window))
            return FALSE;
        window->scrollBars[index].dragging = false;
    }
    if (!IsWindow(window))
        return FALSE;
    sendScroll(window, index, SB_ENDSCROLL);
    // A position the window did not take goes back to where the window keeps it.
    if (IsWindow(window))
        showState(window->scrollBars[index]);
    return FALSE;
}

void setShown(HWND window, int index, bool shown)
{
    ScrollBarState& state = window->scrollBars[index];
    DWORD style = index == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    window->style = shown ? (window->style | style) : (window->style & ~style);
    if (state.shown == shown)
        return;
    state.shown = shown;
    gtk_widget_set_visible(state.bar, shown);
    platform::clientResized(window);
}

}  // namespace

namespace platform {

void createScrollBars(HWND window)
{
    GtkWidget* grid = gtk_bin_get_child(GTK_BIN(window->top));
    for (int index : {SB_HORZ, SB_VERT}) {
        ScrollBarState& state = window->scrollBars[index];
        bool vertical = index == SB_VERT;
        state.bar = gtk_scrollbar_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, nullptr);
        gtk_widget_set_size_request(state.bar, vertical ? GetSystemMetrics(SM_CXVSCROLL) : -1,
                                    vertical ? -1 : GetSystemMetrics(SM_CYHSCROLL));
        gtk_grid_attach(GTK_GRID(grid), state.bar, vertical ? 1 : 0, vertical ? 0 : 1, 1, 1);
        showState(state);
        g_signal_connect(state.bar, "change-value", G_CALLBACK(onChangeValue), window);
        g_signal_connect(state.bar, "button-release-event", G_CALLBACK(onRelease), window);
        state.shown = window->style & (vertical ? WS_VSCROLL : WS_HSCROLL);
        gtk_widget_set_visible(state.bar, state.shown);
    }
}

GtkWidget* createControlBar(HWND window, bool vertical)
{
    ScrollBarState& state = window->scrollBars[SB_CTL];
    state.bar = gtk_scrollbar_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, nullptr);
    state.shown = true;
    showState(state);
    g_signal_connect(state.bar, "change-value", G_CALLBACK(onChangeValue), window);
    g_signal_connect(state.bar, "button-release-event", G_CALLBACK(onRelease), window);
    return state.bar;
}

SIZE clientSizeOf(HWND window)
{
    SIZE size{window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    if (window->scrollBars[SB_VERT].shown)
        size.cx -= thickness(window->scrollBars[SB_VERT].bar, SB_VERT);
    if (window->scrollBars[SB_HORZ].shown)
        size.cy -= thickness(window->scrollBars[SB_HORZ].bar, SB_HORZ);
    return SIZE{std::max<LONG>(size.cx, 0), std::max<LONG>(size.cy, 0)};
}

}  // namespace platform

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL)
{
    ScrollBarState* state = barOf(window, bar);
    if (!state || !info)
        return 0;
    if (info->fMask & SIF_RANGE) {
        state->min = info->nMin;
        state->max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        state->page = static_cast<int>(std::min<UINT>(info->nPage, static_cast<UINT>(state->max - state->min + 1)));
    if (info->fMask & SIF_POS)
        state->pos = info->nPos;
    state->pos = std::clamp(state->pos, state->min, highestPos(*state));
    showState(*state);
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        bool scrolls = state->page > 0 ? state->max - state->min + 1 > state->page : state->max > state->min;
        if (info->fMask & SIF_DISABLENOSCROLL) {
            EnableScrollBar(window, static_cast<UINT>(bar), scrolls ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
        } else if (bar != SB_CTL && !state->resizing && state->shown != scrolls &&
                   (window->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL) || scrolls)) {
            // The window answers the new client size with new pages; meanwhile the bar keeps its
            // place. A content that follows the client, as a zoom to fit does, would else make it
            // come and go for ever.
            state->resizing = true;
            setShown(window, bar, scrolls);
            if (!IsWindow(window))
                return 0;
            state->resizing = false;
        }
    }
    return state->pos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info)
{
    ScrollBarState* state = barOf(window, bar);
    if (!state || !info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = state->min;
        info->nMax = state->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = static_cast<UINT>(state->page);
    if (info->fMask & SIF_POS)
        info->nPos = state->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = state->dragging ? state->trackPos : state->pos;
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw)
{
    int old = GetScrollPos(window, bar);
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(window, bar, &info, redraw);
    return old;
}

int GetScrollPos(HWND window, int bar)
{
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw)
{
    SCROLLINFO info{sizeof info, SIF_RANGE, min, max, 0, 0, 0};
    return barOf(window, bar) && (SetScrollInfo(window, bar, &info, redraw), TRUE);
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    if (bar == SB_BOTH)
        return ShowScrollBar(window, SB_HORZ, show) && ShowScrollBar(window, SB_VERT, show);
    // A scroll-bar control is shown or hidden as a whole.
    if (bar == SB_CTL) {
        if (!IsWindow(window))
            return FALSE;
        ShowWindow(window, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    if (!barOf(window, bar))
        return FALSE;
    setShown(window, bar, show);
    return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows)
{
    if (bar == SB_BOTH)
        return EnableScrollBar(window, SB_HORZ, arrows) && EnableScrollBar(window, SB_VERT, arrows);
    ScrollBarState* state = barOf(window, static_cast<int>(bar));
    if (!state)
        return FALSE;
    // GTK scroll bars have no arrows of their own to disable one by one.
    state->enabled = arrows != ESB_DISABLE_BOTH;
    gtk_widget_set_sensitive(state->bar, state->enabled);
    return TRUE;
}

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN, RECT* updateRect,
                   UINT flags)
{
    if (!IsWindow(window))
        return 0;
    SIZE client = platform::clientSizeOf(window);
    RECT area = scroll ? *scroll : RECT{0, 0, client.cx, client.cy};
    if (clip) {
        area = RECT{std::max(area.left, clip->left), std::max(area.top, clip->top), std::min(area.right, clip->right),
                    std::min(area.bottom, clip->bottom)};
    }
    if (flags & SW_SCROLLCHILDREN) {
        for (HWND child : std::vector<HWND>(window->children)) {
            if (IsWindow(child)) {
                const RECT& r = child->rect;
                MoveWindow(child, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top, FALSE);
            }
        }
    }
    // Nothing of the old picture is kept, so the whole area is what must be painted again.
    if (flags & (SW_INVALIDATE | SW_ERASE))
        InvalidateRect(window, &area, (flags & SW_ERASE) != 0);
    if (updateRect)
        *updateRect = area;
    return (dx == 0 && dy == 0) || area.right <= area.left || area.bottom <= area.top ? NULLREGION : SIMPLEREGION;
}
