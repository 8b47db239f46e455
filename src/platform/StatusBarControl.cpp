// The status-bar and scroll-bar classes. A status bar keeps itself along its parent's bottom edge
// and shows its parts as labels (or one text in simple mode); a click on a part tells the parent
// NM_CLICK with the part. A scroll-bar control hosts its own GtkScrollbar (SB_CTL).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ControlInternal.h"

namespace {

using platform::controlData;

constexpr int maxParts = 256;

struct StatusData : platform::FontStyle {
    std::vector<int> edges{-1};
    std::vector<std::string> texts{""};
    std::vector<std::string> tips{""};
    std::string simpleText;
    bool simple = false;
    GtkWidget* parts = nullptr;        // a box of the part labels
    GtkWidget* simpleLabel = nullptr;
};

GtkWidget* makeLabel(const std::string& text)
{
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_widget_set_margin_start(label, 4);
    gtk_widget_set_margin_end(label, 4);
    return label;
}

// Each part before the last ends with its separator at its right edge, however long its text
// (the label wants no more than its share); the last part takes the rest of the bar.
void rebuildParts(HWND window)
{
    auto& data = controlData<StatusData>(window);
    GList* children = gtk_container_get_children(GTK_CONTAINER(data.parts));
    for (GList* child = children; child; child = child->next)
        gtk_widget_destroy(GTK_WIDGET(child->data));
    g_list_free(children);
    int left = 0;
    for (size_t i = 0; i < data.edges.size(); ++i) {
        GtkWidget* label = makeLabel(data.texts[i]);
        if (!data.tips[i].empty() && (window->style & SBARS_TOOLTIPS))
            gtk_widget_set_tooltip_text(label, data.tips[i].c_str());
        int edge = data.edges[i];
        if (edge < 0 || i + 1 == data.edges.size()) {
            gtk_widget_set_hexpand(label, TRUE);
            gtk_box_pack_start(GTK_BOX(data.parts), label, TRUE, TRUE, 0);
            break;
        }
        edge = std::max(edge, left);
        GtkWidget* separator = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
        int separatorWidth = 0;
        gtk_widget_get_preferred_width(separator, &separatorWidth, nullptr);
        int margins = gtk_widget_get_margin_start(label) + gtk_widget_get_margin_end(label);
        gtk_widget_set_size_request(label, std::max(edge - left - margins - separatorWidth, 0), -1);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 0);
        gtk_box_pack_start(GTK_BOX(data.parts), label, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(data.parts), separator, FALSE, FALSE, 0);
        left = edge;
    }
    gtk_widget_show_all(data.parts);
}

void showMode(HWND window)
{
    auto& data = controlData<StatusData>(window);
    gtk_widget_set_visible(data.parts, !data.simple);
    gtk_widget_set_visible(data.simpleLabel, data.simple);
}

// The part under x of the client area; the last part reaches the right edge.
int partAt(const StatusData& data, int x)
{
    if (data.simple)
        return SB_SIMPLEID;
    for (size_t i = 0; i < data.edges.size(); ++i) {
        if (data.edges[i] < 0 || x < data.edges[i])
            return static_cast<int>(i);
    }
    return static_cast<int>(data.edges.size()) - 1;
}

// The height of a line of the bar's text with a small margin (the hosted box is as high as the window).
int barHeight(HWND window)
{
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(controlData<StatusData>(window).simpleLabel, &minimum, &natural);
    return std::max(natural + 6, 22);
}

// Along the parent's bottom edge, as wide as the parent's client area.
void placeAtBottom(HWND window)
{
    if (!window->parent || !window->hosted)
        return;
    SIZE parent = platform::clientSizeOf(window->parent);
    int h = barHeight(window);
    RECT wanted{0, parent.cy - h, parent.cx, parent.cy};
    const RECT& now = window->rect;
    if (now.left != wanted.left || now.top != wanted.top || now.right != wanted.right || now.bottom != wanted.bottom)
        MoveWindow(window, wanted.left, wanted.top, wanted.right - wanted.left, h, TRUE);
}

LRESULT notifyClick(HWND window, UINT code, LPARAM lParam)
{
    auto& data = controlData<StatusData>(window);
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    NMMOUSE mouse{};
    mouse.dwItemSpec = static_cast<DWORD_PTR>(partAt(data, point.x));
    mouse.pt = point;
    return platform::sendNotify(window, &mouse.hdr, code);
}

LRESULT setText(HWND window, WPARAM wParam, const char* text)
{
    auto& data = controlData<StatusData>(window);
    int part = static_cast<int>(wParam & 0xFF);
    std::string value = text ? text : "";
    if (part == SB_SIMPLEID) {
        data.simpleText = value;
        gtk_label_set_text(GTK_LABEL(data.simpleLabel), value.c_str());
        return TRUE;
    }
    if (part >= static_cast<int>(data.texts.size()))
        return FALSE;
    data.texts[part] = value;
    rebuildParts(window);
    return TRUE;
}

}  // namespace

namespace platform {

LRESULT statusBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto& data = controlData<StatusData>(window);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        data.parts = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        data.simpleLabel = makeLabel("");
        gtk_widget_set_hexpand(data.simpleLabel, TRUE);
        gtk_box_pack_start(GTK_BOX(box), data.parts, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(box), data.simpleLabel, TRUE, TRUE, 0);
        gtk_widget_show_all(box);
        hostWidget(window, box);
        rebuildParts(window);
        showMode(window);
        placeAtBottom(window);
        return 0;
    }
    if (!window->hosted)
        return DefWindowProc(window, message, wParam, lParam);
    auto& data = controlData<StatusData>(window);
    switch (message) {
    case WM_SIZE:
        placeAtBottom(window);
        return 0;
    case WM_SETTEXT:
        DefWindowProc(window, message, wParam, lParam);
        return setText(window, 0, reinterpret_cast<const char*>(lParam));
    case WM_SETFONT:
    case WM_GETFONT:
        return fontMessage(window, message, wParam);
    case WM_LBUTTONUP:
        notifyClick(window, NM_CLICK, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        notifyClick(window, NM_DBLCLK, lParam);
        return 0;
    case WM_RBUTTONUP:
        if (notifyClick(window, NM_RCLICK, lParam))
            return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case SB_SETTEXT:
        return setText(window, wParam, reinterpret_cast<const char*>(lParam));
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH: {
        int part = static_cast<int>(wParam & 0xFF);
        const std::string* text = part == SB_SIMPLEID ? &data.simpleText
                                  : part < static_cast<int>(data.texts.size()) ? &data.texts[part] : nullptr;
        if (!text)
            return 0;
        if (message == SB_GETTEXT && lParam)
            std::memcpy(reinterpret_cast<char*>(lParam), text->c_str(), text->size() + 1);
        return static_cast<LRESULT>(text->size());
    }
    case SB_SETPARTS: {
        auto count = static_cast<int>(wParam);
        const int* edges = reinterpret_cast<const int*>(lParam);
        if (count <= 0 || count > maxParts || !edges)
            return FALSE;
        data.edges.assign(edges, edges + count);
        data.texts.resize(static_cast<size_t>(count));
        data.tips.resize(static_cast<size_t>(count));
        rebuildParts(window);
        return TRUE;
    }
    case SB_GETPARTS: {
        auto count = static_cast<int>(data.edges.size());
        if (int* edges = reinterpret_cast<int*>(lParam))
            std::copy_n(data.edges.begin(), std::min(count, static_cast<int>(wParam)), edges);
        return count;
    }
    case SB_SIMPLE:
        data.simple = wParam != 0;
        showMode(window);
        return 0;
    case SB_ISSIMPLE:
        return data.simple;
    case SB_SETTIPTEXT: {
        auto part = static_cast<size_t>(wParam);
        if (part >= data.tips.size())
            return FALSE;
        data.tips[part] = lParam ? reinterpret_cast<const char*>(lParam) : "";
        rebuildParts(window);
        return TRUE;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

LRESULT scrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        hostWidget(window, createControlBar(window, window->style & SBS_VERT));
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace platform
