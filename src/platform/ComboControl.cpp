// The combo-box class: a GtkComboBoxText, with an entry unless the style is a drop-down list;
// its items carry the program's data, and choosing one tells the parent CBN_SELCHANGE.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ControlInternal.h"

namespace {

using platform::controlData;
using platform::quietly;

struct Item {
    std::string text;
    LPARAM data = 0;
};

struct ComboData : platform::FontStyle {
    std::vector<Item> items;
    bool quiet = false;
    int droppedWidth = 0;
};

GtkComboBox* comboOf(HWND window) { return GTK_COMBO_BOX(window->hosted); }

GtkEntry* entryOf(HWND window)
{
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->hosted));
    return GTK_IS_ENTRY(child) ? GTK_ENTRY(child) : nullptr;
}

void syncTitle(HWND window)
{
    if (GtkEntry* entry = entryOf(window)) {
        window->title = gtk_entry_get_text(entry);
        return;
    }
    auto& data = controlData<ComboData>(window);
    int active = gtk_combo_box_get_active(comboOf(window));
    window->title = active >= 0 && active < static_cast<int>(data.items.size()) ? data.items[active].text : "";
}

std::string folded(const std::string& text)
{
    platform::GCharPtr fold(g_utf8_casefold(text.c_str(), -1));
    return fold.get();
}

// Case-blind search after start (-1: from the top), wrapping round; a prefix unless exact.
LRESULT find(const ComboData& data, WPARAM start, const char* text, bool exact)
{
    int count = static_cast<int>(data.items.size());
    if (!text || count == 0)
        return CB_ERR;
    std::string wanted = folded(text);
    int first = static_cast<int>(static_cast<intptr_t>(start));
    if (first < -1 || first >= count)
        first = -1;
    for (int step = 1; step <= count; ++step) {
        int index = (first + step) % count;
        std::string item = folded(data.items[index].text);
        if (exact ? item == wanted : item.compare(0, wanted.size(), wanted) == 0)
            return index;
    }
    return CB_ERR;
}

void select(HWND window, int index)
{
    auto& data = controlData<ComboData>(window);
    quietly(data.quiet, [&] { gtk_combo_box_set_active(comboOf(window), index); });
    if (index < 0) {
        if (GtkEntry* entry = entryOf(window))
            quietly(data.quiet, [&] { gtk_entry_set_text(entry, ""); });
    }
    syncTitle(window);
}

void onComboChanged(GtkComboBox* combo, gpointer data)
{
    auto window = static_cast<HWND>(data);
    auto& combobox = controlData<ComboData>(window);
    syncTitle(window);
    if (!combobox.quiet && gtk_combo_box_get_active(combo) >= 0)
        platform::sendCommand(window, CBN_SELCHANGE);
}

void onEntryChanged(GtkEditable*, gpointer data)
{
    auto window = static_cast<HWND>(data);
    auto& combobox = controlData<ComboData>(window);
    syncTitle(window);
    // Typing leaves the list's selection; choosing an item fills the entry, which is no edit.
    if (!combobox.quiet && gtk_combo_box_get_active(comboOf(window)) < 0)
        platform::sendCommand(window, CBN_EDITCHANGE);
}

LRESULT insert(HWND window, int index, const char* text)
{
    auto& data = controlData<ComboData>(window);
    int count = static_cast<int>(data.items.size());
    if (index < 0 || index > count)
        index = count;
    data.items.insert(data.items.begin() + index, Item{text ? text : "", 0});
    quietly(data.quiet,
            [&] { gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(window->hosted), index, text ? text : ""); });
    return index;
}

}  // namespace

namespace platform {

LRESULT comboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        controlData<ComboData>(window);
        bool list = (window->style & 0x3) == CBS_DROPDOWNLIST;
        GtkWidget* combo = list ? gtk_combo_box_text_new() : gtk_combo_box_text_new_with_entry();
        styleControl(combo);
        // GTK would make the box as wide as twenty characters or its longest item and cut the
        // arrow off at the window's edge: the box fits the width the program gave it.
        if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(combo)); GTK_IS_ENTRY(child))
            gtk_entry_set_width_chars(GTK_ENTRY(child), 1);
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
        for (GList* cell = cells; cell; cell = cell->next)
            g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
        g_list_free(cells);
        hostWidget(window, combo);
        // The window's height includes the dropped list; the window itself is as high as the box,
        // measured once the widget sits in the window (outside it has no font and measures 0) and
        // before any size is asked of it. The window was placed at the full height before this
        // message: it shrinks now, or its empty rest would take the clicks meant for what lies below.
        gtk_widget_set_size_request(combo, -1, -1);
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_height(combo, &minimum, &natural);
        window->rect.bottom = window->rect.top + natural;
        const int width = std::max<int>(window->rect.right - window->rect.left, 1);
        gtk_widget_set_size_request(window->top, width, std::max(natural, 0));
        gtk_widget_set_size_request(combo, width, std::max(natural, 1));
        g_signal_connect(combo, "changed", G_CALLBACK(onComboChanged), window);
        if (GtkEntry* entry = entryOf(window)) {
            gtk_entry_set_text(entry, window->title.c_str());
            connectHostedInput(window, GTK_WIDGET(entry));
            g_signal_connect(entry, "changed", G_CALLBACK(onEntryChanged), window);
        }
        return 0;
    }
    if (!window->hosted)
        return DefWindowProc(window, message, wParam, lParam);
    auto& data = controlData<ComboData>(window);
    int count = static_cast<int>(data.items.size());
    auto index = static_cast<int>(static_cast<intptr_t>(wParam));
    bool valid = index >= 0 && index < count;
    switch (message) {
    case WM_SETTEXT: {
        LRESULT result = DefWindowProc(window, message, wParam, lParam);
        if (GtkEntry* entry = entryOf(window))
            quietly(data.quiet, [&] { gtk_entry_set_text(entry, window->title.c_str()); });
        return result;
    }
    case WM_SETFONT:
    case WM_GETFONT:
        return fontMessage(window, message, wParam);
    case CB_ADDSTRING:
        return insert(window, -1, reinterpret_cast<const char*>(lParam));
    case CB_INSERTSTRING:
        if (index < -1 || index > count)
            return CB_ERR;
        return insert(window, index, reinterpret_cast<const char*>(lParam));
    case CB_DELETESTRING:
        if (!valid)
            return CB_ERR;
        data.items.erase(data.items.begin() + index);
        quietly(data.quiet, [&] { gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(window->hosted), index); });
        syncTitle(window);
        return count - 1;
    case CB_RESETCONTENT:
        data.items.clear();
        quietly(data.quiet, [&] { gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(window->hosted)); });
        select(window, -1);
        return TRUE;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return gtk_combo_box_get_active(comboOf(window));
    case CB_SETCURSEL:
        select(window, valid ? index : -1);
        return valid ? index : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return find(data, wParam, reinterpret_cast<const char*>(lParam), message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        LRESULT found = find(data, wParam, reinterpret_cast<const char*>(lParam), false);
        if (found != CB_ERR)
            select(window, static_cast<int>(found));
        return found;
    }
    case CB_GETITEMDATA:
        return valid ? data.items[index].data : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid)
            return CB_ERR;
        data.items[index].data = lParam;
        return TRUE;
    case CB_GETLBTEXTLEN:
        return valid ? static_cast<LRESULT>(data.items[index].text.size()) : CB_ERR;
    case CB_GETLBTEXT:
        if (!valid || !lParam)
            return CB_ERR;
        std::memcpy(reinterpret_cast<char*>(lParam), data.items[index].text.c_str(), data.items[index].text.size() + 1);
        return static_cast<LRESULT>(data.items[index].text.size());
    case CB_SHOWDROPDOWN:
        if (wParam)
            gtk_combo_box_popup(comboOf(window));
        else
            gtk_combo_box_popdown(comboOf(window));
        return TRUE;
    case CB_SETDROPPEDWIDTH:
        data.droppedWidth = index;
        gtk_combo_box_set_popup_fixed_width(comboOf(window), FALSE);
        return index;
    case CB_GETDROPPEDWIDTH:
        return data.droppedWidth;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace platform
