// Top-level windows under a reparenting window manager (twm run in the test's X session): the
// position GetWindowRect names is the one CreateWindowEx and MoveWindow place.
#include <gtest/gtest.h>
// gtest before Xlib, whose macros clash with its names
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>

#include "PlatformTestSupport.h"
#include "RealInput.h"
#include "support/WindowManager.h"
#include "platform/UiThread.h"


namespace {

LRESULT plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

// True once the window manager has put the window into a frame of its own.
bool reparented(HWND window)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(window->top);
    if (!gdkWindow || !gdk_window_is_viewable(gdkWindow))
        return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(realinput::display(), gdk_x11_window_get_xid(gdkWindow), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    return parent != root;
}

class WindowManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
        platformtest::registerClass("FRAMED_WINDOW", plainProc);
        ASSERT_TRUE(windowManager.start(DisplayString(realinput::display()), PENDRIX_FIXTURES "/twmrc"))
            << "twm is needed";
    }
    static void TearDownTestSuite() { windowManager.stop(); }

    // Opens a framed window at the point and waits until the window manager has placed it.
    static HWND open(int x, int y)
    {
        HWND window = CreateWindowEx(0, "FRAMED_WINDOW", "Gerahmt", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 300, 200,
                                     nullptr, nullptr, nullptr, nullptr);
        if (!realinput::waitUntil([&] { return reparented(window); }))
            return nullptr;
        realinput::settle();
        return window;
    }

    static testsupport::WindowManager windowManager;
};

testsupport::WindowManager WindowManagerTest::windowManager;

TEST_F(WindowManagerTest, AWindowReopenedAtItsRectangleStaysWhereItWas)
{
    HWND window = open(100, 120);
    ASSERT_TRUE(window) << "the window manager never framed the window";
    RECT placed;
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.top, 120);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    EXPECT_GT(client.y, placed.top) << "the client area lies below the title bar";

    // Stored at the end, reopened at the next start: twice, as a user would over two days.
    RECT stored = placed;
    for (int start = 0; start < 2; ++start) {
        DestroyWindow(window);
        window = open(stored.left, stored.top);
        ASSERT_TRUE(window);
        GetWindowRect(window, &stored);
        EXPECT_EQ(stored.left, placed.left) << "start " << start;
        EXPECT_EQ(stored.top, placed.top) << "start " << start;
    }

    MoveWindow(window, 150, 160, 300, 200, TRUE);
    RECT moved{};
    EXPECT_TRUE(realinput::waitUntil([&] {
        GetWindowRect(window, &moved);
        return moved.left == 150 && moved.top == 160;
    })) << moved.left << "," << moved.top;
    DestroyWindow(window);
}

// Whether the window manager shows the window in a frame of its own, as the X server has it now;
// the program's events wait meanwhile.
bool shownInFrame(HWND window)
{
    Display* display = realinput::display();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XSync(display, False);
    if (!XQueryTree(display, gdk_x11_window_get_xid(gtk_widget_get_window(window->top)), &root, &parent, &children,
                    &count))
        return false;
    if (children)
        XFree(children);
    XWindowAttributes frame;
    return parent != root && XGetWindowAttributes(display, parent, &frame) && frame.map_state == IsViewable;
}

// The program learns where the window manager put a window from the events it handles, as a
// Windows program from its messages: until then the window and its client area are where they
// were, so that places read in one handler agree (a child's place in its parent, read through the
// screen, among them).
TEST_F(WindowManagerTest, AWindowMovesForTheProgramWhenItHearsOfIt)
{
    windowManager.hold(true);
    HWND window = CreateWindowEx(0, "FRAMED_WINDOW", "Gerahmt", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 120, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "FRAMED_WINDOW", "", WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, window, nullptr, nullptr,
                                nullptr);
    POINT before{0, 0};
    ClientToScreen(window, &before);
    windowManager.hold(false);
    // The server alone is asked meanwhile: the program handles none of its events.
    bool framed = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         !framed && std::chrono::steady_clock::now() < until;)
        framed = shownInFrame(window);
    ASSERT_TRUE(framed) << "the window manager never framed the window";
    POINT unheard{0, 0};
    ClientToScreen(window, &unheard);
    EXPECT_EQ(unheard.x, before.x);
    EXPECT_EQ(unheard.y, before.y);

    realinput::settle();
    RECT placed{}, inner{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.top, 120);
    POINT heard{0, 0};
    ClientToScreen(window, &heard);
    EXPECT_GT(heard.y, placed.top) << "the client area lies below the title bar";
    GetWindowRect(child, &inner);
    POINT corner{inner.left, inner.top};
    ScreenToClient(window, &corner);
    EXPECT_EQ(corner.x, 10);
    EXPECT_EQ(corner.y, 20);
    DestroyWindow(window);
}

// Focus given to a field of another top-level window takes the keyboard there: typed keys reach that
// field, not the window under the pointer that the window manager had given the keyboard.
TEST_F(WindowManagerTest, FocusInAnotherTopLevelWindowTakesTheKeyboardThere)
{
    HWND under = open(60, 60);
    HWND other = open(420, 60);
    ASSERT_TRUE(under && other);
    HWND field = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, other, nullptr, nullptr, nullptr);
    POINT inside{150, 100};
    ClientToScreen(under, &inside);
    realinput::moveTo(inside.x, inside.y);
    ASSERT_TRUE(realinput::waitUntil([&] { return gtk_window_is_active(GTK_WINDOW(under->top)); }))
        << "the window manager gives the keyboard to the window under the pointer";

    SetFocus(field);
    ASSERT_TRUE(realinput::waitUntil([&] { return gtk_window_is_active(GTK_WINDOW(other->top)); }));
    realinput::tap(XK_k);
    EXPECT_EQ(platform::pumpMessagesUntil([&] {
        char text[8] = {};
        GetWindowText(field, text, sizeof text);
        return std::string(text) == "k";
    }, 5000), 1);

    // A window shown after the focus went into it takes the keyboard once the server shows it.
    ShowWindow(other, SW_HIDE);
    SetFocus(under);
    ShowWindow(other, SW_SHOW);
    SetFocus(field);
    EXPECT_TRUE(realinput::waitUntil([&] { return gtk_window_is_active(GTK_WINDOW(other->top)); }));
    DestroyWindow(other);
    DestroyWindow(under);
}

}  // namespace
