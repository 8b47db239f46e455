// The button class: push buttons, check boxes, radio buttons and group boxes as GtkButton,
// GtkCheckButton, GtkRadioButton and GtkFrame; a click tells the parent BN_CLICKED.
#include <algorithm>

#include "platform/ControlInternal.h"

namespace {

using platform::controlData;
using platform::quietly;

struct ButtonData : platform::FontStyle {
    bool quiet = false;
    // A radio button unchecks by checking its hidden partner: a GTK radio cannot uncheck itself,
    // and Windows' radio buttons are grouped by the program, not by GTK.
    GtkWidget* partner = nullptr;
    ~ButtonData() override
    {
        if (partner)
            g_object_unref(partner);
    }
};

DWORD typeOf(HWND window) { return window->style & BS_TYPEMASK; }

bool isCheckBox(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool isRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

LRESULT checkOf(HWND window)
{
    DWORD type = typeOf(window);
    if (!window->hosted || !(isCheckBox(type) || isRadio(type)))
        return BST_UNCHECKED;
    GtkToggleButton* toggle = GTK_TOGGLE_BUTTON(window->hosted);
    if (gtk_toggle_button_get_inconsistent(toggle))
        return BST_INDETERMINATE;
    return gtk_toggle_button_get_active(toggle) ? BST_CHECKED : BST_UNCHECKED;
}

void setCheck(HWND window, LRESULT state)
{
    DWORD type = typeOf(window);
    if (!window->hosted || !(isCheckBox(type) || isRadio(type)))
        return;
    auto& data = controlData<ButtonData>(window);
    GtkToggleButton* toggle = GTK_TOGGLE_BUTTON(window->hosted);
    quietly(data.quiet, [&] {
        if (isRadio(type)) {
            gtk_toggle_button_set_active(state ? toggle : GTK_TOGGLE_BUTTON(data.partner), TRUE);
            return;
        }
        bool indeterminate = state == BST_INDETERMINATE;
        gtk_toggle_button_set_inconsistent(toggle, indeterminate);
        gtk_toggle_button_set_active(toggle, state == BST_CHECKED);
    });
}

// The other automatic radio buttons of the window's group (the siblings from the last WS_GROUP
// before it to the next WS_GROUP, in GetWindow's order) are unchecked.
void uncheckGroup(HWND window)
{
    if (!window->parent)
        return;
    const std::vector<HWND>& siblings = window->parent->children;
    auto self = std::find(siblings.begin(), siblings.end(), window);
    auto first = self;
    while (first != siblings.begin() && !((*first)->style & WS_GROUP))
        --first;
    for (auto it = first; it != siblings.end(); ++it) {
        if (it != first && ((*it)->style & WS_GROUP))
            break;
        if (*it != window && (*it)->className == "BUTTON" && typeOf(*it) == BS_AUTORADIOBUTTON)
            setCheck(*it, BST_UNCHECKED);
    }
}

void onClicked(GtkButton*, gpointer data)
{
    auto window = static_cast<HWND>(data);
    auto& button = controlData<ButtonData>(window);
    if (button.quiet)
        return;
    DWORD type = typeOf(window);
    GtkToggleButton* toggle = GTK_IS_TOGGLE_BUTTON(window->hosted) ? GTK_TOGGLE_BUTTON(window->hosted) : nullptr;
    if (type == BS_AUTORADIOBUTTON) {
        setCheck(window, BST_CHECKED);
        uncheckGroup(window);
    } else if (type == BS_RADIOBUTTON || type == BS_CHECKBOX || type == BS_3STATE) {
        // The program decides the state of a plain check box or radio button: GTK's toggle is undone.
        bool active = gtk_toggle_button_get_active(toggle);
        quietly(button.quiet, [&] {
            if (type == BS_RADIOBUTTON)
                gtk_toggle_button_set_active(active ? GTK_TOGGLE_BUTTON(button.partner) : toggle, TRUE);
            else
                gtk_toggle_button_set_active(toggle, !active);
        });
    } else if (type == BS_AUTO3STATE && toggle) {
        // Unchecked, checked, indeterminate, unchecked again.
        bool wasIndeterminate = gtk_toggle_button_get_inconsistent(toggle);
        bool active = gtk_toggle_button_get_active(toggle);
        LRESULT next = wasIndeterminate ? BST_UNCHECKED : active ? BST_CHECKED : BST_INDETERMINATE;
        setCheck(window, next);
    } else if (type == BS_AUTOCHECKBOX && toggle) {
        quietly(button.quiet, [&] { gtk_toggle_button_set_inconsistent(toggle, FALSE); });
    }
    platform::sendCommand(window, BN_CLICKED);
}

void markDefault(HWND window)
{
    GtkStyleContext* style = gtk_widget_get_style_context(window->hosted);
    if (typeOf(window) == BS_DEFPUSHBUTTON)
        gtk_style_context_add_class(style, GTK_STYLE_CLASS_SUGGESTED_ACTION);
    else
        gtk_style_context_remove_class(style, GTK_STYLE_CLASS_SUGGESTED_ACTION);
}

GtkWidget* createButtonWidget(HWND window)
{
    DWORD type = typeOf(window);
    const char* text = window->title.c_str();
    auto& data = controlData<ButtonData>(window);
    if (type == BS_GROUPBOX)
        return gtk_frame_new(text);
    if (isCheckBox(type))
        return gtk_check_button_new_with_label(text);
    if (isRadio(type)) {
        GtkWidget* radio = gtk_radio_button_new_with_label(nullptr, text);
        data.partner = GTK_WIDGET(g_object_ref_sink(gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(radio))));
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(data.partner), TRUE);
        return radio;
    }
    if (type == BS_OWNERDRAW) {
        GtkWidget* button = gtk_button_new();
        gtk_style_context_add_class(gtk_widget_get_style_context(button), "ownerdraw");
        return button;
    }
    return gtk_button_new_with_label(text);
}

}  // namespace

namespace platform {

LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        GtkWidget* widget = createButtonWidget(window);
        styleControl(widget);
        hostWidget(window, widget);
        if (GTK_IS_BUTTON(widget)) {
            g_signal_connect(widget, "clicked", G_CALLBACK(onClicked), window);
            connectHostedPointer(window, widget);
            markDefault(window);
        }
        return 0;
    }
    case WM_SETTEXT: {
        LRESULT result = DefWindowProc(window, message, wParam, lParam);
        if (GTK_IS_FRAME(window->hosted))
            gtk_frame_set_label(GTK_FRAME(window->hosted), window->title.c_str());
        else if (typeOf(window) == BS_OWNERDRAW)
            gtk_widget_queue_draw(window->hosted);
        else if (GTK_IS_BUTTON(window->hosted))
            gtk_button_set_label(GTK_BUTTON(window->hosted), window->title.c_str());
        return result;
    }
    case WM_SETFONT:
    case WM_GETFONT:
        return fontMessage(window, message, wParam);
    case BM_GETCHECK:
        return checkOf(window);
    case BM_SETCHECK:
        setCheck(window, static_cast<LRESULT>(wParam));
        return 0;
    case BM_GETSTATE: {
        LRESULT state = checkOf(window);
        GtkStateFlags flags = gtk_widget_get_state_flags(window->hosted);
        if (!GTK_IS_TOGGLE_BUTTON(window->hosted) && (flags & GTK_STATE_FLAG_ACTIVE))
            state |= BST_PUSHED;
        if (gtk_widget_has_focus(window->hosted))
            state |= BST_FOCUS;
        return state;
    }
    case BM_SETSTYLE:
        window->style = (window->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
        if (GTK_IS_BUTTON(window->hosted))
            markDefault(window);
        if (lParam)
            gtk_widget_queue_draw(window->hosted);
        return 0;
    case BCM_GETIDEALSIZE: {
        // GTK's own size for the text; a font given after the first measurement counts once GTK
        // has styled the widget again.
        auto* size = reinterpret_cast<SIZE*>(lParam);
        if (!size || !window->hosted)
            return FALSE;
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_width(window->hosted, &minimum, &natural);
        size->cx = natural;
        gtk_widget_get_preferred_height_for_width(window->hosted, natural, &minimum, &natural);
        size->cy = natural;
        return TRUE;
    }
    case BM_CLICK:
        if (GTK_IS_BUTTON(window->hosted) && IsWindowEnabled(window))
            gtk_button_clicked(GTK_BUTTON(window->hosted));
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace platform
