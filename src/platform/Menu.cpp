// Menus as item lists; TrackPopupMenuEx builds a GTK menu from one and runs the message loop
// until it closes.
#include "platform/Menu.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/GtkHolders.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"
#include "platform/WindowInternal.h"

namespace {

// One entry of a menu. The defaults describe an enabled, unchecked text item with id 0, which
// InsertMenuItem relies on for the fields its caller leaves out.
struct MenuItem {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    // DestroyMenu destroys this menu along with the one holding the item. The handle can outlive
    // its menu when that is destroyed separately, so users check it with IsMenu first.
    HMENU submenu = nullptr;
    ULONG_PTR data = 0;
    std::string text;
};

}  // namespace

// The handle is the address of this object. Whether it is still valid is told by the menus set,
// not by anything stored in here.
struct HMENU__ {
    std::vector<MenuItem> items;
    bool hasBackground = false;
    COLORREF background = 0;
};

// The type decides which calls reach the procedure: callHooks and CallNextHookEx pass over hooks
// of another type.
struct HHOOK__ {
    int type;
    HOOKPROC proc;
};

namespace {

// All of this is touched on the user-interface thread only.
// Never destroyed (like the other tables here): the program's global objects, the main window among
// them, still use it while the process ends, after the objects of this file would be gone.
std::set<HMENU>& menus = *new std::set<HMENU>;
std::vector<HHOOK>& hooks = *new std::vector<HHOOK>;  // the latest installed first

// The menu being shown by TrackPopupMenuEx.
struct Tracking {
    GtkWidget* menu = nullptr;
    HWND owner = nullptr;
    // 0 means that nothing was chosen, so an item with id 0 cannot be told from a cancelled menu.
    UINT chosen = 0;
    bool closed = false;
    unsigned number = 0;  // tells a late signal of an earlier menu from one of this menu
};
// Points to a local variable of TrackPopupMenuEx and is null outside its run. Signal handlers must
// test it before use.
Tracking* tracking = nullptr;
unsigned trackings = 0;

// By position only the menu's own items count; by id the search goes depth first through submenus,
// and the first match wins. An item with a live submenu is not matched by its own id. The pointer
// leads into the item vector, so inserting an item can invalidate it.
MenuItem* findItem(HMENU menu, UINT item, bool byPosition)
{
    if (!IsMenu(menu))
        return nullptr;
    if (byPosition)
        return item < menu->items.size() ? &menu->items[item] : nullptr;
    for (MenuItem& entry : menu->items) {
        if (entry.submenu && IsMenu(entry.submenu)) {
            if (MenuItem* inner = findItem(entry.submenu, item, false))
                return inner;
        } else if (entry.id == item && !(entry.type & MFT_SEPARATOR)) {
            return &entry;
        }
    }
    return nullptr;
}

// "&Datei" becomes "_Datei"; "&&" is an ampersand and "_" stays one.
std::string mnemonicText(const std::string& text)
{
    // GTK marks the mnemonic letter with "_", so a real underscore has to be doubled: "&Save &&
    // E_xit" becomes "_Save & E__xit". An ampersand at the very end has no letter to mark and is
    // kept as it is.
    std::string converted;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            converted += text[i] == '&' ? "&" : std::string("_") + text[i];
        } else if (text[i] == '_') {
            converted += "__";
        } else {
            converted += text[i];
        }
    }
    return converted;
}

// The id travels inside the user-data pointer itself, so there is nothing to allocate or free for
// each item.
void onActivate(GtkMenuItem*, gpointer id)
{
    if (tracking)
        tracking->chosen = GPOINTER_TO_UINT(id);
}

// GTK activates a chosen item right after the menu's deactivate signal: the loop ends afterwards.
void onDeactivate(GtkMenuShell*, gpointer number)
{
    // Setting closed here directly could end the loop before onActivate has stored the choice. The
    // number guards the delay: if the callback of menu 3 runs while menu 4 is open, the numbers
    // differ and menu 4 stays open.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        +[](gpointer data) {
            if (tracking && tracking->number == GPOINTER_TO_UINT(data))
                tracking->closed = true;
            return G_SOURCE_REMOVE;
        },
        number, nullptr);
    platform::wakeUiThread();
}

// Only the latest hook of the type is called; it decides by calling CallNextHookEx whether older
// ones see the message. The loop is left with that call, so a hook may remove itself while it
// runs.
LRESULT callHooks(int type, int code, WPARAM wParam, LPARAM lParam)
{
    for (HHOOK hook : hooks) {
        if (hook->type == type)
            return hook->proc(code, wParam, lParam);
    }
    return 0;
}

// GDK numbers the middle button 2 and the right one 3, so the bits do not follow GDK's order. The
// left button with Shift gives 0x0001 | 0x0004 = 0x0005.
WPARAM mouseKeys(guint state)
{
    WPARAM keys = 0;
    if (state & GDK_BUTTON1_MASK) keys |= 0x0001;
    if (state & GDK_BUTTON3_MASK) keys |= 0x0002;
    if (state & GDK_SHIFT_MASK) keys |= 0x0004;
    if (state & GDK_CONTROL_MASK) keys |= 0x0008;
    if (state & GDK_BUTTON2_MASK) keys |= 0x0010;
    return keys;
}

// The menu holds the pointer while it is open; each move goes to the message-filter hooks.
gboolean onMenuMotion(GtkWidget*, GdkEventMotion* event, gpointer)
{
    if (!tracking)
        return FALSE;
    // The position is in screen coordinates. It passes through int because converting a negative
    // double straight to unsigned is undefined, and a monitor left of or above the origin gives
    // negative values. The message lives on this stack frame, so a hook must not keep its address.
    MSG message{tracking->owner, WM_MOUSEMOVE, mouseKeys(event->state),
                MAKELPARAM(static_cast<unsigned>(static_cast<int>(event->x_root)),
                           static_cast<unsigned>(static_cast<int>(event->y_root))),
                event->time};
    // A nonzero hook result becomes TRUE, which stops GTK from handling the motion any further.
    return callHooks(WH_MSGFILTER, MSGF_MENU, 0, reinterpret_cast<LPARAM>(&message)) != 0;
}

void applyBackground(GtkWidget* widget, HMENU menu)
{
    if (!menu->hasBackground)
        return;
    // With three-digit colour parts the rule takes 46 characters and the terminator, so the buffer
    // has room to spare.
    char css[96];
    std::snprintf(css, sizeof css, "menu { background-color: rgb(%d, %d, %d); }", GetRValue(menu->background),
                  GetGValue(menu->background), GetBValue(menu->background));
    platform::ObjectPtr<GtkCssProvider> provider{gtk_css_provider_new()};
    gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
    // The style context takes its own reference, so the provider outlives the holder here. It
    // styles just this widget and not its descendants, which is why buildMenu applies the
    // background for each submenu separately.
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Returns a new widget that the caller must put into a menu, which then owns it.
GtkWidget* itemWidget(const MenuItem& item)
{
    if (item.type & MFT_SEPARATOR)
        return gtk_separator_menu_item_new();
    bool checked = item.state & MFS_CHECKED;
    GtkWidget* widget = checked ? gtk_check_menu_item_new() : gtk_menu_item_new();
    // A tab starts the shortcut text, shown at the right edge.
    size_t tab = item.text.find('\t');
    // Without a tab the position is npos, and substr then yields the whole text.
    GtkWidget* label = gtk_label_new_with_mnemonic(mnemonicText(item.text.substr(0, tab)).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    if (tab == std::string::npos) {
        gtk_container_add(GTK_CONTAINER(widget), label);
    } else {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 24);
        GtkWidget* shortcut = gtk_label_new(item.text.substr(tab + 1).c_str());
        gtk_widget_set_hexpand(label, TRUE);
        gtk_style_context_add_class(gtk_widget_get_style_context(shortcut), "accelerator");
        gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
        gtk_box_pack_end(GTK_BOX(box), shortcut, FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(widget), box);
    }
    // The label is not the thing to activate: its mnemonic letter has to trigger the menu item
    // around it.
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), widget);
    // GTK emits "activate" when a check item is switched on. buildMenu connects onActivate only
    // after this function has returned, so the initial check mark is not taken for a choice.
    if (checked)
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
    gtk_widget_set_sensitive(widget, !(item.state & (MF_GRAYED | MF_DISABLED)));
    return widget;
}

// Copies the item list into widgets at this moment; later changes to the list, such as
// CheckMenuItem while the menu is open, do not reach the menu on screen. At depth 16, or when the
// submenu no longer exists, an item is built as a plain one that reports its own id.
GtkWidget* buildMenu(HMENU menu, int depth)
{
    GtkWidget* widget = gtk_menu_new();
    applyBackground(widget, menu);
    for (const MenuItem& item : menu->items) {
        GtkWidget* entry = itemWidget(item);
        // A menu that holds itself somewhere below would never end.
        if (item.submenu && IsMenu(item.submenu) && depth < 16)
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), buildMenu(item.submenu, depth + 1));
        else if (!(item.type & MFT_SEPARATOR))
            g_signal_connect(entry, "activate", G_CALLBACK(onActivate), GUINT_TO_POINTER(item.id));
        gtk_menu_shell_append(GTK_MENU_SHELL(widget), entry);
    }
    // GtkMenu shows its children here but not itself, so the menu stays hidden until it is popped
    // up.
    gtk_widget_show_all(widget);
    return widget;
}

// Inserts before the item found. A position past the end is cut to the end: 99 in a menu of three
// items becomes 3. An id is looked up in this menu alone, not in submenus as findItem does, and
// 0xFFFFFFFF appends. On failure errno is set and the list is unchanged.
bool insertItem(HMENU menu, UINT item, bool byPosition, MenuItem entry)
{
    if (!IsMenu(menu)) {
        errno = EINVAL;
        return false;
    }
    auto& items = menu->items;
    size_t at = items.size();
    if (byPosition) {
        at = std::min<size_t>(item, items.size());
    } else if (item != 0xFFFFFFFF) {
        auto found = std::find_if(items.begin(), items.end(), [&](const MenuItem& m) { return m.id == item; });
        if (found == items.end()) {
            errno = ENOENT;
            return false;
        }
        at = static_cast<size_t>(found - items.begin());
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    return true;
}

}  // namespace

// The caller owns the new menu until it is attached to another as a submenu; from then on
// DestroyMenu on the outer menu takes it along.
HMENU CreateMenu()
{
    HMENU menu = new HMENU__;
    menus.insert(menu);
    return menu;
}

HMENU CreatePopupMenu()
{
    return CreateMenu();
}

BOOL DestroyMenu(HMENU menu)
{
    if (!IsMenu(menu))
        return FALSE;
    // Leaving the set before the submenus are visited ends the recursion for menus that contain
    // each other: when the walk comes back to this one, IsMenu already says no. Null and already
    // destroyed submenus are skipped by the same test.
    menus.erase(menu);
    for (const MenuItem& item : menu->items)
        DestroyMenu(item.submenu);
    delete menu;
    return TRUE;
}

// Looks the address up without dereferencing it, so a handle to a deleted menu can be passed in.
BOOL IsMenu(HMENU menu)
{
    return menu && menus.count(menu);
}

int GetMenuItemCount(HMENU menu)
{
    return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1;
}

// Fields whose mask bit is missing are not read and keep the defaults of MenuItem.
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info)
{
    if (!info) {
        errno = EINVAL;
        return FALSE;
    }
    MenuItem entry;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        entry.type = info->fType;
    if (info->fMask & MIIM_STATE)
        entry.state = info->fState;
    if (info->fMask & MIIM_ID)
        entry.id = info->wID;
    if (info->fMask & MIIM_SUBMENU)
        entry.submenu = info->hSubMenu;
    if (info->fMask & MIIM_DATA)
        entry.data = info->dwItemData;
    // MIIM_TYPE covers type and text together, so the text is taken with it too, except for a
    // separator. The characters are copied, and the caller's buffer is not needed afterwards.
    if (((info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(info->fType & MFT_SEPARATOR))) &&
        info->dwTypeData)
        entry.text = info->dwTypeData;
    return insertItem(menu, item, byPosition, std::move(entry));
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, const char* text)
{
    MenuItem entry;
    entry.type = flags & MF_SEPARATOR;
    entry.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    // newItem carries a menu handle or a command id depending on MF_POPUP, so a submenu entry
    // added here keeps id 0.
    if (flags & MF_POPUP)
        entry.submenu = reinterpret_cast<HMENU>(newItem);
    else
        entry.id = static_cast<UINT>(newItem);
    // A std::string must not be made from a null pointer, hence the empty text for separators and
    // the like.
    entry.text = text ? text : "";
    return insertItem(menu, 0xFFFFFFFF, TRUE, std::move(entry));
}

// Returns the previous check bit, or 0xFFFFFFFF when there is no such item. Flags without
// MF_CHECKED clear the mark; the other state bits stay as they are.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* entry = findItem(menu, item, flags & MF_BYPOSITION);
    if (!entry)
        return 0xFFFFFFFF;
    DWORD previous = entry->state & MF_CHECKED;
    entry->state = (entry->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

// The result has three meanings: -1 for no such item, 0 for an item that was enabled, and
// otherwise the grey and disabled bits it had.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* entry = findItem(menu, item, flags & MF_BYPOSITION);
    if (!entry)
        return -1;
    BOOL previous = static_cast<BOOL>(entry->state & (MF_GRAYED | MF_DISABLED));
    entry->state = (entry->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

BOOL SetMenuInfo(HMENU menu, const MENUINFO* info)
{
    if (!IsMenu(menu) || !info)
        return FALSE;
    if (info->fMask & MIM_BACKGROUND) {
        HBRUSH brush = info->hbrBack;
        // A null or hollow brush takes an earlier colour away again, and the menu returns to the
        // theme's background. The colour is copied, so the menu does not depend on the brush
        // afterwards.
        menu->hasBackground = brush && brush->kind == HGDIOBJ__::Brush && !brush->hollow;
        menu->background = menu->hasBackground ? brush->brushColour : 0;
    }
    return TRUE;
}

// Blocks in a nested message loop until the menu closes: onActivate stores the choice, the
// callback queued by onDeactivate sets closed, and the loop ends. Other windows keep getting their
// messages meanwhile, so their handlers run before this returns.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*)
{
    // One menu at a time, as under Windows.
    if (!IsMenu(menu) || tracking || !platform::isUiThread() || !platform::hasDisplay())
        return FALSE;
    Tracking state;
    state.owner = IsWindow(owner) ? owner : nullptr;
    // The point is on the screen: placed against the root window, the menu opens there however a
    // window manager moves the owner before GTK places the menu. The press that opens it stays the
    // owner's.
    GdkWindow* root = gdk_screen_get_root_window(gdk_screen_get_default());
    GdkWindow* pressed =
        state.owner && gtk_widget_get_realized(state.owner->top) ? gtk_widget_get_window(state.owner->top) : root;
    GdkRectangle point{x, y, 1, 1};
    // Names the corner or edge of the menu that is laid on the point. Right and bottom alignment
    // together give SOUTH_EAST, so the menu extends up and to the left. Bottom alignment wins over
    // vertical centring, and right over horizontal centring.
    GdkGravity corner = (flags & TPM_BOTTOMALIGN) ? ((flags & TPM_RIGHTALIGN) ? GDK_GRAVITY_SOUTH_EAST
                                                     : (flags & TPM_CENTERALIGN) ? GDK_GRAVITY_SOUTH
                                                                                 : GDK_GRAVITY_SOUTH_WEST)
                        : (flags & TPM_VCENTERALIGN) ? ((flags & TPM_RIGHTALIGN) ? GDK_GRAVITY_EAST
                                                        : (flags & TPM_CENTERALIGN) ? GDK_GRAVITY_CENTER
                                                                                    : GDK_GRAVITY_WEST)
                        : (flags & TPM_RIGHTALIGN)  ? GDK_GRAVITY_NORTH_EAST
                        : (flags & TPM_CENTERALIGN) ? GDK_GRAVITY_NORTH
                                                    : GDK_GRAVITY_NORTH_WEST;

    state.menu = buildMenu(menu, 0);
    state.number = ++trackings;
    g_signal_connect(state.menu, "deactivate", G_CALLBACK(onDeactivate), GUINT_TO_POINTER(state.number));
    g_signal_connect(state.menu, "motion-notify-event", G_CALLBACK(onMenuMotion), nullptr);
    // GTK takes the pointer and keyboard grab from the event that opens a menu.
    std::unique_ptr<GdkEvent, platform::HandleFree<GdkEvent, gdk_event_free>> trigger{gdk_event_new(GDK_BUTTON_PRESS)};
    // Freeing the event releases its window, so the event needs a reference of its own.
    trigger->button.window = GDK_WINDOW(g_object_ref(pressed));
    trigger->button.time = gtk_get_current_event_time();
    trigger->button.button = 3;
    gdk_event_set_device(trigger.get(),
                         gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    // Set before the popup so that signals sent while the menu opens already find it.
    tracking = &state;
    gtk_menu_popup_at_rect(GTK_MENU(state.menu), root, &point, GDK_GRAVITY_NORTH_WEST, corner, trigger.get());
    trigger.reset();
    // A menu that GTK could not show would never send "deactivate", and the loop without a time
    // limit would wait for it in vain.
    if (gtk_widget_get_visible(state.menu)) {
        // A WM_QUIT closes the menu and stays queued for the main loop.
        if (platform::pumpMessagesUntil([&] { return state.closed; }, -1) < 0 && !state.closed) {
            // Cancelling queues another onDeactivate callback. It runs after this function has
            // moved on and is ignored, because tracking is null by then or carries another number.
            gtk_menu_shell_cancel(GTK_MENU_SHELL(state.menu));
            state.chosen = 0;
        }
    }
    // Cleared before the widgets go, so that signals during their destruction change nothing and
    // the next menu can open.
    tracking = nullptr;
    gtk_widget_destroy(state.menu);
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(state.chosen);
    // The owner is checked again because messages dispatched while the menu was open may have
    // destroyed it.
    if (state.chosen && state.owner && IsWindow(state.owner))
        PostMessage(state.owner, WM_COMMAND, state.chosen, 0);
    return TRUE;
}

// Only starts the closing; TrackPopupMenuEx returns later, once its loop has seen closed.
BOOL EndMenu()
{
    if (!tracking)
        return FALSE;
    gtk_menu_shell_cancel(GTK_MENU_SHELL(tracking->menu));
    return TRUE;
}

HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE, DWORD)
{
    if (type != WH_MSGFILTER || !proc) {
        errno = EINVAL;
        return nullptr;
    }
    HHOOK hook = new HHOOK__{type, proc};
    // Inserting at the front makes the newest hook the first that callHooks meets.
    hooks.insert(hooks.begin(), hook);
    return hook;
}

// The handle is searched for by address before it is used, so one that was already removed gives
// FALSE.
BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto found = std::find(hooks.begin(), hooks.end(), hook);
    if (found == hooks.end())
        return FALSE;
    hooks.erase(found);
    delete hook;
    return TRUE;
}

// Continues from the calling hook towards older ones. With B installed after A the list is B, A: a
// call from B reaches A, and a call from A returns 0. So does a call from a hook that has already
// been removed.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    auto found = std::find(hooks.begin(), hooks.end(), hook);
    if (found == hooks.end())
        return 0;
    for (auto next = found + 1; next != hooks.end(); ++next) {
        if ((*next)->type == (*found)->type)
            return (*next)->proc(code, wParam, lParam);
    }
    return 0;
}
