// Top-level frames under Xvfb: size limits and icons as the window manager reads them from X.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/Gdi.h"
#include "platform/ImageList.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"
#include "platform/WindowFrame.h"
#include "platform/WindowInternal.h"

// The X headers' macros (None, Bool, ...) clash with names above: they come last.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace {

using platformtest::eventually;

LRESULT limitedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{200, 150};
        info->ptMaxTrackSize = POINT{500, 400};
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

Display* xDisplay()
{
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

::Window xWindowOf(HWND window)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(window->top);
    return gdkWindow ? gdk_x11_window_get_xid(gdkWindow) : 0;
}

// The icons of _NET_WM_ICON as X stores them: width, height, then ARGB pixels, icon after icon.
std::vector<unsigned long> netWmIcon(HWND window)
{
    std::vector<unsigned long> values;
    if (!xWindowOf(window))
        return values;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(xDisplay(), xWindowOf(window), XInternAtom(xDisplay(), "_NET_WM_ICON", False), 0, 1 << 20,
                       False, XA_CARDINAL, &type, &format, &count, &after, &data);
    if (data && format == 32)
        values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return values;
}

class WindowFrameTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
        platformtest::registerClass("LIMITED_FRAME", limitedProc);
    }
    void TearDown() override
    {
        if (IsWindow(window))
            DestroyWindow(window);
    }
    HWND window = nullptr;
};

TEST_F(WindowFrameTest, SizeLimitsBecomeGeometryHintsAndBoundTheSize)
{
    window = CreateWindowEx(0, "LIMITED_FRAME", "Grenzen", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 100, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    RECT rect;
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.right, 200) << "a size below the minimum is raised at creation";
    EXPECT_EQ(rect.bottom, 150);

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(eventually([&] {
        return xWindowOf(window) && XGetWMNormalHints(xDisplay(), xWindowOf(window), &hints, &supplied) &&
               (hints.flags & PMinSize);
    }));
    EXPECT_EQ(hints.min_width, 200);
    EXPECT_EQ(hints.min_height, 150);
    ASSERT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(hints.max_width, 500);
    EXPECT_EQ(hints.max_height, 400);

    MoveWindow(window, 10, 10, 800, 300, TRUE);
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.right, 500) << "MoveWindow keeps to the maximum";
    EXPECT_EQ(rect.bottom, 300);
    EXPECT_TRUE(eventually([&] {
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(window->top), &width, &height);
        return width == 500 && height == 300;
    }));
}

TEST_F(WindowFrameTest, ClassIconsAndSetIconReachTheWindowManager)
{
    // An icon from a file, as a frame window loads it into its class.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(dc, 24, 24);
    SelectObject(dc, picture);
    RECT all{0, 0, 24, 24};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    DeleteDC(dc);
    std::string path = testing::TempDir() + "frame_icon.png";
    ASSERT_TRUE(platform::saveBitmapPng(picture, path.c_str()));
    DeleteObject(picture);
    HICON fromFile = ExtractIcon(nullptr, path.c_str(), 0);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(ExtractIcon(nullptr, (path + ".fehlt").c_str(), 0), nullptr);

    WNDCLASSEX iconic{};
    iconic.lpfnWndProc = DefWindowProc;
    iconic.lpszClassName = "ICONIC_FRAME";
    iconic.hIcon = fromFile;
    iconic.hIconSm = LoadIcon(nullptr, IDI_APPLICATION);
    RegisterClassEx(&iconic);
    window = CreateWindowEx(0, "ICONIC_FRAME", "Bild", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 120, 80, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    std::vector<unsigned long> icon;
    ASSERT_TRUE(eventually([&] { return (icon = netWmIcon(window)).size() >= 2; }));
    EXPECT_EQ(icon[0], 24u);
    EXPECT_EQ(icon[1], 24u);
    EXPECT_EQ(icon[2] & 0xFFFFFFFF, 0xFF0000FFu) << "opaque blue";

    // WM_SETICON with a masked icon: the mask's white half is transparent.
    HDC colourDc = CreateCompatibleDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(colourDc, 16, 16);
    SelectObject(colourDc, colour);
    RECT square{0, 0, 16, 16}, left{0, 0, 8, 16};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(colourDc, &square, red);
    DeleteObject(red);
    HBITMAP mask = CreateCompatibleBitmap(colourDc, 16, 16);
    SelectObject(colourDc, mask);
    FillRect(colourDc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(colourDc, &left, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DeleteDC(colourDc);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON masked = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);

    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(masked))),
              fromFile);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(window, WM_GETICON, ICON_BIG, 0)), masked);
    ASSERT_TRUE(eventually([&] { return (icon = netWmIcon(window)).size() >= 2 && icon[0] == 16; }));
    EXPECT_EQ(icon[1], 16u);
    EXPECT_EQ(icon[2] & 0xFF000000, 0u) << "transparent where the mask is white";
    EXPECT_EQ(icon[2 + 15] & 0xFFFFFFFF, 0xFFFF0000u) << "opaque red where it is black";

    DestroyWindow(window);
    EXPECT_TRUE(DestroyIcon(masked));
    EXPECT_TRUE(DestroyIcon(fromFile));
    EXPECT_TRUE(DestroyIcon(LoadIcon(nullptr, IDI_APPLICATION))) << "the shared icon stays";
    EXPECT_TRUE(LoadIcon(nullptr, IDI_APPLICATION));
}

}  // namespace
