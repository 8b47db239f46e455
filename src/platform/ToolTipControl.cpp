// The tooltip class: its tools are areas of other windows; GTK's tooltip machinery shows the tip
// over them, whose text the tool's window gives through TTN_GETDISPINFO. Tracking tools show in a
// tip window of their own where the program puts them.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ControlInternal.h"

namespace {

using platform::controlData;

// One area of a window that has a tip, known by the pair of window and id. With TTF_IDISHWND the
// whole window counts and rect is not looked at; with TTF_TRACK the tool is left to track and
// never answers a pointer query.
struct Tool {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT flags = 0;
    RECT rect{};
    bool callback = false;
    std::string text;
};

// What a tip shows: the title's icon beside the title and text.
struct TipView {
    GtkWidget* box = nullptr;
    GtkWidget* icon = nullptr;
    GtkWidget* label = nullptr;
};

// What one tip window keeps between messages. Tools are held by value and showing is an index into
// them, so it must be given up before a tool is erased. maxWidth and autoPop use values of 0 or
// less for no limit and no timeout.
struct ToolTipData : platform::ControlData {
    std::vector<Tool> tools;
    TipView view;                // what GTK's tip shows; its box held here and by GTK while it shows
    GtkWidget* popup = nullptr;  // the tracking tip: a tooltip-styled popup holding trackView
    TipView trackView;
    bool popped = false;         // TTM_POP: no tip until the pointer moves on
    POINT popPoint{0, 0};
    std::string title;
    int titleIcon = 0;
    int maxWidth = -1;
    int autoPop = -1;
    guint autoPopSource = 0;  // hides GTK's tip autoPop ms after it showed
    bool active = true;
    int showing = -1;  // the index of the tool whose tip shows
    POINT trackPoint{0, 0};
    ~ToolTipData() override
    {
        // The timer holds the bare tip handle, so it must be gone before the data is. Destroying
        // the popup takes trackView with it, while the box of view belongs to no window of ours
        // and only needs its reference dropped.
        stopAutoPop();
        if (popup)
            gtk_widget_destroy(popup);
        if (view.box)
            g_object_unref(view.box);
    }
    // May be called when no timer runs: the id is set to 0 after the removal, so a second call
    // does not remove a source that no longer exists.
    void stopAutoPop()
    {
        if (autoPopSource)
            g_source_remove(autoPopSource);
        autoPopSource = 0;
    }
};

ToolTipData& dataOf(HWND tip) { return controlData<ToolTipData>(tip); }

// A tool is found only when both window and id match, as two windows may use the same id. The
// pointer goes into the tools vector and holds only until a tool is added or erased.
Tool* findTool(ToolTipData& data, const TOOLINFO* info)
{
    if (!info)
        return nullptr;
    for (Tool& tool : data.tools) {
        if (tool.window == info->hwnd && tool.id == info->uId)
            return &tool;
    }
    return nullptr;
}

void storeText(Tool& tool, const char* text)
{
    // LPSTR_TEXTCALLBACK is a marker and not the address of a string, so it is told apart before
    // anything is copied. A null text is stored as an empty one, for which fill shows no tip.
    tool.callback = text == LPSTR_TEXTCALLBACK;
    tool.text = tool.callback || !text ? "" : text;
}

// The tool's text, asked of its window when the tool has none of its own.
std::string textOf(HWND tip, const Tool& tool)
{
    if (!tool.callback)
        return tool.text;
    // The zeroed struct makes an unanswered request end as an empty text. The window may point
    // lpszText at its own string or write into szText; the pointer is taken first, and the text is
    // copied into the result before info goes away.
    NMTTDISPINFO info{};
    info.hdr = NMHDR{tip, tool.id, TTN_GETDISPINFO};
    if (IsWindow(tool.window))
        SendMessage(tool.window, WM_NOTIFY, static_cast<WPARAM>(tool.id), reinterpret_cast<LPARAM>(&info));
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK)
        return info.lpszText;
    return info.szText;
}

// The icons of a title: 1 information, 2 warning, 3 error.
const char* titleIconName(int icon)
{
    static const char* const names[] = {"dialog-information-symbolic", "dialog-warning-symbolic",
                                        "dialog-error-symbolic"};
    return icon >= 1 && icon <= 3 ? names[icon - 1] : nullptr;
}

// Fills the tip's view; false when there is nothing to show.
bool fill(HWND tip, const Tool& tool, const TipView& view)
{
    GtkWidget* label = view.label;
    ToolTipData& data = dataOf(tip);
    std::string text = textOf(tip, tool);
    // Asking for the text runs the tool window's code, which may have destroyed the tip, so the
    // tip is tested again before its data and labels are used.
    if (text.empty() || !IsWindow(tip))
        return false;
    platform::GCharPtr body(g_markup_escape_text(text.c_str(), -1));
    std::string markup = body.get();
    const char* iconName = data.title.empty() ? nullptr : titleIconName(data.titleIcon);
    if (!data.title.empty()) {
        platform::GCharPtr title(g_markup_escape_text(data.title.c_str(), -1));
        markup = "<b>" + std::string(title.get()) + "</b>\n" + markup;
    }
    if (iconName)
        gtk_image_set_from_icon_name(GTK_IMAGE(view.icon), iconName, GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_widget_set_visible(view.icon, iconName != nullptr);
    gtk_label_set_markup(GTK_LABEL(label), markup.c_str());
    // The width limit is in pixels; the label counts characters of its font's average width.
    int chars = -1;
    if (data.maxWidth > 0) {
        PangoFontMetrics* metrics = pango_context_get_metrics(gtk_widget_get_pango_context(label), nullptr, nullptr);
        int charWidth = std::max(pango_font_metrics_get_approximate_char_width(metrics),
                                 pango_font_metrics_get_approximate_digit_width(metrics));
        pango_font_metrics_unref(metrics);
        // Pango measures in 1/PANGO_SCALE pixels, so the limit is scaled up before the division.
        // With a limit of 300 pixels and an average width of 7 pixels (7168 units), 307200 / 7168
        // gives 42 characters. A very small limit still leaves one character, and -1 means no
        // limit and no wrapping.
        chars = std::max(data.maxWidth * PANGO_SCALE / std::max(charWidth, 1), 1);
    }
    gtk_label_set_line_wrap(GTK_LABEL(label), chars > 0);
    gtk_label_set_max_width_chars(GTK_LABEL(label), chars);
    return true;
}

void notifyTool(HWND tip, const Tool& tool, UINT code)
{
    NMHDR header{tip, tool.id, code};
    if (IsWindow(tool.window))
        SendMessage(tool.window, WM_NOTIFY, static_cast<WPARAM>(tool.id), reinterpret_cast<LPARAM>(&header));
}

// GTK asks this at pointer moves over a tool's window; TRUE shows the tip and FALSE shows none.
// The first tool that matches and has a text wins, so a tool with an empty text lets a later one
// answer.
gboolean onQueryTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer data)
{
    auto tip = static_cast<HWND>(data);
    if (!IsWindow(tip))
        return FALSE;
    ToolTipData& tipData = dataOf(tip);
    // The distance is the sum of both axes: from (10, 10) to (12, 13) is 5 and ends the pop, to
    // (12, 12) is 4 and does not. Each refused query moves popPoint, so the next distance counts
    // from there.
    if (tipData.popped && std::abs(x - tipData.popPoint.x) + std::abs(y - tipData.popPoint.y) > 4)
        tipData.popped = false;
    if (!tipData.active || tipData.popped) {
        tipData.popPoint = POINT{x, y};
        return FALSE;
    }
    for (Tool& tool : tipData.tools) {
        if (tool.flags & TTF_TRACK)
            continue;
        const RECT& r = tool.rect;
        // The right and bottom edges lie outside: a rect from 10 to 20 takes x 19 but not 20. A
        // query from the keyboard has no pointer position to test, so it passes for any tool.
        bool inside = keyboard || (tool.flags & TTF_IDISHWND) || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
        if (inside && IsWindow(tool.window) && tool.window->client && fill(tip, tool, tipData.view)) {
            // Set before GTK maps the box, since onTipMap reads the index to tell the right tool
            // of TTN_SHOW.
            tipData.showing = static_cast<int>(&tool - tipData.tools.data());
            gtk_tooltip_set_custom(tooltip, tipData.view.box);
            return TRUE;
        }
    }
    return FALSE;
}

// Hides the tip until the pointer moves on.
void pop(HWND tip)
{
    ToolTipData& data = dataOf(tip);
    gtk_widget_hide(data.popup);
    data.popped = true;
    // GTK's tip window goes when it is hidden; it asks again, and hears no, at the next move.
    if (gtk_widget_get_mapped(data.view.box))
        gtk_widget_hide(gtk_widget_get_toplevel(data.view.box));
}

gboolean popAfterItsTime(gpointer data)
{
    auto tip = static_cast<HWND>(data);
    // The source ends by itself through G_SOURCE_REMOVE. The id is cleared before pop because
    // hiding the tip runs onTipUnmap, whose stopAutoPop would otherwise remove the source that is
    // running now.
    dataOf(tip).autoPopSource = 0;
    pop(tip);
    return G_SOURCE_REMOVE;
}

// Connected to the box of view and to the popup, so both kinds of tip report TTN_SHOW here. The
// timer is started afresh at each showing, and the index is tested against the tools before it is
// used.
void onTipMap(GtkWidget* widget, gpointer data)
{
    auto tip = static_cast<HWND>(data);
    ToolTipData& tipData = dataOf(tip);
    // A tracking tip stays until the program ends it.
    if (widget != tipData.popup && tipData.autoPop > 0) {
        tipData.stopAutoPop();
        tipData.autoPopSource = g_timeout_add(static_cast<guint>(tipData.autoPop), popAfterItsTime, tip);
    }
    if (tipData.showing >= 0 && tipData.showing < static_cast<int>(tipData.tools.size()))
        notifyTool(tip, tipData.tools[static_cast<size_t>(tipData.showing)], TTN_SHOW);
}

void onTipUnmap(GtkWidget*, gpointer data)
{
    auto tip = static_cast<HWND>(data);
    ToolTipData& tipData = dataOf(tip);
    tipData.stopAutoPop();
    int showing = tipData.showing;
    // showing is cleared before TTN_POP is sent, so whatever the tool's window does in its handler
    // already meets a tip that shows nothing. The local copy still names the tool.
    tipData.showing = -1;
    if (showing >= 0 && showing < static_cast<int>(tipData.tools.size()))
        notifyTool(tip, tipData.tools[static_cast<size_t>(showing)], TTN_POP);
}

void attach(HWND tip, const Tool& tool, bool on)
{
    if (!IsWindow(tool.window) || !tool.window->client || (tool.flags & TTF_TRACK))
        return;
    GtkWidget* widget = tool.window->client;
    // Any handler from before goes first, so a window with several tools has one handler, which
    // walks the tools itself, and not one for each tool.
    g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(onQueryTooltip), tip);
    if (on)
        g_signal_connect(widget, "query-tooltip", G_CALLBACK(onQueryTooltip), tip);
    gtk_widget_set_has_tooltip(widget, on);
}

void removeTool(HWND tip, const TOOLINFO* info)
{
    ToolTipData& data = dataOf(tip);
    Tool* tool = findTool(data, info);
    if (!tool)
        return;
    // The tip is hidden while the tool is still in the list: onTipUnmap finds it by its index,
    // sends TTN_POP and clears showing. Erasing first would shift the later tools under that
    // index.
    pop(tip);
    attach(tip, *tool, false);
    data.tools.erase(data.tools.begin() + (tool - data.tools.data()));
}

void track(HWND tip, const TOOLINFO* info, bool on)
{
    ToolTipData& data = dataOf(tip);
    Tool* tool = findTool(data, info);
    if (!tool || !(tool->flags & TTF_TRACK))
        return;
    if (!on || !fill(tip, *tool, data.trackView)) {
        gtk_widget_hide(data.popup);
        return;
    }
    // Index and position are set before the popup shows, because showing it runs onTipMap at once.
    // A popup that is visible already is not mapped again, so a second activation sends no further
    // TTN_SHOW.
    data.showing = static_cast<int>(tool - data.tools.data());
    gtk_window_move(GTK_WINDOW(data.popup), data.trackPoint.x, data.trackPoint.y);
    gtk_widget_show(data.popup);
}

}  // namespace

namespace platform {

LRESULT toolTipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        ToolTipData& data = dataOf(tip);
        auto makeView = [] {
            TipView view{gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6), gtk_image_new(), gtk_label_new("")};
            gtk_widget_set_valign(view.icon, GTK_ALIGN_START);
            gtk_box_pack_start(GTK_BOX(view.box), view.icon, FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(view.box), view.label, TRUE, TRUE, 0);
            gtk_widget_show(view.box);
            gtk_widget_show(view.label);
            return view;
        };
        data.view = makeView();
        // The floating reference becomes our own. GTK puts the box into its tip window and takes
        // it out again, and without this reference the box would die with the first tip.
        g_object_ref_sink(data.view.box);
        // GTK's tip window is not ours to watch, so the mapping of the box inside it tells when
        // the tip comes and goes.
        g_signal_connect(data.view.box, "map", G_CALLBACK(onTipMap), tip);
        g_signal_connect(data.view.box, "unmap", G_CALLBACK(onTipUnmap), tip);
        data.popup = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_type_hint(GTK_WINDOW(data.popup), GDK_WINDOW_TYPE_HINT_TOOLTIP);
        gtk_style_context_add_class(gtk_widget_get_style_context(data.popup), "tooltip");
        gtk_style_context_add_class(gtk_widget_get_style_context(data.popup), "background");
        data.trackView = makeView();
        gtk_widget_set_margin_start(data.trackView.box, 6);
        gtk_widget_set_margin_end(data.trackView.box, 6);
        gtk_widget_set_margin_top(data.trackView.box, 4);
        gtk_widget_set_margin_bottom(data.trackView.box, 4);
        gtk_container_add(GTK_CONTAINER(data.popup), data.trackView.box);
        g_signal_connect(data.popup, "map", G_CALLBACK(onTipMap), tip);
        g_signal_connect(data.popup, "unmap", G_CALLBACK(onTipUnmap), tip);
        return 0;
    }
    if (!tip->control)
        return DefWindowProc(tip, message, wParam, lParam);
    ToolTipData& data = dataOf(tip);
    auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
    switch (message) {
    case WM_DESTROY:
        data.stopAutoPop();
        // The handlers carry the tip as their data, so they are cut before the widgets go.
        // Otherwise destroying a visible popup would call onTipUnmap for a window that is being
        // destroyed.
        g_signal_handlers_disconnect_matched(data.view.box, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, tip);
        g_signal_handlers_disconnect_matched(data.popup, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, tip);
        for (const Tool& tool : data.tools)
            attach(tip, tool, false);
        data.tools.clear();
        return 0;
    case TTM_ADDTOOL: {
        if (!info || !IsWindow(info->hwnd))
            return FALSE;
        Tool tool{info->hwnd, info->uId, info->uFlags, info->rect, false, ""};
        storeText(tool, info->lpszText);
        data.tools.push_back(tool);
        attach(tip, data.tools.back(), true);
        return TRUE;
    }
    case TTM_DELTOOL:
        removeTool(tip, info);
        return 0;
    case TTM_NEWTOOLRECT:
        if (Tool* tool = findTool(data, info))
            tool->rect = info->rect;
        return 0;
    case TTM_UPDATETIPTEXT:
        if (Tool* tool = findTool(data, info)) {
            storeText(*tool, info->lpszText);
            // Only a tip that shows this tool is filled again, in the view that is on screen;
            // others take the new text when they next show.
            if (data.showing == static_cast<int>(tool - data.tools.data()))
                fill(tip, *tool, gtk_widget_get_visible(data.popup) ? data.trackView : data.view);
        }
        return 0;
    case TTM_SETTITLE:
        data.title = lParam ? reinterpret_cast<const char*>(lParam) : "";
        data.titleIcon = static_cast<int>(wParam);
        return TRUE;
    case TTM_ACTIVATE:
        data.active = wParam != 0;
        if (!data.active)
            pop(tip);
        return 0;
    case TTM_POP:
        pop(tip);
        return 0;
    case TTM_SETDELAYTIME:
        if (wParam == TTDT_AUTOPOP)
            data.autoPop = static_cast<int>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))));
        return 0;
    case TTM_GETDELAYTIME:
        return wParam == TTDT_AUTOPOP ? data.autoPop : -1;
    case TTM_SETMAXTIPWIDTH: {
        int old = data.maxWidth;
        data.maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return data.maxWidth;
    case TTM_TRACKPOSITION:
        // The position is kept even while the popup is hidden, since track moves the popup there
        // before showing it. The coordinates are signed, as a monitor may lie left of or above the
        // first.
        data.trackPoint = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (gtk_widget_get_visible(data.popup))
            gtk_window_move(GTK_WINDOW(data.popup), data.trackPoint.x, data.trackPoint.y);
        return 0;
    case TTM_TRACKACTIVATE:
        track(tip, info, wParam != 0);
        return 0;
    default:
        return DefWindowProc(tip, message, wParam, lParam);
    }
}

}  // namespace platform
