// Stacking of sibling windows on the screen and for the pointer, SetWindowPos's z-order, and the
// cursor chosen through WM_SETCURSOR: driven by the XTest pointer.
#include <gtest/gtest.h>

#include <vector>

#include "PlatformTestSupport.h"
#include "RealInput.h"
#include "platform/Gdi.h"
#include "platform/UiThread.h"

namespace {

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
};
std::vector<Seen> seen;
bool parentTakesCursor = false;

LRESULT stackProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_SETCURSOR || message == WM_PAINT)
        seen.push_back(Seen{window, message, wParam});
    if (message == WM_SETCURSOR && parentTakesCursor && !(GetWindowLong(window, GWL_STYLE) & WS_CHILD)) {
        SetCursor(LoadCursor(nullptr, IDC_CROSS));
        return TRUE;
    }
    if (message == WM_PAINT) {
        // Each child shows its own colour, kept in its user data.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(window, GWLP_USERDATA)));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

constexpr COLORREF red = 0x0000FF, blue = 0xFF0000;

class StackingTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
        platformtest::registerClass("STACK_WINDOW", stackProc);
        platformtest::registerClass("TEXT_WINDOW", stackProc, LoadCursor(nullptr, IDC_IBEAM));
    }
    void SetUp() override
    {
        seen.clear();
        parentTakesCursor = false;
        top = CreateWindowEx(0, "STACK_WINDOW", "", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr, nullptr,
                             nullptr);
        first = makeChild("STACK_WINDOW", 10, 10, red, 1);
        second = makeChild("TEXT_WINDOW", 60, 60, blue, 2);
        ASSERT_TRUE(realinput::focusTopLevel(top));
        ASSERT_EQ(platform::pumpMessagesUntil([&] { return painted(first) && painted(second); }, 5000), 1);
    }
    void TearDown() override { DestroyWindow(top); }

    HWND makeChild(const char* className, int x, int y, COLORREF colour, int id)
    {
        HWND child = CreateWindowEx(0, className, "", WS_CHILD | WS_VISIBLE, x, y, 100, 100, top,
                                    reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        SetWindowLongPtr(child, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
        return child;
    }
    static bool painted(HWND window)
    {
        for (const Seen& s : seen) {
            if (s.window == window && s.message == WM_PAINT)
                return true;
        }
        return false;
    }

    // Clicks into the overlap of the two children and tells which one heard it.
    HWND clickedInOverlap()
    {
        seen.clear();
        POINT point{80, 80};
        ClientToScreen(top, &point);
        realinput::click(1, point.x, point.y);
        HWND hit = nullptr;
        platform::pumpMessagesUntil([&] {
            for (const Seen& s : seen) {
                if (s.message == WM_LBUTTONDOWN)
                    hit = s.window;
            }
            return hit != nullptr;
        }, 5000);
        return hit;
    }

    // The colour on the screen in the overlap, once everything is painted.
    COLORREF shownInOverlap()
    {
        platform::pumpMessagesUntil([] { return false; }, 0);
        seen.clear();
        InvalidateRect(top, nullptr, TRUE);
        platform::pumpMessagesUntil([&] { return painted(first) && painted(second); }, 5000);
        gdk_display_sync(gdk_display_get_default());
        platform::ObjectPtr<GdkPixbuf> shot(gdk_pixbuf_get_from_window(gtk_widget_get_window(top->client), 80, 80, 1, 1));
        const guchar* p = gdk_pixbuf_get_pixels(shot.get());
        return RGB(p[0], p[1], p[2]);
    }

    HWND top = nullptr, first = nullptr, second = nullptr;
};

TEST_F(StackingTest, TheFirstChildIsOnTopForTheScreenAndThePointer)
{
    EXPECT_EQ(GetWindow(top, GW_CHILD), first);
    EXPECT_EQ(clickedInOverlap(), first);
    EXPECT_EQ(shownInOverlap(), red);
}

TEST_F(StackingTest, SetWindowPosPutsTheWindowJustBelowTheOtherOrAtTheBottom)
{
    const UINT onlyOrder = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(first, second, 0, 0, 0, 0, onlyOrder);
    EXPECT_EQ(GetWindow(top, GW_CHILD), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);
    EXPECT_EQ(clickedInOverlap(), second);
    EXPECT_EQ(shownInOverlap(), blue);

    SetWindowPos(second, HWND_BOTTOM, 0, 0, 0, 0, onlyOrder);
    EXPECT_EQ(GetWindow(top, GW_CHILD), first);
    EXPECT_EQ(clickedInOverlap(), first);
    EXPECT_EQ(shownInOverlap(), red);

    SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, onlyOrder);
    EXPECT_EQ(clickedInOverlap(), second);
}

TEST_F(StackingTest, TopmostIsRecordedForTopLevelWindows)
{
    SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(StackingTest, ThePointerAsksEachWindowForItsCursorAndTheParentFirst)
{
    POINT inSecond{150, 150}, inTop{250, 20};
    for (POINT* point : {&inSecond, &inTop})
        ClientToScreen(top, point);
    realinput::moveTo(inTop.x, inTop.y);
    realinput::settle();
    seen.clear();
    realinput::moveTo(inSecond.x, inSecond.y);
    realinput::settle();
    realinput::moveTo(inSecond.x + 5, inSecond.y + 5);
    std::vector<HWND> asked;
    auto askedForSecond = [&] {
        asked.clear();
        for (const Seen& s : seen) {
            if (s.message == WM_SETCURSOR && reinterpret_cast<HWND>(s.wParam) == second)
                asked.push_back(s.window);
        }
        return asked.size() >= 4;  // at the way in and at the move within
    };
    ASSERT_EQ(platform::pumpMessagesUntil(askedForSecond, 5000), 1);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM)) << "the class cursor of the window under the pointer";
    EXPECT_EQ(asked[0], second);
    EXPECT_EQ(asked[1], top) << "the default procedure asks the parent";
    EXPECT_NE(gdk_window_get_cursor(gtk_widget_get_window(second->client)), nullptr);

    parentTakesCursor = true;
    realinput::moveTo(inSecond.x, inSecond.y);
    ASSERT_EQ(platform::pumpMessagesUntil([] { return GetCursor() == LoadCursor(nullptr, IDC_CROSS); }, 5000), 1)
        << "a parent that answers decides for its child";
}

}  // namespace
