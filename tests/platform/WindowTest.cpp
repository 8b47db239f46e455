// Windows over GTK under Xvfb: creation order of messages, geometry, the tree, input and painting.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "RealInput.h"
#include "platform/Gdi.h"
#include "platform/Keys.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"
#include "platform/Window.h"
#include "platform/WindowInternal.h"
#include "support/XInput.h"

namespace {

using platformtest::registerClass;

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> seen;
std::vector<WINDOWPOS> positions;  // what WM_WINDOWPOSCHANGED carried

LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    seen.push_back(Seen{window, message, wParam, lParam});
    if (message == WM_WINDOWPOSCHANGED)
        positions.push_back(*reinterpret_cast<WINDOWPOS*>(lParam));
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

std::vector<UINT> messagesOf(HWND window)
{
    std::vector<UINT> messages;
    for (const Seen& s : seen) {
        if (s.window == window)
            messages.push_back(s.message);
    }
    return messages;
}

bool sawMessage(HWND window, UINT message)
{
    for (const Seen& s : seen) {
        if (s.window == window && s.message == message)
            return true;
    }
    return false;
}

class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
        WNDCLASSEX windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = recordingProc;
        windowClass.lpszClassName = "TEST_WINDOW";
        RegisterClassEx(&windowClass);
    }
    void SetUp() override
    {
        seen.clear();
        positions.clear();
    }
    void TearDown() override
    {
        if (IsWindow(top))
            DestroyWindow(top);
    }
    HWND createTop(DWORD style = WS_OVERLAPPEDWINDOW)
    {
        top = CreateWindowEx(0, "TEST_WINDOW", "Oben", style, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
        return top;
    }
    HWND top = nullptr;
};

TEST_F(WindowTest, CreationSendsTheWindowsMessagesInOrder)
{
    ASSERT_TRUE(createTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    std::vector<UINT> expected{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW};
    std::vector<UINT> got = messagesOf(top);
    got.resize(std::min(got.size(), expected.size()));
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(IsWindowVisible(top));

    char title[16];
    EXPECT_EQ(GetWindowText(top, title, sizeof title), 4);
    EXPECT_STREQ(title, "Oben");
    EXPECT_EQ(GetWindowText(top, title, 3), 2) << "text must be cut to the buffer";
    EXPECT_STREQ(title, "Ob");
}

TEST_F(WindowTest, UnknownClassAndRefusedCreateGiveNoWindow)
{
    EXPECT_EQ(CreateWindowEx(0, "NO_SUCH_CLASS", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);

    WNDCLASSEX refusing{};
    refusing.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        seen.push_back(Seen{w, m, wp, lp});
        return m == WM_CREATE ? -1 : DefWindowProc(w, m, wp, lp);
    };
    refusing.lpszClassName = "REFUSING";
    RegisterClassEx(&refusing);
    EXPECT_EQ(CreateWindowEx(0, "REFUSING", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    std::vector<UINT> messages;
    for (const Seen& s : seen)
        messages.push_back(s.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_NCDESTROY}))
        << "a window that was never created is not destroyed with WM_DESTROY";
}

TEST_F(WindowTest, ChildrenFormATreeInCreationOrder)
{
    ASSERT_TRUE(createTop());
    HWND first = CreateWindowEx(0, "TEST_WINDOW", "", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top,
                                reinterpret_cast<HMENU>(3000), nullptr, nullptr);
    HWND second = CreateWindowEx(0, "TEST_WINDOW", "", WS_CHILD, 0, 0, 10, 10, top,
                                 reinterpret_cast<HMENU>(3001), nullptr, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(GetWindow(top, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetParent(first), top);
    EXPECT_TRUE(IsChild(top, second));
    EXPECT_EQ(GetWindowLong(first, GWL_ID), 3000);
    EXPECT_FALSE(IsWindowVisible(first)) << "a child of a hidden parent is not visible";

    POINT point{1, 2};
    ClientToScreen(first, &point);
    POINT topOrigin{0, 0};
    ClientToScreen(top, &topOrigin);
    EXPECT_EQ(point.x, topOrigin.x + 6);
    EXPECT_EQ(point.y, topOrigin.y + 8);

    seen.clear();
    DestroyWindow(top);
    std::vector<Seen> destroys;
    for (const Seen& s : seen) {
        if (s.message == WM_DESTROY)
            destroys.push_back(s);
    }
    ASSERT_EQ(destroys.size(), 3u);
    EXPECT_EQ(destroys[0].window, top) << "the parent hears WM_DESTROY before its children";
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowTest, MoveSendsPositionChangedThenMoveAndSizeOnlyForChanges)
{
    struct Case {
        RECT to;
        std::vector<UINT> messages;
        UINT unchanged;  // SWP_NOMOVE, SWP_NOSIZE
    };
    const UINT unchangedBits = SWP_NOMOVE | SWP_NOSIZE;
    ASSERT_TRUE(createTop());
    for (const Case& c : {Case{{10, 20, 330, 220}, {WM_WINDOWPOSCHANGED, WM_SIZE}, SWP_NOMOVE},
                          Case{{40, 50, 360, 250}, {WM_WINDOWPOSCHANGED, WM_MOVE}, SWP_NOSIZE},
                          Case{{0, 0, 300, 200}, {WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, 0},
                          Case{{0, 0, 300, 200}, {}, 0}}) {
        seen.clear();
        positions.clear();
        MoveWindow(top, c.to.left, c.to.top, c.to.right - c.to.left, c.to.bottom - c.to.top, FALSE);
        EXPECT_EQ(messagesOf(top), c.messages) << c.to.left << "," << c.to.right;
        if (c.messages.empty())
            continue;
        ASSERT_EQ(positions.size(), 1u);
        EXPECT_EQ(positions[0].hwnd, top);
        EXPECT_EQ(positions[0].flags & unchangedBits, c.unchanged);
        EXPECT_EQ(positions[0].x, c.to.left);
        EXPECT_EQ(positions[0].cx, c.to.right - c.to.left);
        EXPECT_EQ(positions[0].cy, c.to.bottom - c.to.top);
    }
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);

    // A size from GTK's side, as after the user resized the frame.
    ShowWindow(top, SW_SHOW);
    ASSERT_TRUE(platformtest::eventually([&] { return gtk_widget_get_mapped(top->top); }));
    seen.clear();
    positions.clear();
    gtk_window_resize(GTK_WINDOW(top->top), 280, 190);
    ASSERT_TRUE(platformtest::eventually([&] { return sawMessage(top, WM_SIZE); }));
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions[0].flags & SWP_NOSIZE, 0u);
    EXPECT_EQ(positions[0].cx, 280);
    std::vector<UINT> got = messagesOf(top);
    EXPECT_LT(std::find(got.begin(), got.end(), WM_WINDOWPOSCHANGED) - got.begin(),
              std::find(got.begin(), got.end(), WM_SIZE) - got.begin());
}

// A window, its child and the child's edge (a pane and its scroll bar) paint in their colours; each
// lays its own child out for its size, the window its child inside a margin, the child its edge
// along its right side.
const COLORREF windowColour = RGB(200, 40, 40), childColour = RGB(40, 40, 200), edgeColour = RGB(40, 160, 40);
constexpr int margin = 10, edgeWidth = 8;

LRESULT laidOutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool isChild = GetWindowLong(window, GWL_STYLE) & WS_CHILD;
    bool isEdge = isChild && (GetWindowLong(GetParent(window), GWL_STYLE) & WS_CHILD);
    HWND inner = GetWindow(window, GW_CHILD);
    if (message == WM_SIZE && inner) {
        int width = LOWORD(lParam), height = HIWORD(lParam);
        if (isChild)
            MoveWindow(inner, width - edgeWidth, 0, edgeWidth, height, TRUE);
        else
            MoveWindow(inner, margin, margin, width - 2 * margin, height - 2 * margin, TRUE);
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(isEdge ? edgeColour : isChild ? childColour : windowColour);
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Made wider or narrower by someone else (a user dragging the frame), the window shows its layout
// for the new size on the screen, not only in its records: the strip beside the child, the child's
// edge at its new right side, and the child left of it.
TEST_F(WindowTest, AWindowResizedFromOutsideShowsItsChildrenLaidOutAnew)
{
    registerClass("LAID_OUT", laidOutProc);
    const int height = 200;
    top = CreateWindowEx(0, "LAID_OUT", "Ausgelegt", WS_OVERLAPPEDWINDOW, 10, 20, 300, height, nullptr, nullptr,
                         nullptr, nullptr);
    ASSERT_TRUE(top);
    const int childWidth = 300 - 2 * margin, childHeight = height - 2 * margin;
    HWND child = CreateWindowEx(0, "LAID_OUT", "", WS_CHILD | WS_VISIBLE, margin, margin, childWidth, childHeight, top,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_TRUE(CreateWindowEx(0, "LAID_OUT", "", WS_CHILD | WS_VISIBLE, childWidth - edgeWidth, 0, edgeWidth,
                               childHeight, child, reinterpret_cast<HMENU>(1), nullptr, nullptr));
    ShowWindow(top, SW_SHOW);
    auto showsLayoutFor = [&](int width) {
        int right = width - margin, y = height / 2;
        return xinput::pixel(top, width - margin / 2, y) == windowColour &&
               xinput::pixel(top, right - edgeWidth / 2, y) == edgeColour &&
               xinput::pixel(top, right - edgeWidth - 4, y) == childColour;
    };
    ASSERT_TRUE(xinput::pumpUntil([&] { return showsLayoutFor(300); }));

    Window own = gdk_x11_window_get_xid(gtk_widget_get_window(top->top));
    for (int width : {340, 260}) {
        XResizeWindow(realinput::display(), own, static_cast<unsigned>(width), height);
        EXPECT_TRUE(xinput::pumpUntil([&] { return showsLayoutFor(width); })) << "width " << width;
        xinput::screenshot(top, ("resized-from-outside-" + std::to_string(width)).c_str());
    }
}

TEST_F(WindowTest, DisablingOrHidingTakesTheFocusAway)
{
    ASSERT_TRUE(createTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    HWND child = CreateWindowEx(0, "TEST_WINDOW", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
    for (HWND disabled : {top, child}) {
        SetFocus(child);
        EnableWindow(disabled, FALSE);
        EXPECT_EQ(GetFocus(), nullptr) << (disabled == top ? "parent" : "window itself");
        EXPECT_TRUE(sawMessage(child, WM_KILLFOCUS));
        EnableWindow(disabled, TRUE);
        seen.clear();
    }

    SetFocus(child);
    ShowWindow(child, SW_HIDE);
    EXPECT_EQ(GetFocus(), top) << "hiding gives the focus back to the parent";
    EXPECT_TRUE(sawMessage(top, WM_SETFOCUS));
}

TEST_F(WindowTest, MaximisingThroughTheFrameShowsInIsZoomed)
{
    ASSERT_TRUE(createTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    for (bool maximized : {true, false}) {
        GdkEvent* state = gdk_event_new(GDK_WINDOW_STATE);
        state->window_state.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top->top)));
        state->window_state.changed_mask = GDK_WINDOW_STATE_MAXIMIZED;
        state->window_state.new_window_state = maximized ? GDK_WINDOW_STATE_MAXIMIZED : GdkWindowState{};
        gtk_widget_event(top->top, state);
        gdk_event_free(state);
        EXPECT_EQ(IsZoomed(top) != 0, maximized);
    }
}

TEST_F(WindowTest, CloseDestroysThroughTheDefaultProcedure)
{
    ASSERT_TRUE(createTop());
    SendMessage(top, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(top));

    // The window manager's close request: the window goes inside its own GTK signal.
    ASSERT_TRUE(createTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    GtkWidget* frame = top->top;
    g_object_ref(frame);
    GdkEvent* close = gdk_event_new(GDK_DELETE);
    close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(frame)));
    gtk_widget_event(frame, close);
    gdk_event_free(close);
    g_object_unref(frame);
    EXPECT_TRUE(sawMessage(top, WM_CLOSE));
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowTest, OwnedWindowsGoBeforeTheirOwnerAndOnlyChildrenHearTheHiding)
{
    ASSERT_TRUE(createTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    HWND owned = CreateWindowEx(0, "TEST_WINDOW", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, top, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "TEST_WINDOW", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_TRUE(owned && child);
    GLogLevelFlags fatal = g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
    HWND ownedByChild = CreateWindowEx(0, "TEST_WINDOW", "", WS_POPUP, 0, 0, 40, 40, child, nullptr, nullptr, nullptr);
    g_log_set_always_fatal(fatal);
    EXPECT_EQ(GetWindow(ownedByChild, GW_OWNER), top) << "the owner is the child's top-level window";
    seen.clear();
    DestroyWindow(child);
    EXPECT_EQ(messagesOf(child), (std::vector<UINT>{WM_SHOWWINDOW, WM_DESTROY, WM_NCDESTROY}));

    seen.clear();
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(IsWindow(ownedByChild));
    EXPECT_FALSE(sawMessage(top, WM_SHOWWINDOW)) << "a top-level window is hidden without WM_SHOWWINDOW";
    std::vector<HWND> destroyed;
    for (const Seen& s : seen) {
        if (s.message == WM_DESTROY)
            destroyed.push_back(s.window);
    }
    EXPECT_EQ(destroyed, (std::vector<HWND>{owned, ownedByChild, top}));
}

TEST_F(WindowTest, ADoubleClickReplacesTheSecondPress)
{
    registerClass("PLAIN_CLICKS", recordingProc);
    struct Case {
        const char* className;
        UINT secondPress;
    };
    for (const Case& c : {Case{"TEST_WINDOW", WM_LBUTTONDBLCLK}, Case{"PLAIN_CLICKS", WM_LBUTTONDOWN}}) {
        top = CreateWindowEx(0, c.className, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(top);
        // What GDK reports for a double click: a double-press event follows the second press.
        const std::pair<GdkEventType, guint32> clicks[] = {{GDK_BUTTON_PRESS, 1000},  {GDK_BUTTON_RELEASE, 1010},
                                                           {GDK_BUTTON_PRESS, 1100},  {GDK_2BUTTON_PRESS, 1100},
                                                           {GDK_BUTTON_RELEASE, 1110}};
        for (auto [type, time] : clicks) {
            GdkEvent* click = gdk_event_new(type);
            click->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top->client)));
            click->button.button = 1;
            click->button.time = time;
            click->button.x = 7;
            click->button.y = 8;
            gtk_widget_event(top->client, click);
            gdk_event_free(click);
        }
        MSG msg;
        std::vector<UINT> mouse;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == top && msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONUP)
                mouse.push_back(msg.message);
        }
        EXPECT_EQ(mouse, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, c.secondPress, WM_LBUTTONUP})) << c.className;
        DestroyWindow(top);
    }
}

// The pointer messages a window got: which, and where.
std::vector<std::pair<UINT, LPARAM>> pointerMessagesOf(HWND window)
{
    std::vector<std::pair<UINT, LPARAM>> pointer;
    for (const Seen& s : seen) {
        if (s.window == window && s.message >= WM_MOUSEMOVE && s.message <= WM_MBUTTONUP)
            pointer.emplace_back(s.message, s.lParam);
    }
    return pointer;
}

TEST_F(WindowTest, APressElsewhereStartsTheDoubleClickAfresh)
{
    // A long double-click time: only the press in between may keep the second press plain.
    struct LongDoubleClickTime {
        GtkSettings* settings = gtk_settings_get_default();
        gint before = 0;
        LongDoubleClickTime()
        {
            g_object_get(settings, "gtk-double-click-time", &before, nullptr);
            g_object_set(settings, "gtk-double-click-time", 60000, nullptr);
        }
        ~LongDoubleClickTime() { g_object_set(settings, "gtk-double-click-time", before, nullptr); }
    } longTime;
    registerClass("PLAIN_CLICKS", recordingProc);
    realinput::moveTo(0, 0);  // off the windows: one opening under the pointer hears a move
    ASSERT_TRUE(createTop(WS_POPUP | WS_VISIBLE));
    auto child = [&](const char* className, int x, int y, int w, int h) {
        return CreateWindowEx(0, className, "", WS_CHILD | WS_VISIBLE, x, y, w, h, top, nullptr, nullptr, nullptr);
    };
    HWND a = child("TEST_WINDOW", 10, 10, 120, 120);
    HWND b = child("TEST_WINDOW", 150, 10, 100, 50);
    HWND host = child("PLAIN_CLICKS", 150, 100, 100, 40);
    platform::hostWidget(host, gtk_button_new_with_label("Knopf"));
    ASSERT_TRUE(realinput::focusTopLevel(top));
    ASSERT_TRUE(platformtest::eventually(
        [&] { return gtk_widget_get_mapped(host->hosted) && gtk_widget_get_mapped(a->client); }));

    struct Case {
        const char* between;
        HWND elsewhere;
        UINT secondPress;
    };
    const Case cases[] = {{"nothing", nullptr, WM_LBUTTONDBLCLK},
                          {"another window", b, WM_LBUTTONDOWN},
                          {"a hosted button", host, WM_LBUTTONDOWN}};
    auto heardOnA = [&](UINT message) {
        return std::count_if(seen.begin(), seen.end(),
                             [&](const Seen& s) { return s.window == a && s.message == message; });
    };
    int x = 20;
    for (const Case& c : cases) {
        x += 30;  // each case at its own spot, too far from the last to pair with it
        POINT spot = {x, 60};
        ClientToScreen(a, &spot);
        seen.clear();
        realinput::click(1, spot.x, spot.y);
        std::vector<UINT> messages{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
        if (c.elsewhere) {
            POINT middle{50, 20};
            ClientToScreen(c.elsewhere, &middle);
            realinput::click(1, middle.x, middle.y);
            realinput::moveTo(spot.x, spot.y);
            messages.push_back(WM_MOUSEMOVE);
            // The move alone reaches A, with no later event to push it through.
            ASSERT_EQ(platform::pumpMessagesUntil([&] { return heardOnA(WM_MOUSEMOVE) == 2; }, 10000), 1)
                << c.between;
        }
        realinput::button(1, true);
        realinput::button(1, false);
        messages.insert(messages.end(), {c.secondPress, WM_LBUTTONUP});
        ASSERT_EQ(platform::pumpMessagesUntil([&] { return heardOnA(WM_LBUTTONUP) == 2; }, 10000), 1) << c.between;
        std::vector<std::pair<UINT, LPARAM>> expected;
        for (UINT message : messages)
            expected.emplace_back(message, MAKELPARAM(x, 60));
        EXPECT_EQ(pointerMessagesOf(a), expected) << c.between;
    }
}

TEST_F(WindowTest, AWindowOpenedUnderAStillPointerHearsItAndItsLaterMoves)
{
    struct Case {
        const char* under;
        bool child;
    };
    for (const Case& c : {Case{"the top level", false}, Case{"a child window", true}}) {
        // The pointer waits where the window will appear: (50, 40) of its client.
        POINT still = c.child ? POINT{10 + 30 + 50, 20 + 30 + 40} : POINT{10 + 50, 20 + 40};
        realinput::moveTo(still.x, still.y);
        realinput::settle();
        seen.clear();
        ASSERT_TRUE(createTop(WS_POPUP | WS_VISIBLE));
        HWND target = c.child ? CreateWindowEx(0, "TEST_WINDOW", "", WS_CHILD | WS_VISIBLE, 30, 30, 120, 120, top,
                                               nullptr, nullptr, nullptr)
                              : top;
        auto heard = [&](int x, int y) {
            return [=] {
                std::vector<std::pair<UINT, LPARAM>> pointer = pointerMessagesOf(target);
                return std::count(pointer.begin(), pointer.end(), std::make_pair(UINT(WM_MOUSEMOVE), MAKELPARAM(x, y))) == 1;
            };
        };
        // As the pointer had moved there, and then on as it moves.
        EXPECT_EQ(platform::pumpMessagesUntil(heard(50, 40), 10000), 1) << c.under;
        realinput::moveTo(still.x + 5, still.y + 5);
        EXPECT_EQ(platform::pumpMessagesUntil(heard(55, 45), 10000), 1) << c.under;
        DestroyWindow(top);
    }
}

// Its WM_DESTROY takes the parent along, while the window itself is still on its way out.
LRESULT parentDestroyingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    seen.push_back(Seen{window, message, wParam, lParam});
    if (message == WM_DESTROY && IsWindow(GetParent(window)))
        DestroyWindow(GetParent(window));
    return DefWindowProc(window, message, wParam, lParam);
}

// Its WM_DESTROY destroys its first child itself, as window objects that own their children do.
LRESULT childDestroyingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY && GetWindow(window, GW_CHILD))
        DestroyWindow(GetWindow(window, GW_CHILD));
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(WindowTest, TheFocusNeverStaysOnADestroyedWindow)
{
    registerClass("DESTROYING_CHILD", childDestroyingProc);
    top = CreateWindowEx(0, "DESTROYING_CHILD", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "TEST_WINDOW", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_TRUE(top && child);
    SetFocus(child);
    DestroyWindow(top);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, AChildThatDestroysItsParentWhileDyingLeavesNothingBehind)
{
    registerClass("DESTROYING_PARENT", parentDestroyingProc);
    ASSERT_TRUE(createTop());
    HWND child = CreateWindowEx(0, "DESTROYING_PARENT", "", WS_CHILD, 0, 0, 10, 10, top,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_TRUE(child);
    GLogLevelFlags fatal = g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
    EXPECT_TRUE(DestroyWindow(child));
    g_log_set_always_fatal(fatal);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_TRUE(sawMessage(top, WM_NCDESTROY));
}

// Paints, then leaves the rest to the default procedure, which begins a paint of its own.
LRESULT paintingTwiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    seen.push_back(Seen{window, message, wParam, lParam});
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(WindowTest, BackgroundIsErasedOncePerPaint)
{
    registerClass("PAINTING_TWICE", paintingTwiceProc);
    top = CreateWindowEx(0, "PAINTING_TWICE", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    ASSERT_EQ(platform::pumpMessagesUntil([&] { return sawMessage(top, WM_PAINT); }, 5000), 1);
    std::vector<UINT> messages = messagesOf(top);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), WM_ERASEBKGND),
              std::count(messages.begin(), messages.end(), WM_PAINT));
}

TEST_F(WindowTest, PunctuationAndUmlautsBecomeKeysAndCharacters)
{
    ASSERT_TRUE(createTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    SetFocus(top);
    struct Case {
        guint keyval;
        int virtualKey;
        WPARAM character;
    };
    const Case cases[] = {
        {GDK_KEY_odiaeresis, VK_OEM_3, 0xF6},
        {GDK_KEY_period, VK_OEM_PERIOD, '.'},
        {GDK_KEY_numbersign, VK_OEM_2, '#'},
    };
    for (const Case& c : cases) {
        GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
        key->key.keyval = c.keyval;
        key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top->client)));
        gtk_widget_event(top->client, key);
        gdk_event_free(key);
        MSG down, typed;
        ASSERT_TRUE(PeekMessage(&down, nullptr, 0, 0, PM_REMOVE));
        ASSERT_TRUE(PeekMessage(&typed, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(down.message, WM_KEYDOWN);
        EXPECT_EQ(down.wParam, static_cast<WPARAM>(c.virtualKey));
        EXPECT_EQ(typed.message, WM_CHAR);
        EXPECT_EQ(typed.wParam, c.character);
        EXPECT_EQ(platform::characterOfKey(c.virtualKey), c.character);
    }
}

TEST_F(WindowTest, CtrlReleasedElsewhereIsUpAtTheNextKey)
{
    ASSERT_TRUE(createTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    for (guint keyval : {GDK_KEY_Control_L, GDK_KEY_a}) {
        GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
        key->key.keyval = keyval;
        key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top->client)));
        gtk_widget_event(top->client, key);
        gdk_event_free(key);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        EXPECT_EQ((GetKeyState(VK_CONTROL) & 0x8000) != 0, keyval == GDK_KEY_Control_L);
    }
}

TEST_F(WindowTest, ShownWindowIsPaintedAndGetsKeysThroughTheQueue)
{
    ASSERT_TRUE(createTop(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_EQ(platform::pumpMessagesUntil([&] { return sawMessage(top, WM_PAINT); }, 5000), 1);
    EXPECT_TRUE(sawMessage(top, WM_ERASEBKGND));

    SetFocus(top);
    EXPECT_EQ(GetFocus(), top);
    GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
    key->key.keyval = GDK_KEY_a;
    key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top->client)));
    seen.clear();
    gtk_widget_event(top->client, key);
    gdk_event_free(key);
    EXPECT_TRUE(seen.empty()) << "keys must wait in the queue for the main loop";
    MSG msg;
    std::vector<UINT> keys;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == top)
            keys.push_back(msg.message);
    }
    EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
}

}  // namespace
