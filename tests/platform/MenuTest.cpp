// Popup menus under Xvfb, chosen with real pointer and keys through XTest.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/Gdi.h"
#include "platform/Menu.h"
#include "platform/UiThread.h"
#include "platform/Window.h"

// The X headers' macros (None, Bool, ...) clash with names above: they come last.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

// Holds what reached the owner window, in order; emptied before each test and before each case of
// the key test.
std::vector<MSG> received;

LRESULT ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the test's own message and menu commands are kept, so that exact counts are not upset
    // by painting, focus or pointer messages.
    if (message == WM_USER || message == WM_COMMAND)
        received.push_back(MSG{window, message, wParam, lParam, 0});
    return DefWindowProc(window, message, wParam, lParam);
}

// The faked input goes through GTK's own X connection, so no second connection has to be opened
// and kept in step with it.
Display* xDisplay()
{
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

void pointerTo(POINT at)
{
    // Screen -1 stands for the screen the pointer is already on. The flush sends the buffered
    // request at once; the motion then comes back as an ordinary event that the menu's loop has to
    // read, so its effect is not yet visible when this returns.
    XTestFakeMotionEvent(xDisplay(), -1, at.x, at.y, CurrentTime);
    XFlush(xDisplay());
}

void click()
{
    // Press and release happen wherever the pointer is, so an earlier step must have moved it.
    XTestFakeButtonEvent(xDisplay(), 1, True, CurrentTime);
    XTestFakeButtonEvent(xDisplay(), 1, False, CurrentTime);
    XFlush(xDisplay());
}

void key(KeySym symbol)
{
    // XTest wants a physical key, so the symbol is looked up in the current layout. No modifier is
    // pressed, which suffices for the arrows, Return and Escape used here.
    KeyCode code = XKeysymToKeycode(xDisplay(), symbol);
    XTestFakeKeyEvent(xDisplay(), code, True, CurrentTime);
    XTestFakeKeyEvent(xDisplay(), code, False, CurrentTime);
    XFlush(xDisplay());
}

// The open GTK menu, once it is on the screen.
GtkWidget* shownMenu()
{
    // GTK puts a popup menu into a top-level window of its own, so the menu is found as the child
    // of one. That window may exist while the menu is hidden, hence the test for being mapped.
    // Null means that no menu is on the screen, which the steps use to wait.
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
        if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child))
            found = child;
    }
    // Only the list belongs to the caller; the windows in it stay GTK's.
    g_list_free(windows);
    return found;
}

// The index counts separators too: with the menu from SetUp, 1 is the grayed item, 2 the checked
// one and 4 the last. An index past the end gives null.
GtkWidget* itemOf(GtkWidget* menu, int index)
{
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    auto* item = static_cast<GtkWidget*>(g_list_nth_data(items, static_cast<guint>(index)));
    g_list_free(items);
    return item;
}

POINT centreOf(GtkWidget* widget)
{
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    int x = 0, y = 0, originX = 0, originY = 0;
    // Half the size is the centre in the widget's own coordinates; it is moved into those of the
    // popup window, whose screen position is then added. An item of 100 by 20 at (0, 20) in a
    // popup at (160, 60) gives (50, 30) and then (210, 90).
    gtk_widget_translate_coordinates(widget, top, allocation.width / 2, allocation.height / 2, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    return POINT{originX + x, originY + y};
}

// Steps run one per timer tick while the menu's loop runs; a step returns false to be tried again.
std::vector<std::function<bool()>> steps;
// Index of the first step not yet done. It must go back to 0 whenever steps is replaced.
size_t nextStep = 0;
int ticks = 0;

// Called from within TrackPopupMenuEx, which blocks the test itself. At most one step is finished
// per tick, so GTK can process the input of one step before the next looks at the result. Ticks
// are counted even when a step has to be repeated or none is left.
void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    ++ticks;
    if (nextStep < steps.size() && steps[nextStep]())
        ++nextStep;
}

class MenuTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
        platformtest::registerClass("MENU_OWNER", ownerProc);
    }
    void SetUp() override
    {
        received.clear();
        steps.clear();
        nextStep = 0;
        ticks = 0;
        owner = CreateWindowEx(0, "MENU_OWNER", "Besitzer", WS_POPUP | WS_VISIBLE, 10, 20, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
        menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, 101, "&Öffnen");
        AppendMenu(menu, MF_STRING | MF_GRAYED, 102, "Gesperrt");
        // The third item goes the long way through the structure, as it starts out checked. Its
        // text holds the shortcut after a tab.
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_ID;
        info.fState = MFS_CHECKED;
        info.wID = 103;
        info.dwTypeData = const_cast<char*>("Markiert\tStrg+M");
        // With TRUE the number is a position, and one beyond the end appends the item.
        InsertMenuItem(menu, 0xFFFFFFFF, TRUE, &info);
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, 104, "Ende");
        // Without a window the timer gets a new id, which TearDown needs to stop it.
        timer = SetTimer(nullptr, 0, 20, runStep);
    }
    void TearDown() override
    {
        // The steps hold references to locals of the finished test and stay in the list until the
        // next SetUp, so the timer that runs them is stopped first.
        KillTimer(nullptr, timer);
        DestroyMenu(menu);
        DestroyWindow(owner);
    }
    // Where the menu opens: inside the owner, away from its top-left corner.
    POINT menuPoint() const
    {
        // The owner is placed at (10, 20), so without a frame this is (160, 60) on the screen. The
        // hook test relies on the menu opening well to the right of its point (30, 40).
        POINT at{150, 40};
        ClientToScreen(owner, &at);
        return at;
    }
    HWND owner = nullptr;
    HMENU menu = nullptr;
    UINT_PTR timer = 0;
};

TEST_F(MenuTest, PointerChoosesAnItemWhileMessagesAndTimersGoOn)
{
    // The background a context menu gets, as the popup-menu class sets it.
    HBRUSH brush = CreateSolidBrush(0xEBB9B9);
    MENUINFO look{};
    look.cbSize = sizeof look;
    look.fMask = MIM_BACKGROUND;
    look.hbrBack = brush;
    ASSERT_TRUE(SetMenuInfo(menu, &look));
    // Deleted before the menu opens, so the colour checks further down also show that the menu
    // does not depend on the handle staying alive.
    DeleteObject(brush);
    bool grayedSeen = false, checkedSeen = false;
    GdkRGBA background{};
    steps = {
        [&] {
            GtkWidget* shown = shownMenu();
            // The menu may not be mapped at the first tick; false has this step tried again at the
            // next.
            if (!shown)
                return false;
            GdkRGBA* colour = nullptr;
            GtkStyleContext* style = gtk_widget_get_style_context(shown);
            // GTK hands out a newly allocated colour here, which the caller must free after
            // copying it.
            gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &colour, nullptr);
            background = *colour;
            gdk_rgba_free(colour);
            grayedSeen = !gtk_widget_get_sensitive(itemOf(shown, 1));
            GtkWidget* checked = itemOf(shown, 2);
            checkedSeen = GTK_IS_CHECK_MENU_ITEM(checked) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(checked));
            // Posted while the menu is open: it can be handled before TrackPopupMenuEx returns
            // only if the menu's loop dispatches messages.
            PostMessage(owner, WM_USER, 7, 0);
            pointerTo(centreOf(itemOf(shown, 1)));
            return true;
        },
        [&] { click(); return true; },  // on the grayed item: the menu stays open
        [&] {
            GtkWidget* shown = shownMenu();
            EXPECT_TRUE(shown) << "a grayed item cannot be chosen";
            if (shown)
                pointerTo(centreOf(itemOf(shown, 2)));
            return true;
        },
        [&] { click(); return true; },
    };
    // The call returns only when the menu closes, so all four steps run inside it, and the locals
    // they refer to are still alive. TPM_RETURNCMD makes the result the id of the chosen item.
    BOOL chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, menuPoint().x,
                                   menuPoint().y, owner, nullptr);
    EXPECT_EQ(chosen, 103);
    EXPECT_TRUE(grayedSeen);
    EXPECT_TRUE(checkedSeen);
    // GTK gives each part as a fraction of 1. Adding a half rounds to the nearest: 0xB9 is 185, so
    // 185/255 comes back as 185.5 and is cut to 185.
    EXPECT_EQ(static_cast<int>(background.red * 255 + 0.5), 0xB9);
    EXPECT_EQ(static_cast<int>(background.green * 255 + 0.5), 0xB9);
    EXPECT_EQ(static_cast<int>(background.blue * 255 + 0.5), 0xEB);
    // Each of the four steps takes at least one tick.
    EXPECT_GE(ticks, 4) << "timers go on while the menu is open";
    ASSERT_EQ(received.size(), 1u) << "messages go on, and TPM_RETURNCMD posts no WM_COMMAND";
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(shownMenu(), nullptr);
}

TEST_F(MenuTest, KeysChooseOrCancelAndTheChoiceComesAsCommand)
{
    struct Case {
        std::vector<KeySym> keys;
        WPARAM command;  // 0: none
    } cases[] = {
        {{XK_Down, XK_Down, XK_Return}, 103},  // the grayed item is passed over
        {{XK_Down, XK_Escape}, 0},
        {{XK_Up, XK_Return}, 104},
    };
    // Every case opens the same menu afresh. From no selection, Down goes to 101 and Down again to
    // 103, while Up goes round to the last item, 104.
    for (const Case& c : cases) {
        received.clear();
        steps = {[] { return shownMenu() != nullptr; }};
        // Each key gets a tick of its own, so the selection has moved before the next key is sent.
        for (KeySym symbol : c.keys)
            steps.push_back([symbol] { key(symbol); return true; });
        // After the first case the index stands at 4. Left there, none of the next case's three
        // steps would run and the menu would stay open.
        nextStep = 0;
        // Without TPM_RETURNCMD the result only says that the menu was shown, so it is true after
        // Escape as well.
        EXPECT_TRUE(TrackPopupMenuEx(menu, TPM_RIGHTBUTTON, menuPoint().x, menuPoint().y, owner, nullptr));
        MSG message;
        // The choice is posted, not sent, so it reaches the owner only once the queue is
        // dispatched.
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&message);
        std::vector<WPARAM> commands;
        for (const MSG& m : received)
            commands.push_back(m.wParam);
        EXPECT_EQ(commands, c.command ? std::vector<WPARAM>{c.command} : std::vector<WPARAM>{});
    }
}

TEST_F(MenuTest, QuitClosesTheMenuAndStaysQueued)
{
    steps = {[] { return shownMenu() != nullptr; }, [] { PostQuitMessage(3); return true; }};
    // Zero means that nothing was chosen. The menu's loop meets WM_QUIT, closes the menu and must
    // leave the message for the program's main loop.
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, menuPoint().x, menuPoint().y, owner, nullptr), 0);
    EXPECT_EQ(shownMenu(), nullptr);
    // Stopped before the queue is read, so that ticks cannot keep the loop below busy.
    KillTimer(nullptr, timer);
    MSG message{};
    bool quit = false;
    while (!quit && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        quit = message.message == WM_QUIT;
    EXPECT_TRUE(quit);
    EXPECT_EQ(message.wParam, 3u);
}

std::vector<POINT> firstHookSaw, secondHookSaw;
HHOOK firstHook = nullptr, secondHook = nullptr;

LRESULT firstHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    auto* message = reinterpret_cast<MSG*>(lParam);
    // lParam is read as a message only after the code has shown that the call comes from a menu.
    if (code == MSGF_MENU && message->message == WM_MOUSEMOVE)
        firstHookSaw.push_back(POINT{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)});
    return CallNextHookEx(firstHook, code, wParam, lParam);
}

// Installed last and therefore called first; the other hook hears of a move only through
// CallNextHookEx at the end. That call is made even after EndMenu, so both hooks record the
// closing move.
LRESULT secondHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_MENU && message->message == WM_MOUSEMOVE) {
        POINT at{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)};
        secondHookSaw.push_back(at);
        // As a menu bar does when the pointer reaches another of its buttons.
        if (at.x == 30 && at.y == 40)
            EndMenu();
    }
    return CallNextHookEx(secondHook, code, wParam, lParam);
}

TEST_F(MenuTest, HooksSeeThePointerOutsideTheOpenMenuAndEndMenuClosesIt)
{
    firstHook = SetWindowsHookEx(WH_MSGFILTER, firstHookProc, nullptr, 0);
    secondHook = SetWindowsHookEx(WH_MSGFILTER, secondHookProc, nullptr, 0);
    ASSERT_TRUE(firstHook && secondHook);
    steps = {
        [] { return shownMenu() != nullptr; },
        [] { pointerTo(POINT{30, 40}); return true; },  // over the owner, outside the menu
    };
    // A menu closed by EndMenu counts as cancelled, hence 0.
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, menuPoint().x, menuPoint().y, owner, nullptr), 0);
    EXPECT_TRUE(UnhookWindowsHookEx(secondHook));
    EXPECT_TRUE(UnhookWindowsHookEx(firstHook));
    // The handle is used up by the first removal.
    EXPECT_FALSE(UnhookWindowsHookEx(firstHook));
    ASSERT_FALSE(secondHookSaw.empty());
    // The hook sees screen coordinates: relative to the owner at (10, 20) the same point would be
    // (20, 20).
    EXPECT_EQ(secondHookSaw.back().x, 30);
    EXPECT_EQ(secondHookSaw.back().y, 40);
    EXPECT_EQ(firstHookSaw.size(), secondHookSaw.size()) << "CallNextHookEx passes each move on";
    EXPECT_FALSE(EndMenu()) << "no menu is open any more";
}

TEST_F(MenuTest, ItemsKeepTheirOrderAndStates)
{
    // The separator counts as an item.
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    // The result is the state before the call: 103 was created checked, the first item unchecked.
    // An id that does not exist gives all bits set.
    EXPECT_EQ(CheckMenuItem(menu, 103, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 0, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 999, MF_CHECKED), 0xFFFFFFFFu);
    EXPECT_EQ(EnableMenuItem(menu, 102, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    // The previous line enabled the item, so the old state is now MF_ENABLED, and the item is
    // grayed again.
    EXPECT_EQ(EnableMenuItem(menu, 102, MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_GRAYED), -1);

    MENUITEMINFO info{};
    info.fMask = MIIM_ID | MIIM_STRING;
    info.wID = 100;
    info.dwTypeData = const_cast<char*>("Neu");
    // With FALSE the number is the id of the item to insert before. Where no item has that id, as
    // with 999, the call fails and adds nothing, so the count rises only to 6.
    EXPECT_TRUE(InsertMenuItem(menu, 101, FALSE, &info)) << "before the item with id 101";
    EXPECT_FALSE(InsertMenuItem(menu, 999, FALSE, &info));
    EXPECT_EQ(GetMenuItemCount(menu), 6);
    EXPECT_EQ(CheckMenuItem(menu, 0, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED) << "the new item is first";
    // Checking position 0 has checked the item with id 100, so both ways of addressing reach the
    // same item.
    EXPECT_EQ(CheckMenuItem(menu, 100, MF_CHECKED), MF_CHECKED);

    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 201, "Innen");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Mehr");
    EXPECT_EQ(CheckMenuItem(menu, 201, MF_CHECKED), MF_UNCHECKED) << "by command the submenus are searched";
    // The bar now owns the menu and the menu owns the submenu, so destroying the bar ends all
    // three handles.
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "Datei");
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(menu)) << "destroying a menu destroys its submenus";
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, owner, nullptr));
    // The handle is already gone, so TearDown must not be given it again.
    menu = nullptr;
}

}  // namespace
