// The control classes' table entries, what they share, and the static and edit classes: a GtkLabel
// and a GtkEntry hosted in the control's window.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ControlInternal.h"
#include "platform/DeviceContext.h"

namespace {

using platform::controlData;

// --- static ------------------------------------------------------------------------------------

struct StaticData : platform::FontStyle {};

// Reads window->hosted, so the label must already be hosted; it runs once, from WM_CREATE, and a
// later change of the style bits does not move the text.
void alignLabel(HWND window)
{
    GtkLabel* label = GTK_LABEL(window->hosted);
    // The low two bits hold one choice, not separate flags, so they are compared as a value;
    // anything other than SS_CENTER or SS_RIGHT falls to the left.
    DWORD align = window->style & 0x3;
    float x = align == SS_CENTER ? 0.5f : align == SS_RIGHT ? 1.0f : 0.0f;
    // The x alignment places the text block within the label's area, while justification lines up
    // wrapped lines with each other. A wrapping label needs both to look centred or right-aligned.
    gtk_label_set_xalign(label, x);
    // Text starts at the top edge; GTK would otherwise centre it vertically.
    gtk_label_set_yalign(label, 0.0f);
    gtk_label_set_justify(label, align == SS_CENTER ? GTK_JUSTIFY_CENTER
                                                     : align == SS_RIGHT ? GTK_JUSTIFY_RIGHT : GTK_JUSTIFY_LEFT);
}

// --- edit --------------------------------------------------------------------------------------

struct EditData : platform::FontStyle {
    bool quiet = false;
};

// Runs for every change of the entry's text once connected, whether typed or set by the program.
// The title is updated before the parent is told, so a parent that asks for the text while
// handling EN_CHANGE gets the new one.
void onEntryChanged(GtkEditable* editable, gpointer data)
{
    auto window = static_cast<HWND>(data);
    window->title = gtk_entry_get_text(GTK_ENTRY(editable));
    platform::sendCommand(window, EN_CHANGE);
}

}  // namespace

namespace platform {

// The sign of lfHeight is dropped and the size is at least 6 pixels: -16 gives 16px and 0 gives
// 6px. A weight of 0 or less becomes 400, the normal weight.
std::string fontCss(const LOGFONT& font)
{
    return "* { font-family: \"" + std::string(font.lfFaceName) + "\"; font-size: " +
           std::to_string(std::max<LONG>(std::abs(font.lfHeight), 6)) + "px; font-weight: " +
           std::to_string(font.lfWeight > 0 ? font.lfWeight : 400) + "; font-style: " +
           (font.lfItalic ? "italic" : "normal") + "; }";
}

// Does nothing when the control data is not a FontStyle, no widget is hosted, or the handle is
// null or no font; the previous font then stays in force. Only the handle is kept for WM_GETFONT,
// as the look itself is copied into the style text.
void applyFont(HWND window, HFONT font)
{
    auto* data = dynamic_cast<FontStyle*>(window->control.get());
    if (!data || !window->hosted || !font || font->kind != HGDIOBJ__::Font)
        return;
    data->font = font;
    std::string css = fontCss(font->font);
    // One provider per control is attached on first use and reloaded on later fonts, so rules do
    // not pile up. Its priority is one below that of the shared control rules, which therefore win
    // where both set the same property.
    if (!data->css) {
        data->css.reset(gtk_css_provider_new());
        gtk_style_context_add_provider(gtk_widget_get_style_context(window->hosted), GTK_STYLE_PROVIDER(data->css.get()),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION - 1);
    }
    gtk_css_provider_load_from_data(data->css.get(), css.c_str(), -1, nullptr);
}

LRESULT fontMessage(HWND window, UINT message, WPARAM wParam)
{
    if (message == WM_SETFONT) {
        applyFont(window, reinterpret_cast<HFONT>(wParam));
        return 0;
    }
    // Gives the handle applyFont last accepted, or 0 if there was none or the control has no font
    // data.
    auto* data = dynamic_cast<FontStyle*>(window->control.get());
    return data ? reinterpret_cast<LRESULT>(data->font) : 0;
}

void sendCommand(HWND control, int code)
{
    // The handle is checked before its parent is read. The id goes in the low 16 bits and the code
    // in the high 16: id 5 with code 1 gives 0x00010005.
    if (IsWindow(control) && control->parent)
        SendMessage(control->parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(control->id), static_cast<unsigned>(code)),
                    reinterpret_cast<LPARAM>(control));
}

// The header may be the first part of a larger notification structure; the parent receives its
// address, so it must live until the call returns. The result is the parent's answer, or 0 when
// nobody was asked.
LRESULT sendNotify(HWND control, NMHDR* header, UINT code)
{
    if (!IsWindow(control) || !control->parent)
        return 0;
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(control->id);
    header->code = code;
    return SendMessage(control->parent, WM_NOTIFY, static_cast<WPARAM>(control->id), reinterpret_cast<LPARAM>(header));
}

LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // Created before anything else so that a later WM_SETFONT finds a FontStyle to store its
        // font in.
        controlData<StaticData>(window);
        GtkWidget* label = gtk_label_new(window->title.c_str());
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        hostWidget(window, label);
        alignLabel(window);
        return 0;
    }
    case WM_SETTEXT: {
        LRESULT result = DefWindowProc(window, message, wParam, lParam);
        // The label is refilled from the title after the default procedure has handled the
        // message; before WM_CREATE has hosted a label there is nothing to refill.
        if (window->hosted)
            gtk_label_set_text(GTK_LABEL(window->hosted), window->title.c_str());
        return result;
    }
    case WM_SETFONT:
    case WM_GETFONT:
        return fontMessage(window, message, wParam);
    case WM_LBUTTONDOWN:
        if (window->style & SS_NOTIFY)
            sendCommand(window, 0);  // STN_CLICKED
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

LRESULT editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        auto& data = controlData<EditData>(window);
        GtkWidget* entry = gtk_entry_new();
        styleControl(entry);
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);  // as narrow as its window, not twenty characters
        // Filled before the changed handler is connected below, so the initial text sends no
        // EN_CHANGE to the parent.
        quietly(data.quiet, [&] { gtk_entry_set_text(GTK_ENTRY(entry), window->title.c_str()); });
        gtk_entry_set_visibility(GTK_ENTRY(entry), !(window->style & ES_PASSWORD));
        gtk_editable_set_editable(GTK_EDITABLE(entry), !(window->style & ES_READONLY));
        gtk_entry_set_has_frame(GTK_ENTRY(entry), (window->exStyle & WS_EX_CLIENTEDGE) || (window->style & WS_BORDER));
        hostWidget(window, entry);
        g_signal_connect(entry, "changed", G_CALLBACK(onEntryChanged), window);
        return 0;
    }
    case WM_SETTEXT: {
        LRESULT result = DefWindowProc(window, message, wParam, lParam);
        if (window->hosted) {
            // A copy is needed: setting the entry fires onEntryChanged, which assigns
            // window->title and could free or overwrite the very characters GTK was given.
            std::string text = window->title;
            gtk_entry_set_text(GTK_ENTRY(window->hosted), text.c_str());
        }
        return result;
    }
    case WM_SETFONT:
    case WM_GETFONT:
        return fontMessage(window, message, wParam);
    case EM_SETSEL: {
        auto start = static_cast<int>(static_cast<intptr_t>(wParam));
        auto end = static_cast<int>(lParam);
        if (start < 0) {
            // Deselects and leaves the cursor where it is.
            int cursor = gtk_editable_get_position(GTK_EDITABLE(window->hosted));
            gtk_editable_select_region(GTK_EDITABLE(window->hosted), cursor, cursor);
            return 0;
        }
        // Positions count characters, and a negative end means the end of the text: start 0 with
        // end -1 selects everything.
        gtk_editable_select_region(GTK_EDITABLE(window->hosted), start, end < 0 ? -1 : end);
        return 0;
    }
    case EM_GETSEL: {
        gint start = 0, end = 0;
        // Without a selection both ends are the cursor position, so callers can use this message
        // to find the cursor.
        if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(window->hosted), &start, &end))
            start = end = gtk_editable_get_position(GTK_EDITABLE(window->hosted));
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        // The result has room for 16 bits per position, while the pointers receive the full
        // values. A selection from 3 to 7 returns 0x00070003.
        return MAKELPARAM(static_cast<unsigned>(start), static_cast<unsigned>(end));
    }
    case EM_REPLACESEL: {
        GtkEditable* editable = GTK_EDITABLE(window->hosted);
        gtk_editable_delete_selection(editable);
        // Read after the deletion, which may have moved the cursor. The insertion advances
        // position past the new text, and the cursor is then put there; a null text just deletes
        // the selection.
        gint position = gtk_editable_get_position(editable);
        const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        gtk_editable_insert_text(editable, text, static_cast<gint>(std::strlen(text)), &position);
        gtk_editable_set_position(editable, position);
        return 0;
    }
    case EM_SETREADONLY:
        gtk_editable_set_editable(GTK_EDITABLE(window->hosted), !wParam);
        // The style bit follows the widget's state, so code that reads window->style sees the
        // current setting.
        window->style = wParam ? (window->style | ES_READONLY) : (window->style & ~ES_READONLY);
        return TRUE;
    case WM_GETTEXTLENGTH:
        // Counts bytes of UTF-8, not characters: "é" counts as 2, though it is one position for
        // EM_SETSEL.
        return static_cast<LRESULT>(window->title.size());
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

void styleControl(GtkWidget* widget)
{
    // This class name is what the selectors in registerControlClasses match; a widget without it,
    // or without an ancestor that has it, keeps the theme's spacing.
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), "control");
}

// GTK must be initialised first, since the style rules are attached to the default screen.
void registerControlClasses()
{
    // Controls are placed at the program's sizes, which are smaller than the theme's: entries and
    // buttons may be as low as their text.
    static bool styled = false;
    // The screen-wide rules are added once per process, while the classes below are registered on
    // each call. The screen holds its own reference to the provider, so it outlives the local
    // pointer.
    if (!styled) {
        styled = true;
        ObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
        gtk_css_provider_load_from_data(css.get(),
                                        "entry.control, button.control, .control button, .control entry "
                                        "{ min-height: 0; padding-top: 1px; padding-bottom: 1px; } "
                                        // an owner-drawn button draws all of itself at any width
                                        "button.control.ownerdraw { min-width: 0; padding-left: 0; padding-right: 0; } "
                                        // Disabled texts in the grey of Windows, raised by a light edge: the
                                        // theme's paler grey vanishes into the greys parents paint behind them.
                                        ".control:disabled label, label.control:disabled "
                                        "{ color: #6d6d6d; text-shadow: 1px 1px rgba(255, 255, 255, 0.7); }",
                                        -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    struct Entry {
        const char* name;
        WNDPROC proc;
        int cursor;
    };
    const Entry entries[] = {
        {"STATIC", staticProc, IDC_ARROW},
        {"EDIT", editProc, IDC_IBEAM},
        {"BUTTON", buttonProc, IDC_ARROW},
        {"COMBOBOX", comboProc, IDC_ARROW},
        {"SCROLLBAR", scrollBarProc, IDC_ARROW},
        {"msctls_statusbar32", statusBarProc, IDC_ARROW},
        {"tooltips_class32", toolTipProc, IDC_ARROW},
        {"ToolbarWindow32", toolbarProc, IDC_ARROW},
        {"ReBarWindow32", rebarProc, IDC_ARROW},
    };
    for (const Entry& entry : entries) {
        WNDCLASSEX windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // Lets the controls receive double-click messages instead of a second plain press.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = entry.proc;
        windowClass.hCursor = LoadCursor(nullptr, entry.cursor);
        windowClass.lpszClassName = entry.name;
        RegisterClassEx(&windowClass);
    }
}

}  // namespace platform

// Registers nothing itself, as registerControlClasses sets up the classes; it only checks that a
// structure of the expected size was passed, and the requested set of classes is not looked at.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    return init && init->dwSize == 8;
}
