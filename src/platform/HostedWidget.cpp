// Drawing of hosted GTK widgets: owner-drawn buttons ask their parent with WM_DRAWITEM, and the
// parent's WM_CTLCOLOR* answer colours the widget.
#include <cstdio>
#include <string>

#include "platform/DeviceContext.h"
#include "platform/OwnerDraw.h"
#include "platform/WindowInternal.h"

namespace {

UINT colourMessageOf(GtkWidget* widget)
{
    if (GTK_IS_ENTRY(widget) || GTK_IS_TEXT_VIEW(widget))
        return WM_CTLCOLOREDIT;
    if (GTK_IS_BUTTON(widget))
        return WM_CTLCOLORBTN;
    if (GTK_IS_TREE_VIEW(widget) || GTK_IS_LIST_BOX(widget))
        return WM_CTLCOLORLISTBOX;
    if (GTK_IS_SCROLLBAR(widget))
        return WM_CTLCOLORSCROLLBAR;
    return WM_CTLCOLORSTATIC;
}

std::string cssColour(COLORREF colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return text;
}

// Asks the parent for the colours at each paint; changed colours restyle the widget, which then
// paints again with them. Parents may answer a new brush of the same colour at each paint.
gboolean onHostedDraw(GtkWidget* widget, cairo_t*, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (!platform::isChildWindow(window))
        return FALSE;
    HDC dc = platform::createContextFor(nullptr);
    auto brush = reinterpret_cast<HBRUSH>(SendMessage(window->parent, colourMessageOf(widget),
                                                      reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
    std::string css;
    // Themed scroll bars keep the theme's colours, as they do on Windows; in the parent's colour a
    // bar with nothing to scroll would vanish into it.
    if (brush && !GTK_IS_SCROLLBAR(widget)) {
        std::string back = brush->hollow ? "transparent" : cssColour(brush->brushColour);
        css = "* { color: " + cssColour(dc->state.textColour) + "; background-color: " + back +
              "; background-image: none; }";
    }
    platform::deleteContext(dc);
    if (!IsWindow(window) || window->hostedStyle == css)
        return FALSE;
    window->hostedStyle = css;
    // A group box's colours are its caption's: its frame stays open to what lies behind it.
    GtkWidget* coloured = GTK_IS_FRAME(widget) && gtk_frame_get_label_widget(GTK_FRAME(widget))
                              ? gtk_frame_get_label_widget(GTK_FRAME(widget))
                              : widget;
    GtkStyleContext* style = gtk_widget_get_style_context(coloured);
    if (!window->hostedCss) {
        window->hostedCss.reset(gtk_css_provider_new());
        gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(window->hostedCss.get()),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gtk_css_provider_load_from_data(window->hostedCss.get(), css.c_str(), -1, nullptr);
    return FALSE;
}

gboolean onOwnerDraw(GtkWidget* widget, cairo_t* cairo, gpointer data)
{
    auto window = static_cast<HWND>(data);
    if (!platform::isChildWindow(window))
        return FALSE;
    GtkStateFlags flags = gtk_widget_get_state_flags(widget);
    UINT state = 0;
    if (flags & GTK_STATE_FLAG_ACTIVE) state |= ODS_SELECTED;
    if (flags & GTK_STATE_FLAG_PRELIGHT) state |= ODS_HOTLIGHT;
    if (gtk_widget_has_focus(widget)) state |= ODS_FOCUS;
    if (!gtk_widget_is_sensitive(widget)) state |= ODS_DISABLED;
    HDC dc = platform::createContextFor(cairo);
    DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(window->id), 0, ODA_DRAWENTIRE, state, window, dc,
                        RECT{0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)}, 0};
    SendMessage(window->parent, WM_DRAWITEM, static_cast<WPARAM>(window->id), reinterpret_cast<LPARAM>(&item));
    platform::deleteContext(dc);
    return TRUE;  // the parent drew all of it
}

}  // namespace

namespace platform {

void connectHostedDrawing(HWND window, GtkWidget* widget)
{
    if (GTK_IS_BUTTON(widget) && (window->style & BS_TYPEMASK) == BS_OWNERDRAW)
        g_signal_connect(widget, "draw", G_CALLBACK(onOwnerDraw), window);
    else
        g_signal_connect(widget, "draw", G_CALLBACK(onHostedDraw), window);
}

}  // namespace platform
