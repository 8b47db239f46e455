// The tool bar class: a row of flat GTK buttons with pictures from its image list that tells its
// owner (the window that created it, even after a rebar took it as a band) WM_COMMAND, NM_CLICK and
// TBN_DROPDOWN, and asks it with NM_CUSTOMDRAW as it paints.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bars.h"
#include "platform/ControlInternal.h"

namespace {

using platform::controlData;
using platform::darkOf;
using platform::lightOf;
using platform::quietly;

// A button's record and the widgets that show it. The record is what counts: changes are made
// there first and then brought to the widgets by applyState and showImage. A separator has only
// outer; its other widgets stay null, which the functions below test for.
struct ToolButton {
    TBBUTTON record{};
    std::string text;
    GtkWidget* outer = nullptr;   // what the row holds: the button, or the button and its arrow
    GtkWidget* button = nullptr;  // null for a separator
    GtkWidget* arrow = nullptr;   // the drop-down arrow drawn apart
    GtkWidget* image = nullptr;   // where the button's picture from the image list is painted
    GtkWidget* label = nullptr;
    // The font the owner chose for the text at the last paint, as a style of the label.
    platform::ObjectPtr<GtkCssProvider> fontCss;
    // The rule last loaded into fontCss. Comparing with it keeps useFont from restyling the label
    // at each paint when the font is the same.
    std::string fontRule;
    bool skipped = false;  // the owner drew the button itself at the last paint
};

// What one bar keeps between messages and paints. The widgets' handlers are given the window and
// come here to find their button, as the elements of buttons move when the vector grows.
struct ToolbarData : platform::FontStyle {
    HWND owner = nullptr;
    std::vector<std::string> strings;
    std::vector<ToolButton> buttons;
    HIMAGELIST images = nullptr;
    HWND tips = nullptr;
    DWORD exStyle = 0;
    COLORSCHEME colors{sizeof(COLORSCHEME), CLR_DEFAULT, CLR_DEFAULT};
    int buttonHeight = 22;
    // The command of the hot button, not its index; 0 stands for none.
    int hot = 0;
    // Handed to quietly while applyState sets a toggle button. GTK emits "clicked" for that too,
    // and onButtonClicked must not take it for a click of the user.
    bool quiet = false;
    LRESULT paintAnswer = CDRF_DODEFAULT;  // the owner's answer to the current paint's first stage
};

ToolbarData& toolbarOf(HWND window) { return controlData<ToolbarData>(window); }

// Gives the first button with the command, or -1. Separators are passed over, as the number in
// their record is no command and could equal a real one.
int indexOf(const ToolbarData& data, int command)
{
    for (size_t i = 0; i < data.buttons.size(); ++i) {
        if (data.buttons[i].record.idCommand == command && !(data.buttons[i].record.fsStyle & BTNS_SEP))
            return static_cast<int>(i);
    }
    return -1;
}

// The creator is asked first; when it is gone, the present parent takes its place. The result can
// be null for a bar without either.
HWND ownerOf(HWND window)
{
    HWND owner = toolbarOf(window).owner;
    return IsWindow(owner) ? owner : window->parent;
}

// The header is the first member of a larger struct, such as NMTOOLBAR, which the owner reaches
// through the same address. The call returns after the owner has handled it, so the struct may
// live on the caller's stack and holds what the owner wrote. Without an owner the answer is 0, as
// if nothing special was asked.
LRESULT notifyOwner(HWND window, NMHDR* header, UINT code)
{
    HWND owner = ownerOf(window);
    if (!owner)
        return 0;
    header->hwndFrom = window;
    header->idFrom = static_cast<UINT_PTR>(window->id);
    header->code = code;
    return SendMessage(owner, WM_NOTIFY, static_cast<WPARAM>(window->id), reinterpret_cast<LPARAM>(header));
}

// The place of the whole item, arrow included, in the coordinates of the bar's row. An item that
// is not on screen gives an empty rect, which contains no point.
RECT buttonRect(HWND window, const ToolButton& button)
{
    RECT rect{};
    if (!button.outer || !window->hosted || !gtk_widget_get_mapped(button.outer))
        return rect;
    GtkAllocation allocation;
    gtk_widget_get_allocation(button.outer, &allocation);
    if (allocation.x < 0)  // not laid out yet
        return rect;
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(button.outer, window->hosted, 0, 0, &x, &y);
    rect = RECT{x, y, x + allocation.width, y + allocation.height};
    return rect;
}

// The picture's place is as large as the list's images; a button without one (I_IMAGENONE, or an
// index the list lacks) shows none.
void showImage(HWND window, ToolButton& button)
{
    if (!button.image)
        return;
    auto& data = toolbarOf(window);
    int width = 0, height = 0;
    // The index is tested before the size is asked for, so for a button without a picture width
    // and height stay 0 and its place takes no room.
    bool shown = button.record.iBitmap >= 0 && button.record.iBitmap < ImageList_GetImageCount(data.images) &&
                 ImageList_GetIconSize(data.images, &width, &height);
    gtk_widget_set_size_request(button.image, width, height);
    gtk_widget_set_visible(button.image, shown);
    gtk_widget_queue_draw(button.image);
}

// Shows the record's state on the widgets.
void applyState(HWND window, ToolButton& button)
{
    if (!button.button)
        return;
    auto& data = toolbarOf(window);
    BYTE state = button.record.fsState;
    gtk_widget_queue_draw(button.outer);
    // The state goes to outer, so a drop-down arrow is disabled and hidden together with its
    // button.
    gtk_widget_set_sensitive(button.outer, (state & TBSTATE_ENABLED) != 0);
    gtk_widget_set_visible(button.outer, !(state & TBSTATE_HIDDEN));
    // Only buttons made with BTNS_CHECK are toggle buttons. Setting one to the state it has
    // already does nothing in GTK, so this may be called as often as needed.
    if (GTK_IS_TOGGLE_BUTTON(button.button))
        quietly(data.quiet, [&] {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button.button), (state & TBSTATE_CHECKED) != 0);
        });
}

// Finds the button by its main widget alone. The pointer goes into the vector and holds only until
// buttons are added.
ToolButton* buttonOfWidget(HWND window, GtkWidget* widget)
{
    for (ToolButton& button : toolbarOf(window).buttons) {
        if (button.button == widget)
            return &button;
    }
    return nullptr;
}

// The button, its arrow or its picture: whose part the widget is.
ToolButton* ownerOfPart(HWND window, GtkWidget* widget)
{
    for (ToolButton& button : toolbarOf(window).buttons) {
        if (button.button == widget || button.arrow == widget || button.image == widget)
            return &button;
    }
    return nullptr;
}

void fillColour(cairo_t* cairo, double x, double y, double width, double height, COLORREF colour)
{
    cairo_set_source_rgb(cairo, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
    cairo_rectangle(cairo, x, y, width, height);
    cairo_fill(cairo);
}

// A one-pixel edge: light at the top and left, dark at the bottom and right (or the other way).
void drawEdge(cairo_t* cairo, int width, int height, COLORREF topLeft, COLORREF bottomRight)
{
    // The later strips cover the earlier ones where they meet, so the corners at the top right and
    // bottom left take the bottomRight colour.
    fillColour(cairo, 0, 0, width, 1, topLeft);
    fillColour(cairo, 0, 0, 1, height, topLeft);
    fillColour(cairo, 0, height - 1, width, 1, bottomRight);
    fillColour(cairo, width - 1, 0, 1, height, bottomRight);
}

// The bar's font, which a custom-draw context holds at first.
HGDIOBJ barFont(HWND window)
{
    // Also what askOwnerForButton compares the owner's choice with, so it must give the same font
    // as the one selected into the context.
    HFONT font = toolbarOf(window).font;
    return font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT);
}

// Sends one stage of custom drawing with a context on cairo in the bar's client coordinates, which
// lie at origin in cairo's; chosen is the font the owner left selected.
LRESULT sendCustomDraw(HWND window, NMTBCUSTOMDRAW& draw, cairo_t* cairo, POINT origin, HGDIOBJ& chosen)
{
    // The save and restore keep the shift to the owner's drawing; GTK goes on painting with the
    // same cairo context and expects its own origin.
    cairo_save(cairo);
    cairo_translate(cairo, origin.x, origin.y);
    HDC dc = platform::createContextFor(cairo);
    SelectObject(dc, barFont(window));
    draw.nmcd.hdc = dc;
    LRESULT answer = notifyOwner(window, &draw.nmcd.hdr, NM_CUSTOMDRAW);
    // The owner chooses a font by leaving it selected, so it is read after the answer and before
    // the context is deleted.
    chosen = dc->state.font;
    platform::deleteContext(dc);
    cairo_restore(cairo);
    return answer;
}

// The bar's paint begins: the owner's answer says whether it wants to hear of each button.
gboolean onBarDraw(GtkWidget*, cairo_t* cairo, gpointer user)
{
    auto window = static_cast<HWND>(user);
    auto& data = toolbarOf(window);
    NMTBCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    SIZE size = platform::clientSizeOf(window);
    draw.nmcd.rc = RECT{0, 0, size.cx, size.cy};
    HGDIOBJ chosen = nullptr;
    data.paintAnswer = sendCustomDraw(window, draw, cairo, POINT{0, 0}, chosen);
    return (data.paintAnswer & CDRF_SKIPDEFAULT) ? TRUE : FALSE;
}

// The label shows the text in font; null is the bar's own.
void useFont(ToolButton& button, HGDIOBJ font)
{
    // No font gives an empty rule. For a label that never had another font this equals fontRule
    // and no provider is made; for one that had, loading the empty rule takes the font away again.
    std::string rule = font && font->kind == HGDIOBJ__::Font ? platform::fontCss(font->font) : std::string();
    if (!button.label || rule == button.fontRule)
        return;
    button.fontRule = rule;
    if (!button.fontCss) {
        button.fontCss.reset(gtk_css_provider_new());
        gtk_style_context_add_provider(gtk_widget_get_style_context(button.label), GTK_STYLE_PROVIDER(button.fontCss.get()),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gtk_css_provider_load_from_data(button.fontCss.get(), rule.c_str(), -1, nullptr);
}

// A button's paint begins: when the owner asked for it, it hears of the button with its state and
// may choose the text's font or draw the button itself.
void askOwnerForButton(HWND window, ToolButton& button, cairo_t* cairo)
{
    auto& data = toolbarOf(window);
    // The answer holds for one paint only, so it is cleared before the owner is asked again.
    button.skipped = false;
    // Without CDRF_NOTIFYITEMDRAW the owner has no say on single buttons, and a font it chose at
    // an earlier paint is dropped.
    if (!(data.paintAnswer & CDRF_NOTIFYITEMDRAW)) {
        useFont(button, nullptr);
        return;
    }
    const BYTE state = button.record.fsState;
    NMTBCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.rc = buttonRect(window, button);
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(button.record.idCommand);
    draw.nmcd.lItemlParam = static_cast<LPARAM>(button.record.dwData);
    // A button counts as pressed when the program set it so with TB_PRESSBUTTON or when GTK holds
    // it down under the pointer.
    const bool pressed = (state & TBSTATE_PRESSED) || (gtk_widget_get_state_flags(button.button) & GTK_STATE_FLAG_ACTIVE);
    draw.nmcd.uItemState = (data.hot == button.record.idCommand ? CDIS_HOT : 0) |
                           ((state & TBSTATE_CHECKED) ? CDIS_CHECKED : 0) |
                           (!(state & TBSTATE_ENABLED) ? CDIS_DISABLED : 0) | (pressed ? CDIS_SELECTED : 0);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(button.button, window->hosted, 0, 0, &x, &y);
    HGDIOBJ chosen = nullptr;
    // GTK puts cairo's origin at the button's corner while the owner draws in the bar's
    // coordinates, so the shift is backwards: for a button at (46, 2), the owner's point (46, 2)
    // lands on the button's (0, 0).
    LRESULT answer = sendCustomDraw(window, draw, cairo, POINT{-x, -y}, chosen);
    // The font counts only if the owner says so with CDRF_NEWFONT and it differs from the bar's;
    // otherwise null brings the label back to the bar's font.
    useFont(button, (answer & CDRF_NEWFONT) && chosen != barFont(window) ? chosen : nullptr);
    button.skipped = (answer & CDRF_SKIPDEFAULT) != 0;
}

// A flat tool button paints no face of its own, so the band shows through: a hot button is
// raised, a pressed one sunken, a checked one sunken on the highlight colour. The edges take the
// colours of the bar's colour scheme. The button's content (picture and text) is drawn over it.
gboolean onButtonDraw(GtkWidget* widget, cairo_t* cairo, gpointer user)
{
    auto window = static_cast<HWND>(user);
    auto& data = toolbarOf(window);
    ToolButton* button = ownerOfPart(window, widget);
    if (!button)
        return FALSE;
    // The owner is asked once for each button, when the main part is drawn. The arrow does not ask
    // again but follows the answer kept in skipped.
    if (widget == button->button)
        askOwnerForButton(window, *button, cairo);
    if (button->skipped)
        return TRUE;
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    const COLORREF light = lightOf(data.colors), dark = darkOf(data.colors);
    const GtkStateFlags flags = gtk_widget_get_state_flags(widget);
    const bool enabled = gtk_widget_is_sensitive(widget);
    // The check and the pressed state of the record belong to the main part; the arrow beside a
    // checked button is not drawn sunken for it.
    const bool checked = widget == button->button && (button->record.fsState & TBSTATE_CHECKED);
    const bool pressed = enabled && (((flags & GTK_STATE_FLAG_ACTIVE) && !GTK_IS_TOGGLE_BUTTON(widget)) ||
                                     (widget == button->button && (button->record.fsState & TBSTATE_PRESSED)));
    if (checked)
        fillColour(cairo, 0, 0, width, height, light);
    // The sunken edge has its colours swapped, dark at the top left. It comes before the test for
    // the pointer, so a checked button does not turn raised when the pointer is over it.
    if (checked || pressed)
        drawEdge(cairo, width, height, dark, light);
    else if (enabled && (flags & GTK_STATE_FLAG_PRELIGHT))
        drawEdge(cairo, width, height, light, dark);
    // As GTK's own drawing is cut off by the TRUE below, the content has to be drawn here, or the
    // button would stay empty.
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget)))
        gtk_container_propagate_draw(GTK_CONTAINER(widget), child, cairo);
    return TRUE;
}

gboolean onImageDraw(GtkWidget* widget, cairo_t* cairo, gpointer user)
{
    auto window = static_cast<HWND>(user);
    ToolButton* button = ownerOfPart(window, widget);
    int width = 0, height = 0;
    HIMAGELIST images = toolbarOf(window).images;
    if (!button || !ImageList_GetIconSize(images, &width, &height))
        return TRUE;
    // The division is one of whole numbers, so the picture starts on a full pixel: a place 23 wide
    // with a picture of 16 gives 3 and not 3.5.
    double x = (gtk_widget_get_allocated_width(widget) - width) / 2;
    double y = (gtk_widget_get_allocated_height(widget) - height) / 2;
    platform::paintListImage(images, button->record.iBitmap, cairo, x, y, !gtk_widget_is_sensitive(widget));
    return TRUE;
}

// The drop-down arrow: a small triangle pointing down, grey while the button is disabled.
gboolean onArrowDraw(GtkWidget* widget, cairo_t* cairo, gpointer)
{
    const double width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    // The triangle is six wide and three high and sits a little below the middle. In an arrow 9
    // wide and 22 high it runs from x 1.5 to 7.5 and from y 11 down to its tip at 14.
    const double x = width / 2, y = height / 2 + 2;
    COLORREF colour = gtk_widget_is_sensitive(widget) ? RGB(0, 0, 0) : RGB(160, 160, 160);
    cairo_set_source_rgb(cairo, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
    cairo_move_to(cairo, x - 3, y - 2);
    cairo_line_to(cairo, x + 3, y - 2);
    cairo_line_to(cairo, x, y + 1);
    cairo_close_path(cairo);
    cairo_fill(cairo);
    return TRUE;
}

// The owner gets a copy of the record and the place of the whole button in the bar's coordinates,
// enough to put a menu below it. The call returns when the owner has handled the notice.
void sendDropDown(HWND window, ToolButton& button)
{
    NMTOOLBAR note{};
    note.iItem = button.record.idCommand;
    note.tbButton = button.record;
    note.rcButton = buttonRect(window, button);
    notifyOwner(window, &note.hdr, TBN_DROPDOWN);
}

// The other checked buttons of the button's group (neighbours with BTNS_CHECKGROUP) are unchecked.
void uncheckGroup(HWND window, size_t index)
{
    auto& buttons = toolbarOf(window).buttons;
    // BTNS_CHECKGROUP is made of two bits, so the masked value is compared as a whole; a check
    // button outside a group has only one of them and ends the group.
    auto inGroup = [&](size_t i) { return (buttons[i].record.fsStyle & BTNS_CHECKGROUP) == BTNS_CHECKGROUP; };
    size_t first = index, last = index;
    // Walks out from the button to both sides until a neighbour does not belong. With a push
    // button at 0, group buttons at 1 to 3 and a separator at 4, index 2 gives 1 to 3, and 1 and 3
    // lose their checks. Testing first > 0 comes first, as an unsigned index cannot go below 0.
    while (first > 0 && inGroup(first - 1))
        --first;
    while (last + 1 < buttons.size() && inGroup(last + 1))
        ++last;
    for (size_t i = first; i <= last; ++i) {
        if (i != index && (buttons[i].record.fsState & TBSTATE_CHECKED)) {
            buttons[i].record.fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
            applyState(window, buttons[i]);
        }
    }
}

// Brings the record up to date first and tells the owner afterwards, so an owner that asks for the
// state in its handler gets the new one. A drop-down button without an arrow of its own sends
// TBN_DROPDOWN and nothing else.
void onButtonClicked(GtkButton* widget, gpointer user)
{
    auto window = static_cast<HWND>(user);
    auto& data = toolbarOf(window);
    ToolButton* button = data.quiet ? nullptr : buttonOfWidget(window, GTK_WIDGET(widget));
    if (!button)
        return;
    // Copied because it is needed again for WM_COMMAND, after the NM_CLICK handler of the owner
    // may have changed the buttons and left the pointer stale.
    int command = button->record.idCommand;
    BYTE style = button->record.fsStyle;
    if (style & BTNS_CHECK) {
        bool checked = (button->record.fsState & TBSTATE_CHECKED) != 0;
        // A checked button of a group stays checked; the others of its group go out.
        if ((style & BTNS_GROUP) && checked) {
            // GTK has switched the toggle off by now, although the record still says checked;
            // showing the record again switches it back on.
            applyState(window, *button);
        } else {
            button->record.fsState ^= TBSTATE_CHECKED;
            applyState(window, *button);
            if ((style & BTNS_GROUP) && !checked)
                uncheckGroup(window, static_cast<size_t>(button - data.buttons.data()));
        }
    }
    // With TBSTYLE_EX_DRAWDDARROWS the two parts differ: the main part goes on to click and
    // command, and only the arrow, through onArrowClicked, asks for the menu.
    if ((style & BTNS_DROPDOWN) && !(data.exStyle & TBSTYLE_EX_DRAWDDARROWS)) {
        sendDropDown(window, *button);
        return;
    }
    NMMOUSE mouse{};
    mouse.dwItemSpec = static_cast<DWORD_PTR>(command);
    mouse.dwItemData = button->record.dwData;
    // An answer other than 0 means that the owner has dealt with the click, and no command
    // follows.
    if (notifyOwner(window, &mouse.hdr, NM_CLICK))
        return;
    if (HWND owner = ownerOf(window))
        SendMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(command), 0), reinterpret_cast<LPARAM>(window));
}

void onArrowClicked(GtkButton* arrow, gpointer user)
{
    auto window = static_cast<HWND>(user);
    for (ToolButton& button : toolbarOf(window).buttons) {
        if (button.arrow == GTK_WIDGET(arrow)) {
            sendDropDown(window, button);
            // The search ends with the notice, as the owner may have changed the list of buttons
            // while handling it.
            return;
        }
    }
}

// Tool buttons are as tight as a tool bar's, so that a bar is as high as its button height.
void makeTight(GtkWidget* widget)
{
    // One provider is made at the first call and shared by all buttons for as long as the program
    // runs.
    static GtkCssProvider* tight = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "button { padding: 1px 4px; min-height: 0; min-width: 0; }", -1, nullptr);
        return css;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(tight),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// A button without a face of its own (see onButtonDraw) that stays as tight as a tool bar's.
GtkWidget* makeFlatButton(HWND window, GtkWidget* widget, GtkWidget* child)
{
    gtk_container_add(GTK_CONTAINER(widget), child);
    gtk_button_set_relief(GTK_BUTTON(widget), GTK_RELIEF_NONE);
    gtk_widget_set_can_focus(widget, FALSE);
    makeTight(widget);
    platform::connectHostedPointer(window, widget);
    g_signal_connect(widget, "draw", G_CALLBACK(onButtonDraw), window);
    return widget;
}

// The text stands beside the picture in a list-style bar, below it otherwise; with mixed buttons
// in a list-style bar only BTNS_SHOWTEXT buttons show their text.
GtkWidget* makeButtonContent(HWND window, ToolButton& button)
{
    auto& data = toolbarOf(window);
    const bool list = (window->style & TBSTYLE_LIST) != 0;
    GtkWidget* content = gtk_box_new(list ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL, list ? 3 : 1);
    gtk_widget_set_halign(content, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(content, GTK_ALIGN_CENTER);
    button.image = gtk_drawing_area_new();
    g_signal_connect(button.image, "draw", G_CALLBACK(onImageDraw), window);
    gtk_box_pack_start(GTK_BOX(content), button.image, FALSE, FALSE, 0);
    // The label is made even for an empty text, because TB_SETBUTTONINFO can give the button a
    // text later and needs a label to put it in.
    button.label = gtk_label_new(button.text.c_str());
    gtk_box_pack_start(GTK_BOX(content), button.label, FALSE, FALSE, 0);
    gtk_widget_show_all(content);
    bool mixed = list && (data.exStyle & TBSTYLE_EX_MIXEDBUTTONS);
    gtk_widget_set_visible(button.label, !mixed || (button.record.fsStyle & BTNS_SHOWTEXT));
    showImage(window, button);
    return content;
}

// Makes the widgets for a record, stores them in the button and returns the one to put in the row.
// The handlers get the window and not the address of the button, so the vector may move its
// elements later.
GtkWidget* makeButtonWidget(HWND window, ToolButton& button)
{
    auto& data = toolbarOf(window);
    BYTE style = button.record.fsStyle;
    if (style & BTNS_SEP) {
        button.outer = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
        return button.outer;
    }
    // A toggle button or a plain one is chosen here once, from the style in the record; applyState
    // later goes by the kind of the widget.
    GtkWidget* widget = makeFlatButton(window, (style & BTNS_CHECK) ? gtk_toggle_button_new() : gtk_button_new(),
                                       makeButtonContent(window, button));
    // The height is a minimum, and -1 leaves the width to the content. It is read when the button
    // is made, so TB_SETBUTTONSIZE has to come before the buttons it is meant for.
    gtk_widget_set_size_request(widget, -1, std::max(data.buttonHeight, 1));
    button.button = widget;
    g_signal_connect(widget, "clicked", G_CALLBACK(onButtonClicked), window);
    if ((style & BTNS_DROPDOWN) && (data.exStyle & TBSTYLE_EX_DRAWDDARROWS)) {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        GtkWidget* triangle = gtk_drawing_area_new();
        // The triangle asks for a width only; its height follows the button beside it.
        gtk_widget_set_size_request(triangle, 9, -1);
        g_signal_connect(triangle, "draw", G_CALLBACK(onArrowDraw), window);
        GtkWidget* arrow = makeFlatButton(window, gtk_button_new(), triangle);
        g_signal_connect(arrow, "clicked", G_CALLBACK(onArrowClicked), window);
        gtk_box_pack_start(GTK_BOX(box), widget, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), arrow, FALSE, FALSE, 0);
        button.outer = box;
        button.arrow = arrow;
    } else {
        button.outer = widget;
    }
    return button.outer;
}

// Outside a rebar the bar is as large as its buttons; in one the rebar lays its bands out again.
void fitToButtons(HWND window)
{
    if (!window->parent || !window->hosted)
        return;
    if (window->parent->className == "ReBarWindow32") {
        RECT& rebar = window->parent->rect;
        // The rebar gets its own present size once more. Nothing changes for the rebar itself, but
        // handling WM_SIZE makes it place its bands by the new width of the bar.
        SendMessage(window->parent, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<unsigned>(rebar.right - rebar.left), static_cast<unsigned>(rebar.bottom - rebar.top)));
        return;
    }
    int minimum = 0, width = 0, height = 0;
    gtk_widget_get_preferred_width(window->hosted, &minimum, &width);
    gtk_widget_get_preferred_height(window->hosted, &minimum, &height);
    RECT& rect = window->rect;
    // The bar grows to the width its buttons ask for but does not shrink: one 300 wide whose
    // buttons need 180 stays at 300. The height is taken from the buttons in either case.
    MoveWindow(window, rect.left, rect.top, std::max<int>(width, rect.right - rect.left), height, TRUE);
}

// Appends the records in order, one widget for each. The bar is fitted once at the end rather than
// after every button.
LRESULT addButtons(HWND window, int count, const TBBUTTON* records)
{
    if (count <= 0 || !records)
        return FALSE;
    auto& data = toolbarOf(window);
    for (int i = 0; i < count; ++i) {
        ToolButton button;
        button.record = records[i];
        intptr_t string = records[i].iString;
        // iString is read as an index into the texts added with TB_ADDSTRING, so those must come
        // first. Any value outside that list leaves the button without a text.
        if (string >= 0 && string < static_cast<intptr_t>(data.strings.size()))
            button.text = data.strings[static_cast<size_t>(string)];
        data.buttons.push_back(std::move(button));
        // The widgets are made for the element in the vector, not for the local button, which has
        // been moved from and would take the pointers with it.
        ToolButton& added = data.buttons.back();
        gtk_box_pack_start(GTK_BOX(window->hosted), makeButtonWidget(window, added), FALSE, FALSE, 0);
        gtk_widget_show_all(added.outer);
        // Comes after gtk_widget_show_all, which would make a button with TBSTATE_HIDDEN visible
        // again.
        applyState(window, added);
    }
    fitToButtons(window);
    return TRUE;
}

// A double-NUL-ended list of texts; the index of the first.
LRESULT addStrings(HWND window, const char* list)
{
    if (!list)
        return -1;
    auto& data = toolbarOf(window);
    auto first = static_cast<LRESULT>(data.strings.size());
    // Each step goes over a text and its NUL: in "Cut\0Copy\0\0" the steps are 4 and 5, and the
    // empty text then ends the list. An empty text can therefore not be an entry.
    for (const char* text = list; *text; text += std::strlen(text) + 1)
        data.strings.emplace_back(text);
    return first;
}

// Gives the index of the button under the point, or else the nearest item's index with a minus
// sign. A separator is never a hit: a point on the one at index 3 gives -3.
LRESULT hitTest(HWND window, const POINT* point)
{
    auto& data = toolbarOf(window);
    if (!point || data.buttons.empty())
        return -1;
    int nearest = 0, distance = INT_MAX;
    for (size_t i = 0; i < data.buttons.size(); ++i) {
        RECT rect = buttonRect(window, data.buttons[i]);
        bool inside = point->x >= rect.left && point->x < rect.right && point->y >= rect.top && point->y < rect.bottom;
        if (inside && !(data.buttons[i].record.fsStyle & BTNS_SEP))
            return static_cast<LRESULT>(i);
        // Only the distance sideways counts, and it is 0 above, below or on an item. For an item
        // from 24 to 47, x 20 is 4 away and x 50 is 50 - 47 + 1 = 4. Of equal distances the first
        // item keeps its place.
        int away = point->x < rect.left ? rect.left - point->x : point->x >= rect.right ? point->x - rect.right + 1 : 0;
        if (away < distance) {
            distance = away;
            nearest = static_cast<int>(i);
        }
    }
    return -nearest;
}

// Serves both reading and writing, and touches only the fields named in dwMask. wParam is an index
// with TBIF_BYINDEX and a command without it. Reading answers with the index or -1, writing with
// TRUE or FALSE.
LRESULT buttonInfo(HWND window, UINT message, WPARAM wParam, TBBUTTONINFO* info)
{
    auto& data = toolbarOf(window);
    if (!info)
        return -1;
    int index = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(wParam) : indexOf(data, static_cast<int>(wParam));
    if (index < 0 || index >= static_cast<int>(data.buttons.size()))
        return message == TB_GETBUTTONINFO ? -1 : FALSE;
    ToolButton& button = data.buttons[static_cast<size_t>(index)];
    if (message == TB_GETBUTTONINFO) {
        if (info->dwMask & TBIF_STATE) info->fsState = button.record.fsState;
        if (info->dwMask & TBIF_STYLE) info->fsStyle = button.record.fsStyle;
        if (info->dwMask & TBIF_COMMAND) info->idCommand = button.record.idCommand;
        if (info->dwMask & TBIF_IMAGE) info->iImage = button.record.iBitmap;
        if (info->dwMask & TBIF_LPARAM) info->lParam = button.record.dwData;
        if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
            // One place is kept for the ending NUL: "Open" in a buffer of 4 becomes "Ope". With
            // cchText 0 the buffer is not written to.
            size_t size = std::min(button.text.size(), static_cast<size_t>(info->cchText - 1));
            std::memcpy(info->pszText, button.text.data(), size);
            info->pszText[size] = '\0';
        }
        return index;
    }
    if (info->dwMask & TBIF_STATE) button.record.fsState = info->fsState;
    if (info->dwMask & TBIF_COMMAND) button.record.idCommand = info->idCommand;
    if (info->dwMask & TBIF_IMAGE) button.record.iBitmap = info->iImage;
    if (info->dwMask & TBIF_LPARAM) button.record.dwData = info->lParam;
    // A separator has no label, so a text meant for it is passed over.
    if ((info->dwMask & TBIF_TEXT) && button.label) {
        button.text = info->pszText ? info->pszText : "";
        gtk_label_set_text(GTK_LABEL(button.label), button.text.c_str());
    }
    showImage(window, button);
    applyState(window, button);
    return TRUE;
}

// Replaces the whole state, so flags that are not in the new value are lost; changeState is the
// way to alter a single one. Other buttons of a group are not touched here.
LRESULT setState(HWND window, int command, BYTE state)
{
    auto& data = toolbarOf(window);
    int index = indexOf(data, command);
    if (index < 0)
        return FALSE;
    data.buttons[static_cast<size_t>(index)].record.fsState = state;
    applyState(window, data.buttons[static_cast<size_t>(index)]);
    return TRUE;
}

// A state fits in a byte and is never negative, so -1 can stand for a command the bar does not
// have.
LRESULT stateOf(HWND window, int command)
{
    auto& data = toolbarOf(window);
    int index = indexOf(data, command);
    return index < 0 ? -1 : data.buttons[static_cast<size_t>(index)].record.fsState;
}

LRESULT changeState(HWND window, int command, BYTE flag, bool on)
{
    LRESULT state = stateOf(window, command);
    // Tested before the value is cut to a byte, where -1 would look like a state with all flags
    // set.
    if (state < 0)
        return FALSE;
    auto bits = static_cast<BYTE>(on ? (state | flag) : (state & ~flag));
    return setState(window, command, bits);
}

void setHot(HWND window, int command)
{
    auto& data = toolbarOf(window);
    // The pointer moves many times over the same button; the owner hears of it and the bar is
    // painted again only when the hot button changes.
    if (data.hot == command)
        return;
    NMTBHOTITEM note{};
    note.idOld = data.hot;
    note.idNew = command;
    note.dwFlags = command ? HICF_MOUSE : HICF_LEAVING;
    // Stored before the owner is told, so TB_GETHOTITEM gives the new button inside its
    // TBN_HOTITEMCHANGE handler, while the notice still carries the old one.
    data.hot = command;
    gtk_widget_queue_draw(window->hosted);  // the owner's custom drawing sees the hot button
    notifyOwner(window, &note.hdr, TBN_HOTITEMCHANGE);
}

}  // namespace

namespace platform {

// The scheme's highlight colour, or white when it is left at CLR_DEFAULT. With darkOf it gives the
// two colours of the edges.
COLORREF lightOf(const COLORSCHEME& scheme)
{
    return scheme.clrBtnHighlight == CLR_DEFAULT ? RGB(255, 255, 255) : scheme.clrBtnHighlight;
}

COLORREF darkOf(const COLORSCHEME& scheme)
{
    return scheme.clrBtnShadow == CLR_DEFAULT ? RGB(160, 160, 160) : scheme.clrBtnShadow;
}

// Handles the bar's messages. WM_CREATE makes the row that holds the buttons; until it is there,
// all other messages go to DefWindowProc, as the cases below use the row without testing for it.
LRESULT toolbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto& data = toolbarOf(window);
        // The parent at creation is kept apart, because a rebar that takes the bar as a band
        // becomes its parent later.
        data.owner = window->parent;
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        g_signal_connect(row, "draw", G_CALLBACK(onBarDraw), window);
        gtk_widget_show(row);
        hostWidget(window, row);
        return 0;
    }
    if (!window->hosted)
        return DefWindowProc(window, message, wParam, lParam);
    auto& data = toolbarOf(window);
    switch (message) {
    case WM_SETFONT:
    case WM_GETFONT:
        return fontMessage(window, message, wParam);
    case WM_MOUSEMOVE: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        LRESULT index = hitTest(window, &point);
        // hitTest gives a negative value beside the buttons, which must not be used as an index; 0
        // then puts out the hot button.
        setHot(window, index >= 0 ? data.buttons[static_cast<size_t>(index)].record.idCommand : 0);
        // The bar hears when the pointer leaves it, so the hot button goes out.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        // A request is good for one WM_MOUSELEAVE only, so it is made again at each move.
        TrackMouseEvent(&track);
        return DefWindowProc(window, message, wParam, lParam);
    }
    case WM_MOUSELEAVE: {
        // Leaving a button for the bar between the buttons is no leave of the bar.
        POINT point{};
        RECT rect{};
        GetCursorPos(&point);
        GetWindowRect(window, &rect);
        // Cursor and window rect are both in screen coordinates. If the pointer is still inside,
        // the request that led to this message is used up and a new one is made, or the real leave
        // would go unnoticed.
        if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
        } else {
            setHot(window, 0);
        }
        return 0;
    }
    case TB_BUTTONSTRUCTSIZE:
    case TB_SETBITMAPSIZE:
        return TRUE;
    case TB_SETBUTTONSIZE:
        // The height is in the high word; the width in the low word is not used, as buttons are as
        // wide as their content.
        data.buttonHeight = std::max(static_cast<int>(HIWORD(static_cast<DWORD>(lParam))), 1);
        return TRUE;
    case TB_ADDSTRING:
        // Only lists of texts in memory are taken; a wParam other than 0 is answered with -1.
        return wParam ? -1 : addStrings(window, reinterpret_cast<const char*>(lParam));
    case TB_ADDBUTTONS:
        return addButtons(window, static_cast<int>(wParam), reinterpret_cast<const TBBUTTON*>(lParam));
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(data.buttons.size());
    case TB_COMMANDTOINDEX:
        return indexOf(data, static_cast<int>(wParam));
    case TB_GETBUTTON: {
        // A negative index becomes a very large unsigned one, so the single test below catches it
        // as well.
        auto index = static_cast<size_t>(wParam);
        auto* record = reinterpret_cast<TBBUTTON*>(lParam);
        if (index >= data.buttons.size() || !record)
            return FALSE;
        *record = data.buttons[index].record;
        return TRUE;
    }
    case TB_GETBUTTONINFO:
    case TB_SETBUTTONINFO:
        return buttonInfo(window, message, wParam, reinterpret_cast<TBBUTTONINFO*>(lParam));
    case TB_GETSTATE:
        return stateOf(window, static_cast<int>(wParam));
    case TB_SETSTATE:
        return setState(window, static_cast<int>(wParam), static_cast<BYTE>(LOWORD(static_cast<DWORD>(lParam))));
    case TB_CHECKBUTTON: {
        // Checking a button of a group takes the check from the others of the group.
        bool check = LOWORD(static_cast<DWORD>(lParam)) != 0;
        LRESULT done = changeState(window, static_cast<int>(wParam), TBSTATE_CHECKED, check);
        int index = indexOf(data, static_cast<int>(wParam));
        // done comes first in the test: for an unknown command it is FALSE and index is -1, which
        // must not reach the vector. Taking a check away leaves the other buttons of the group as
        // they are.
        if (done && check && (data.buttons[static_cast<size_t>(index)].record.fsStyle & BTNS_GROUP))
            uncheckGroup(window, static_cast<size_t>(index));
        return done;
    }
    case TB_ENABLEBUTTON:
        return changeState(window, static_cast<int>(wParam), TBSTATE_ENABLED, LOWORD(static_cast<DWORD>(lParam)) != 0);
    case TB_PRESSBUTTON:
        return changeState(window, static_cast<int>(wParam), TBSTATE_PRESSED, LOWORD(static_cast<DWORD>(lParam)) != 0);
    case TB_ISBUTTONCHECKED: {
        LRESULT state = stateOf(window, static_cast<int>(wParam));
        // The sign is tested first, because -1 has every bit set and would pass for checked.
        return state >= 0 && (state & TBSTATE_CHECKED);
    }
    case TB_GETRECT: {
        int index = indexOf(data, static_cast<int>(wParam));
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (index < 0 || !rect)
            return FALSE;
        *rect = buttonRect(window, data.buttons[static_cast<size_t>(index)]);
        return TRUE;
    }
    case TB_HITTEST:
        return hitTest(window, reinterpret_cast<const POINT*>(lParam));
    case TB_GETHOTITEM:
        // The hot button is kept by command, so it is turned into an index here; none gives -1.
        return data.hot ? indexOf(data, data.hot) : -1;
    case TB_SETHOTITEM: {
        auto index = static_cast<size_t>(wParam);
        // An index outside the buttons, such as -1, puts out the hot button.
        setHot(window, index < data.buttons.size() ? data.buttons[index].record.idCommand : 0);
        return 0;
    }
    case TB_SETIMAGELIST: {
        HIMAGELIST old = data.images;
        data.images = reinterpret_cast<HIMAGELIST>(lParam);
        // Pictures may have another size in the new list, so each button's place is measured
        // again. Buttons added before there was a list get their picture here. The old list goes
        // back to the caller and is not destroyed.
        for (ToolButton& button : data.buttons)
            showImage(window, button);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(data.images);
    case TB_SETEXTENDEDSTYLE: {
        DWORD old = data.exStyle;
        // Buttons take their arrow from this style when they are made, so it is to be set before
        // TB_ADDBUTTONS; buttons already in the bar are not built again.
        data.exStyle = static_cast<DWORD>(lParam);
        return old;
    }
    case TB_GETEXTENDEDSTYLE:
        return data.exStyle;
    case TB_SETTOOLTIPS:
        data.tips = reinterpret_cast<HWND>(wParam);
        return 0;
    case TB_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(data.tips);
    case CCM_SETCOLORSCHEME:
        // A null scheme leaves the colours as they are. The struct is copied, so the caller's may
        // go away after the call.
        if (const auto* scheme = reinterpret_cast<const COLORSCHEME*>(lParam))
            data.colors = *scheme;
        gtk_widget_queue_draw(window->hosted);
        return 0;
    case CCM_GETCOLORSCHEME:
        if (auto* scheme = reinterpret_cast<COLORSCHEME*>(lParam))
            *scheme = data.colors;
        return TRUE;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace platform

// Creates the bar without a size; adding the buttons gives it one through fitToButtons. The style
// has to hold TBSTYLE_LIST from the start if wanted, as each button's content is arranged by it
// when it is made.
HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int, HINSTANCE instance, UINT_PTR, const TBBUTTON* buttons,
                     int buttonCount, int, int buttonHeight, int, int, UINT)
{
    HWND bar = CreateWindowEx(0, "ToolbarWindow32", "", style, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), instance, nullptr);
    if (!bar)
        return nullptr;
    // Sent before the buttons, which take their height from it when they are made. A height of 0
    // or less becomes 1, so the content alone decides how high they are.
    SendMessage(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(0u, static_cast<unsigned>(std::max(buttonHeight, 1))));
    if (buttons && buttonCount > 0)
        SendMessage(bar, TB_ADDBUTTONS, static_cast<WPARAM>(buttonCount), reinterpret_cast<LPARAM>(buttons));
    return bar;
}
