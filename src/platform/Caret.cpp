// The caret, drawn by the window layer after the window painted, so that blinking costs the window
// a repaint of the caret's rectangle only.
#include "platform/Caret.h"

#include "platform/WindowInternal.h"

namespace {

// User-interface thread only.
struct Caret {
    HWND window = nullptr;
    int width = 0, height = 0;
    POINT pos{0, 0};
    int hidden = 1;    // ShowCaret calls still missing
    bool lit = false;  // the blink phase
    guint blinkSource = 0;
};
Caret caret;

RECT caretRect()
{
    return RECT{caret.pos.x, caret.pos.y, caret.pos.x + caret.width, caret.pos.y + caret.height};
}

void invalidateCaret()
{
    if (IsWindow(caret.window)) {
        RECT rect = caretRect();
        InvalidateRect(caret.window, &rect, FALSE);
    }
}

gboolean blink(gpointer)
{
    caret.lit = !caret.lit;
    invalidateCaret();
    return G_SOURCE_CONTINUE;
}

void stopBlinking()
{
    if (caret.blinkSource)
        g_source_remove(caret.blinkSource);
    caret.blinkSource = 0;
}

// Lit at once, then blinking: a caret that moves or appears is seen where it is.
void restartBlinking()
{
    stopBlinking();
    if (caret.hidden > 0 || !caret.window)
        return;
    caret.lit = true;
    invalidateCaret();
    caret.blinkSource = g_timeout_add(GetCaretBlinkTime(), blink, nullptr);
}

}  // namespace

namespace platform {

void drawCaret(HWND window, cairo_t* cairo)
{
    if (window != caret.window || caret.hidden > 0 || !caret.lit)
        return;
    cairo_save(cairo);
    cairo_set_operator(cairo, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_rectangle(cairo, caret.pos.x, caret.pos.y, caret.width, caret.height);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

void forgetCaret(HWND window)
{
    if (caret.window == window)
        DestroyCaret();
}

}  // namespace platform

BOOL CreateCaret(HWND window, HBITMAP, int width, int height)
{
    if (!IsWindow(window))
        return FALSE;
    DestroyCaret();
    caret.window = window;
    caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    return TRUE;
}

BOOL DestroyCaret()
{
    if (!caret.window)
        return FALSE;
    stopBlinking();
    if (caret.lit && caret.hidden == 0)
        invalidateCaret();
    caret = Caret{};
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    if (!caret.window)
        return FALSE;
    if (caret.hidden == 0 && caret.lit)
        invalidateCaret();
    caret.pos = POINT{x, y};
    platform::placeInputMethod(caret.window, caretRect());
    restartBlinking();
    return TRUE;
}

BOOL GetCaretPos(POINT* point)
{
    if (!caret.window || !point)
        return FALSE;
    *point = caret.pos;
    return TRUE;
}

BOOL ShowCaret(HWND window)
{
    if (!caret.window || (window && window != caret.window) || caret.hidden == 0)
        return FALSE;
    if (--caret.hidden == 0)
        restartBlinking();
    return TRUE;
}

BOOL HideCaret(HWND window)
{
    if (!caret.window || (window && window != caret.window))
        return FALSE;
    if (caret.hidden++ == 0) {
        stopBlinking();
        if (caret.lit)
            invalidateCaret();
        caret.lit = false;
    }
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    gint cycle = 1200;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-cursor-blink-time", &cycle, nullptr);
    return static_cast<UINT>(std::max(cycle / 2, 100));
}
