// The control classes driven with real input: an edit field typing through the accelerator step,
// buttons, check boxes and a radio group over its group box, a combo box, a status bar, a scroll-bar
// control and a tooltip, as their parent hears them.
#include <gtest/gtest.h>
// gtest before Xlib, whose macros clash with its names
#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RealInput.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/ScrollBar.h"
#include "platform/UiThread.h"

namespace {

// One message as the parent got it. The code field takes the notification code of WM_COMMAND and
// WM_NOTIFY and the request of a scroll message, so findHeard can match all three kinds in the
// same way. The item is zero except for NM_CLICK and NM_RCLICK.
struct Heard {
    UINT message;
    HWND from;
    int id;
    int code;
    uintptr_t item;  // NMMOUSE's part, WM_xSCROLL's request
    // Evaluated when the entry is built without a value for it, which makes it the time of
    // receipt. The auto-pop test subtracts two of them.
    uint64_t at = GetTickCount64();
};
// Written by parentProc and read by the tests through findHeard, heardFrom or directly. SetUp
// clears it, so entries from one test do not satisfy the waits of the next.
std::vector<Heard> heard;
// The parent hands out a pointer into this string, not a copy, so it must stay alive and unchanged
// while a tip is fetching its text.
std::string tipText = "Hilfe zum Feld";
HBRUSH staticBrush = nullptr;  // the parent's answer to WM_CTLCOLORSTATIC, when set

LRESULT parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        heard.push_back(Heard{message, reinterpret_cast<HWND>(lParam), static_cast<int>(LOWORD(wParam)),
                              static_cast<int>(HIWORD(wParam)), 0});
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        uintptr_t item = 0;
        // Just these two notifications are read as an NMMOUSE here. The others carry a different
        // structure behind the common header, where dwItemSpec would be meaningless.
        if (header->code == NM_CLICK || header->code == NM_RCLICK)
            item = reinterpret_cast<NMMOUSE*>(lParam)->dwItemSpec;
        if (header->code == TTN_GETDISPINFO)
            reinterpret_cast<NMTTDISPINFO*>(lParam)->lpszText = tipText.data();
        // The NM_ and TTN_ codes are negative numbers held in an unsigned field. Both this entry
        // and the tests cast them to int, so that they compare equal.
        heard.push_back(Heard{message, header->hwndFrom, static_cast<int>(header->idFrom),
                              static_cast<int>(header->code), item});
        return 0;
    }
    case WM_CTLCOLORSTATIC:
        // Without a brush the message takes its default path, so the other tests see the ordinary
        // background.
        if (!staticBrush)
            return DefWindowProc(window, message, wParam, lParam);
        return reinterpret_cast<LRESULT>(staticBrush);
    case WM_VSCROLL:
    case WM_HSCROLL:
        heard.push_back(Heard{message, reinterpret_cast<HWND>(lParam), 0, static_cast<int>(LOWORD(wParam)), 0});
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Calls look for every widget inside the shown tooltip windows.
void inShownTips(const std::function<void(GtkWidget*)>& look)
{
    // A std::function rather than a plain lambda, because it must name itself to recurse. GTK's C
    // callback cannot capture, so the walker's address travels through the data pointer. The
    // traversal is synchronous, so the address stays valid for all of it.
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* widget) {
        look(widget);
        if (GTK_IS_CONTAINER(widget))
            gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer data) {
                (*static_cast<std::function<void(GtkWidget*)>*>(data))(child);
            }, &walk);
    };
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        // Toplevels include the test's own windows and tips that are hidden at the moment. Being
        // mapped and having the tooltip hint together single out the tips on the screen.
        if (gtk_widget_get_mapped(GTK_WIDGET(window)) &&
            gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_TOOLTIP)
            walk(GTK_WIDGET(window));
    }
    // Frees the list alone; the windows in it are not ours to release.
    g_list_free(windows);
}

const Heard* findHeard(HWND from, UINT message, int code)
{
    // Returns the earliest match. The pointer leads into the vector, so it is valid until the next
    // message is recorded or the record is cleared; read what you need before pumping messages
    // again.
    for (const Heard& h : heard) {
        if (h.from == from && h.message == message && h.code == code)
            return &h;
    }
    return nullptr;
}

bool heardFrom(HWND from, UINT message, int code)
{
    return findHeard(from, message, code) != nullptr;
}

class ControlClassesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
        WNDCLASSEX windowClass{};
        windowClass.lpfnWndProc = parentProc;
        windowClass.lpszClassName = "CONTROL_PARENT";
        RegisterClassEx(&windowClass);
    }
    void SetUp() override
    {
        // Cleared before the parent exists, so that whatever its creation and its controls send
        // belongs to this test.
        heard.clear();
        // A popup without a frame, so its client area is the full 400 by 300 and the tests can use
        // these numbers as client coordinates.
        top = CreateWindowEx(0, "CONTROL_PARENT", "", WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
        ASSERT_TRUE(top);
    }
    void TearDown() override
    {
        // The child controls go with their parent, so tests destroy a control themselves just
        // where it must go before a brush or a font it uses.
        DestroyWindow(top);
        realinput::settle();
    }
    HWND control(const char* className, const char* text, DWORD style, int x, int y, int w, int h, int id)
    {
        // For a child window the menu parameter carries the control's id, which comes back in the
        // low word of WM_COMMAND's wParam and is recorded as Heard::id.
        return CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, top,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    // Clicks the point of the window's client area and waits until the parent heard the message.
    static bool clickAndHear(HWND window, int x, int y, HWND from, UINT message, int code)
    {
        // Clicks are made in screen coordinates, while the tests think in the control's client
        // area.
        POINT point{x, y};
        ClientToScreen(window, &point);
        realinput::click(1, point.x, point.y);
        // The whole record is searched, so an equal entry from an earlier click would end the wait
        // at once. A test that clicks the same control twice has to clear the record in between.
        return platform::pumpMessagesUntil([&] { return heardFrom(from, message, code); }, 5000) == 1;
    }
    HWND top = nullptr;
};

TEST_F(ControlClassesTest, AnEditFieldTypesGermanKeysWhileF5ReachesTheAcceleratorStep)
{
    HWND edit = control("EDIT", "", WS_TABSTOP, 10, 10, 200, 28, 21);
    ASSERT_TRUE(edit);
    WNDCLASSEX found{};
    EXPECT_TRUE(GetClassInfoEx(nullptr, "EDIT", &found)) << "the class is in the table from the start";
    ASSERT_TRUE(realinput::focusTopLevel(top));
    SetFocus(edit);

    // Shift with the bracket and with 2 gives "{" and "@" on a US layout. The German keys further
    // down go through dead keys: acute and e combine to é, circumflex and space to a bare ^.
    realinput::tap(XK_bracketleft, {XK_Shift_L});
    realinput::tap(XK_2, {XK_Shift_L});
    realinput::tap(XK_F5);
    realinput::settle();
    realinput::germanKey(top, GDK_KEY_dead_acute, realinput::keyCodeAcute);
    realinput::germanKey(top, GDK_KEY_e, realinput::keyCodeE);
    realinput::germanKey(top, GDK_KEY_dead_circumflex, realinput::keyCodeCircumflex);
    realinput::germanKey(top, GDK_KEY_space, realinput::keyCodeSpace);

    const std::string expected = "{@\u00e9^";
    int accelerated = 0;
    auto text = [&] {
        char buffer[64] = {};
        GetWindowText(edit, buffer, sizeof buffer);
        return std::string(buffer);
    };
    // The loop below ends when the text is complete or after five seconds, so a lost key shows up
    // as a failed comparison and not as a hang.
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (text() != expected && g_get_monotonic_time() < end) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            platform::waitForEvents(20);
            continue;
        }
        // Plays the accelerator step of a program's message loop: F5 is taken out before dispatch
        // and never reaches the edit field, while the other messages go on to it. That works only
        // if key presses pass through the queue before the widget handles them.
        if (msg.message == WM_KEYDOWN && msg.hwnd == edit && msg.wParam == VK_F5) {
            ++accelerated;
            continue;
        }
        DispatchMessage(&msg);
    }
    EXPECT_EQ(text(), expected);
    // Exactly one, since the release arrives as a different message and is not counted.
    EXPECT_EQ(accelerated, 1);
    EXPECT_TRUE(heardFrom(edit, WM_COMMAND, EN_CHANGE));

    // The positions count characters, not bytes. In "{@é^" the range from 1 to 3 covers "@" and
    // "é", which leaves "{x^". Taken as bytes, it would split the two-byte é.
    SendMessage(edit, EM_SETSEL, 1, 3);
    SendMessage(edit, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>("x"));
    EXPECT_EQ(text(), "{x^");
}

TEST_F(ControlClassesTest, ButtonsCheckBoxesAndARadioGroupOverItsBoxAnswerClicks)
{
    HWND push = control("BUTTON", "OK", BS_PUSHBUTTON, 10, 10, 100, 30, 31);
    HWND check = control("BUTTON", "Prüfen", BS_AUTOCHECKBOX, 120, 10, 120, 30, 32);
    HWND group = control("BUTTON", "Gruppe", BS_GROUPBOX, 10, 60, 250, 110, 33);
    HWND first = control("BUTTON", "Eins", BS_AUTORADIOBUTTON | WS_GROUP, 20, 85, 200, 30, 34);
    // Puts the group box directly behind the button in the stacking order; the flags make the four
    // zeros count for nothing. In front, the box would cover the buttons and catch their clicks.
    // The step is repeated once the second button exists, so that the box ends up behind that one
    // too.
    SetWindowPos(group, first, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND second = control("BUTTON", "Zwei", BS_AUTORADIOBUTTON, 20, 120, 200, 30, 35);
    SetWindowPos(group, second, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(push && check && group && first && second);
    ASSERT_TRUE(realinput::focusTopLevel(top));

    EXPECT_TRUE(clickAndHear(push, 50, 15, push, WM_COMMAND, BN_CLICKED));
    // The last entry is the click just awaited, and its id is the one given to control().
    EXPECT_EQ(heard.back().id, 31);

    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // BS_AUTOCHECKBOX changes its own state on a click; the parent does nothing but record.
    EXPECT_TRUE(clickAndHear(check, 10, 15, check, WM_COMMAND, BN_CLICKED));
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);

    EXPECT_EQ(SendMessage(first, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "a new radio button is unchecked";
    EXPECT_TRUE(clickAndHear(second, 10, 15, second, WM_COMMAND, BN_CLICKED)) << "the group box lies behind";
    EXPECT_EQ(SendMessage(second, BM_GETCHECK, 0, 0), BST_CHECKED);
    // WS_GROUP on the first button opens the group and the second, created without it, belongs to
    // the same group. A click on one therefore clears the other without help from the parent.
    EXPECT_TRUE(clickAndHear(first, 10, 15, first, WM_COMMAND, BN_CLICKED));
    EXPECT_EQ(SendMessage(first, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(second, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "the group's other button unchecks";

    // The program may check both and uncheck all.
    SendMessage(second, BM_SETCHECK, BST_CHECKED, 0);
    // Exclusion belongs to clicks. BM_SETCHECK changes just the button it is sent to, so the first
    // stays checked although the second was checked as well.
    EXPECT_EQ(SendMessage(first, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessage(first, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessage(second, BM_SETCHECK, BST_UNCHECKED, 0);
    // BST_UNCHECKED is zero, so a sum of zero means that neither is checked.
    EXPECT_EQ(SendMessage(first, BM_GETCHECK, 0, 0) + SendMessage(second, BM_GETCHECK, 0, 0), 0);
    size_t before = heard.size();
    SendMessage(check, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(heard.size(), before) << "the program's changes are no clicks";
}

// The darkest grey level on the screen within the window's client area from x on.
int darkestLevel(HWND window, int x, int width, int height)
{
    // Lets the X server finish the drawing requests already sent, so that the picture below shows
    // them.
    gdk_display_sync(gdk_display_get_default());
    POINT point{x, 0};
    ClientToScreen(window, &point);
    // Taken from the root window, so it holds what is really on the screen, the parent's
    // background behind the control included.
    platform::ObjectPtr<GdkPixbuf> shot(
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), point.x, point.y, width, height));
    const guchar* pixels = gdk_pixbuf_get_pixels(shot.get());
    // A row may be padded, so the next one starts a stride further on, not width times channels.
    // The channel count allows for pictures with and without alpha.
    const int stride = gdk_pixbuf_get_rowstride(shot.get()), channels = gdk_pixbuf_get_n_channels(shot.get());
    int darkest = 255;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const guchar* p = pixels + row * stride + column * channels;
            // A weighted grey in whole numbers. The weights add up to 100, so the result stays
            // within 0 to 255.
            darkest = std::min(darkest, (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100);
        }
    return darkest;
}

// Disabled, a check box's and a static's texts stay readable on the grey a parent paints behind
// them (the test centre's window colour).
TEST_F(ControlClassesTest, DisabledTextsStayReadableOnAGreyParent)
{
    const COLORREF grey = RGB(140, 141, 160);
    // Set before the controls are created, so that parentProc answers with it from their first
    // painting on.
    staticBrush = CreateSolidBrush(grey);
    HWND check = control("BUTTON", "aktivieren", BS_AUTOCHECKBOX, 10, 10, 150, 20, 38);
    HWND text = control("STATIC", "serielle Verbindung", 0, 10, 40, 150, 20, 39);
    EnableWindow(check, FALSE);
    EnableWindow(text, FALSE);
    realinput::settle();
    // Uses the weights of darkestLevel so that the two can be compared: (140 * 30 + 141 * 59 + 160
    // * 11) / 100 = 142. The text counts as readable once some pixel is darker than 112.
    const int background = (GetRValue(grey) * 30 + GetGValue(grey) * 59 + GetBValue(grey) * 11) / 100;
    // The label's text, right of the check mark.
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return darkestLevel(check, 30, 120, 20) < background - 30; }, 5000), 1)
        << darkestLevel(check, 30, 120, 20) << " on " << background;
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return darkestLevel(text, 0, 150, 20) < background - 30; }, 5000), 1)
        << darkestLevel(text, 0, 150, 20) << " on " << background;
    // The controls go before the brush they are painted with. The pointer is then reset, or the
    // parent would hand a deleted brush to later tests.
    DestroyWindow(check);
    DestroyWindow(text);
    DeleteObject(staticBrush);
    staticBrush = nullptr;
}

// The ideal size holds the check mark and the whole label in the font the box was given, whatever
// size the box has.
TEST_F(ControlClassesTest, ACheckBoxsIdealSizeHoldsItsLabelInItsFont)
{
    LOGFONT font{};
    // A negative height asks for a character height of 24 pixels without the internal leading.
    font.lfHeight = -24;
    std::strcpy(font.lfFaceName, "Arial");
    HFONT big = CreateFontIndirect(&font);
    // Both boxes are 30 by 20, too small for the label, so an ideal size derived from the window's
    // present size would fail the checks below.
    HWND plain = control("BUTTON", "Scroll", BS_AUTOCHECKBOX, 10, 10, 30, 20, 36);
    HWND large = control("BUTTON", "Scroll", BS_AUTOCHECKBOX, 10, 40, 30, 20, 37);
    SendMessage(large, WM_SETFONT, reinterpret_cast<WPARAM>(big), 1);
    SIZE plainSize{}, largeSize{};
    ASSERT_TRUE(SendMessage(plain, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&plainSize)));
    ASSERT_TRUE(SendMessage(large, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&largeSize)));
    int minimum = 0, label = 0;
    // Asks GTK for the natural width of the label alone, as the yardstick for both checks. With a
    // label of 40 pixels the plain box must want more than 50, and the large one at least 21 more
    // than the plain one.
    gtk_widget_get_preferred_width(gtk_bin_get_child(GTK_BIN(plain->hosted)), &minimum, &label);
    EXPECT_GT(plainSize.cx, label + 10) << "the label and the check mark";
    EXPECT_GT(largeSize.cx, plainSize.cx + label / 2) << "twice the size";
    EXPECT_GT(largeSize.cy, plainSize.cy);
    // Destroyed before its font is deleted, since the box still uses it.
    DestroyWindow(large);
    DeleteObject(big);
}

TEST_F(ControlClassesTest, AComboBoxKeepsItemsAndTellsTheChoiceOfTheDownKey)
{
    HWND combo = control("COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 200, 120, 41);
    ASSERT_TRUE(combo);
    RECT rect;
    GetWindowRect(combo, &rect);
    // For a drop-down box the 120 given covers the opened list, so the closed window must be much
    // lower.
    EXPECT_LT(rect.bottom - rect.top, 60) << "the height given includes the dropped list";
    for (const char* item : {"Anna", "Bernd", "berta"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessage(combo, CB_SETITEMDATA, 2, 77);
    struct Find {
        UINT message;
        int start;
        const char* text;
        LRESULT expected;
    };
    // The search starts after the given index and wraps around, ignoring case. From -1 "BER" finds
    // Bernd at 1, from 1 it finds berta at 2, and from 2 it passes Anna and comes back to 1. The
    // exact search wants the whole text, so "ber" finds nothing and "BERTA" gives 2.
    for (const Find& f : {Find{CB_FINDSTRING, -1, "BER", 1}, Find{CB_FINDSTRING, 1, "ber", 2},
                          Find{CB_FINDSTRING, 2, "ber", 1}, Find{CB_FINDSTRINGEXACT, -1, "ber", CB_ERR},
                          Find{CB_FINDSTRINGEXACT, -1, "BERTA", 2}})
        EXPECT_EQ(SendMessage(combo, f.message, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(f.text)),
                  f.expected)
            << f.text << " from " << f.start;
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), 77);
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 5, 0), CB_ERR);
    // Index -1 clears the choice. CB_ERR is the regular answer to that and no sign of failure.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 0, 0), 0);
    EXPECT_TRUE(heard.empty()) << "the program's choice is no notification";

    ASSERT_TRUE(realinput::focusTopLevel(top));
    SetFocus(combo);
    // One step down from item 0 chooses item 1, "Bernd". Unlike CB_SETCURSEL above, this choice
    // comes from the user and so is notified.
    realinput::tap(XK_Down);
    ASSERT_EQ(platform::pumpMessagesUntil([&] { return heardFrom(combo, WM_COMMAND, CBN_SELCHANGE); }, 5000), 1);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    char text[16] = {};
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "Bernd");
}

// A combo box narrower than GTK's own minimum still shows its arrow: the widget fits the window given.
TEST_F(ControlClassesTest, ANarrowComboBoxFitsItsWindowArrowIncluded)
{
    HWND withEntry = control("COMBOBOX", "", CBS_DROPDOWN, 10, 10, 150, 120, 42);
    HWND list = control("COMBOBOX", "", CBS_DROPDOWNLIST, 10, 60, 90, 120, 43);
    // The text is far wider than the 90 pixels of the window, so a widget that took its natural
    // width would push the arrow out of sight.
    SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ATmega328P mit einem langen Namen"));
    SendMessage(list, CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(realinput::focusTopLevel(top));
    for (HWND combo : {withEntry, list}) {
        RECT client;
        GetClientRect(combo, &client);
        // GTK reports a width of 1 until a widget has been laid out, and 1 would pass the check
        // below without proving anything.
        ASSERT_TRUE(realinput::waitUntil([&] { return gtk_widget_get_allocated_width(combo->hosted) > 1; }));
        EXPECT_LE(gtk_widget_get_allocated_width(combo->hosted), client.right) << client.right;
    }
}

TEST_F(ControlClassesTest, AStatusBarSitsAtTheBottomAndNamesThePartClicked)
{
    // The position and size given here do not matter. The bar lays itself along the parent's lower
    // edge in full width, as the checks below show.
    HWND status = control("msctls_statusbar32", "", SBARS_TOOLTIPS, 0, 0, 10, 10, 51);
    ASSERT_TRUE(status);
    RECT rect;
    GetClientRect(top, &rect);
    RECT bar;
    GetWindowRect(status, &bar);
    // GetWindowRect gives screen coordinates, which must be turned into the parent's client
    // coordinates before they are compared with its client area.
    POINT corner{bar.left, bar.top};
    ScreenToClient(top, &corner);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y + (bar.bottom - bar.top), rect.bottom);
    EXPECT_EQ(bar.right - bar.left, rect.right);

    // Right edges, with -1 for the rest of the bar. The parts are 0 to 100, 100 to 200 and 200 to
    // 400, so the click at x = 250 falls in part 2, counted from zero.
    int edges[] = {100, 200, -1};
    EXPECT_TRUE(SendMessage(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    EXPECT_EQ(SendMessage(status, SB_GETPARTS, 0, 0), 3);
    SendMessage(status, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("Zeile 3"));
    char text[16] = {};
    SendMessage(status, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Zeile 3");
    ASSERT_TRUE(realinput::focusTopLevel(top));
    EXPECT_TRUE(clickAndHear(status, 250, 5, status, WM_NOTIFY, static_cast<int>(NM_CLICK)));
    EXPECT_EQ(heard.back().item, 2u);

    MoveWindow(top, 40, 40, 500, 320, TRUE);
    // The bar takes a new width when it is told of a WM_SIZE. parentProc does not pass that
    // message on, so the test sends it itself.
    SendMessage(status, WM_SIZE, 0, 0);
    GetWindowRect(status, &bar);
    EXPECT_EQ(bar.right - bar.left, 500) << "the parent's new size";
}

// Each part ends at its right edge, however long the texts before it are.
TEST_F(ControlClassesTest, AStatusBarsPartsEndAtTheirEdges)
{
    HWND status = control("msctls_statusbar32", "", 0, 0, 0, 10, 10, 52);
    ASSERT_TRUE(status);
    int edges[] = {100, 200, -1};
    ASSERT_TRUE(SendMessage(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    // Sixty capital Ws need far more than the first part's 100 pixels and would push the other
    // parts to the right if the text decided the width.
    const std::string texts[] = {std::string(60, 'W'), "Mitte", "Rest"};
    for (int part = 0; part < 3; ++part)
        SendMessage(status, SB_SETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(texts[part].c_str()));
    // Where each part's label lies in the bar.
    auto place = [&](const std::string& text) {
        // A width of zero stands for a label that was not found, which keeps the wait below going.
        GtkAllocation found{-1, -1, 0, 0};
        GList* windows = gtk_window_list_toplevels();
        std::function<void(GtkWidget*)> walk = [&](GtkWidget* widget) {
            if (GTK_IS_LABEL(widget) && text == gtk_label_get_text(GTK_LABEL(widget)) &&
                gtk_widget_get_mapped(widget)) {
                // The label sits two levels below the bar. Its place is translated into the bar's
                // coordinates because the edges are measured from there.
                GtkWidget* bar = gtk_widget_get_parent(gtk_widget_get_parent(widget));
                gtk_widget_get_allocation(widget, &found);
                gtk_widget_translate_coordinates(widget, bar, 0, 0, &found.x, &found.y);
            }
            if (GTK_IS_CONTAINER(widget))
                gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer data) {
                    (*static_cast<std::function<void(GtkWidget*)>*>(data))(child);
                }, &walk);
        };
        for (GList* item = windows; item; item = item->next)
            walk(GTK_WIDGET(item->data));
        g_list_free(windows);
        return found;
    };
    ASSERT_EQ(platform::pumpMessagesUntil([&] { return place("Rest").width > 1; }, 5000), 1);
    int left = 0;
    // Each label must lie between the edge before it and its own: 0 to 100, then 100 to 200. The
    // last part's edge is -1, so for it just the start at 200 is checked.
    for (int part = 0; part < 2; ++part) {
        GtkAllocation at = place(texts[part]);
        EXPECT_GE(at.x, left) << part;
        EXPECT_LE(at.x + at.width, edges[part]) << part;
        left = edges[part];
    }
    EXPECT_GE(place("Rest").x, 200);
}

TEST_F(ControlClassesTest, AScrollBarControlTellsItsParentWithItsHandle)
{
    HWND bar = control("SCROLLBAR", "", SBS_VERT, 360, 10, 17, 200, 61);
    ASSERT_TRUE(bar);
    // The range is 0 to 100 with a page of 10, and position 20 leaves room below, so a click near
    // the lower end has somewhere to scroll to.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 20, 0};
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20);
    ASSERT_TRUE(realinput::focusTopLevel(top));
    // Waits for SB_ENDSCROLL, which closes a scroll, so the request that came before it is already
    // in the record when the loop looks for it.
    EXPECT_TRUE(clickAndHear(bar, 8, 190, bar, WM_VSCROLL, SB_ENDSCROLL));
    bool moved = false;
    for (const Heard& h : heard)
        moved |= h.message == WM_VSCROLL && h.from == bar && h.code != SB_ENDSCROLL;
    EXPECT_TRUE(moved) << "a request before the end of the scroll";
    EXPECT_TRUE(IsWindowVisible(bar)) << "a control bar never hides itself";
}

// A tooltip owned by owner over the whole parent top, whose text top gives; shown by the pointer
// resting in it.
HWND showTip(HWND owner, HWND top, int autoPopMs)
{
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0, owner,
                              nullptr, nullptr, nullptr);
    // The tool's window is the parent that records: the tool is the parent's client.
    TOOLINFO tool{sizeof tool, TTF_SUBCLASS, top, 0, RECT{0, 0, 400, 300}, nullptr, LPSTR_TEXTCALLBACK, 0};
    // The steps depend on each other and stop at the first failure: the window, the tool in it,
    // then the focus. The tool has no fixed text, so the tip must ask top for it with
    // TTN_GETDISPINFO.
    if (!tip || !SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool)) || !realinput::focusTopLevel(top))
        return nullptr;
    // Zero leaves the tip's own display time in force.
    if (autoPopMs)
        SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(autoPopMs, 0));
    POINT point{300, 200};
    ClientToScreen(top, &point);
    // Two moves, so that the second is a real movement within the tool even if the pointer already
    // rested at that point.
    realinput::moveTo(point.x - 5, point.y);
    realinput::moveTo(point.x, point.y);
    bool shown = platform::pumpMessagesUntil([&] { return heardFrom(tip, WM_NOTIFY, static_cast<int>(TTN_SHOW)); },
                                             8000) == 1;
    return shown ? tip : nullptr;
}

TEST_F(ControlClassesTest, ATooltipAsksItsToolsWindowForTheTextAndTellsItShows)
{
    HWND field = control("STATIC", "Feld", SS_NOTIFY, 20, 20, 200, 60, 71);
    ASSERT_TRUE(field);
    // The tip is owned by the field, but its tool is the parent's area. The pointer rests at 300,
    // 200, outside the field, so the request for the text must go to the tool's window and not to
    // the owner.
    HWND tip = showTip(field, top, 0);
    ASSERT_TRUE(tip);
    EXPECT_TRUE(heardFrom(tip, WM_NOTIFY, static_cast<int>(TTN_GETDISPINFO)));
    SendMessage(tip, TTM_POP, 0, 0);
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return heardFrom(tip, WM_NOTIFY, static_cast<int>(TTN_POP)); }, 5000),
              1);
}

// The title's icon shows beside the title; without a title there is none.
TEST_F(ControlClassesTest, ATooltipShowsItsTitlesIcon)
{
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0, top,
                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(tip);
    TOOLINFO tool{sizeof tool, TTF_SUBCLASS, top, 0, RECT{0, 0, 400, 300}, nullptr, LPSTR_TEXTCALLBACK, 0};
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool)));
    ASSERT_TRUE(realinput::focusTopLevel(top));
    // The title decides whether an icon appears: the last case sets icon 1 with an empty title and
    // expects none, and the one before it has a title without an icon.
    struct Case {
        int icon;
        const char* title;
        const char* iconName;  // nullptr: no icon
    } cases[] = {
        {1, "Hinweis", "dialog-information-symbolic"},
        {2, "Achtung", "dialog-warning-symbolic"},
        {3, "Fehler", "dialog-error-symbolic"},
        {0, "Ohne", nullptr},
        {1, "", nullptr},
    };
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SendMessage(tip, TTM_SETTITLE, static_cast<WPARAM>(c.icon), reinterpret_cast<LPARAM>(c.title));
        // Hides the tip of the case before and then forgets its messages, so the TTN_SHOW awaited
        // below can come just from this case.
        SendMessage(tip, TTM_POP, 0, 0);
        heard.clear();
        // Moves on by 40 pixels for each case, from 140 to 300, so the pointer really moves and
        // still stays inside the tool.
        POINT point{x += 40, 150};
        ClientToScreen(top, &point);
        realinput::moveTo(point.x - 5, point.y);
        realinput::moveTo(point.x, point.y);
        ASSERT_EQ(platform::pumpMessagesUntil([&] { return heardFrom(tip, WM_NOTIFY, static_cast<int>(TTN_SHOW)); },
                                              8000),
                  1);
        std::string shownIcon, shownText;
        inShownTips([&](GtkWidget* widget) {
            if (GTK_IS_IMAGE(widget) && gtk_widget_get_visible(widget)) {
                const gchar* name = nullptr;
                gtk_image_get_icon_name(GTK_IMAGE(widget), &name, nullptr);
                // An image without an icon name becomes "?", which matches no case, whereas no
                // visible image leaves the string empty.
                shownIcon = name ? name : "?";
            }
            if (GTK_IS_LABEL(widget))
                shownText += gtk_label_get_text(GTK_LABEL(widget));
        });
        EXPECT_EQ(shownIcon, c.iconName ? c.iconName : "");
        // The labels' texts are joined in the order of the walk. The first case gives "Hinweis", a
        // line break and "Hilfe zum Feld"; an empty title adds no line break either.
        EXPECT_EQ(shownText, std::string(c.title) + (*c.title ? "\n" : "") + tipText);
    }
    SendMessage(tip, TTM_POP, 0, 0);
}

// A long text wraps within the tip's maximum width in pixels.
TEST_F(ControlClassesTest, ATooltipWrapsWithinItsMaximumWidth)
{
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0, top,
                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(tip);
    TOOLINFO tool{sizeof tool, TTF_SUBCLASS, top, 0, RECT{0, 0, 400, 300}, nullptr, LPSTR_TEXTCALLBACK, 0};
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool)));
    SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 150);
    std::string saved = tipText;
    tipText = "Diese Anwendung wurde mit einer Bibliothek erstellt, deren Fenster sich selbst erklären.";
    ASSERT_TRUE(realinput::focusTopLevel(top));
    POINT point{200, 150};
    ClientToScreen(top, &point);
    realinput::moveTo(point.x - 5, point.y);
    realinput::moveTo(point.x, point.y);
    bool shown =
        platform::pumpMessagesUntil([&] { return heardFrom(tip, WM_NOTIFY, static_cast<int>(TTN_SHOW)); }, 8000) == 1;
    // Restored before the assertion, which leaves the test on failure and would otherwise pass the
    // long text on to later tests.
    tipText = saved;
    ASSERT_TRUE(shown);
    int width = 0, lines = 0;
    inShownTips([&](GtkWidget* widget) {
        if (GTK_IS_LABEL(widget)) {
            // No title is set, so the label seen here is the one with the tip's text, and its
            // layout tells how many lines it was broken into.
            width = gtk_widget_get_allocated_width(widget);
            lines = pango_layout_get_line_count(gtk_label_get_layout(GTK_LABEL(widget)));
        }
    });
    EXPECT_LE(width, 150);
    // The lower bound catches a tip that wraps much too early, which the maximum alone would let
    // pass.
    EXPECT_GT(width, 100) << "and uses it";
    EXPECT_GT(lines, 2);
    SendMessage(tip, TTM_POP, 0, 0);
}

TEST_F(ControlClassesTest, AShownTipHidesItselfAfterItsAutoPopTime)
{
    HWND tip = showTip(top, top, 800);
    ASSERT_TRUE(tip);
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 800);
    // The pointer is not moved after showTip, so it cannot be its leaving the tool that hides the
    // tip.
    ASSERT_EQ(platform::pumpMessagesUntil([&] { return heardFrom(tip, WM_NOTIFY, static_cast<int>(TTN_POP)); }, 10000),
              1)
        << "the pointer rests, yet the tip goes";
    uint64_t shown = findHeard(tip, WM_NOTIFY, static_cast<int>(TTN_SHOW))->at;
    // Asks for half of the 800 set, because the two times are those of recording, and a late
    // TTN_SHOW makes the gap look shorter than it was.
    EXPECT_GE(findHeard(tip, WM_NOTIFY, static_cast<int>(TTN_POP))->at - shown, 400u) << "not before its time";
}

}  // namespace
