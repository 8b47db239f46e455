// Window scroll bars of a child: ranges and positions, the client area they take, and the
// WM_VSCROLL requests of a thumb dragged with the XTest pointer.
#include <gtest/gtest.h>

#include <vector>

#include "RealInput.h"
#include "platform/ScrollBar.h"
#include "platform/UiThread.h"

namespace {

struct Scroll {
    int code, pos, trackPos;
};
std::vector<Scroll> scrolls;
std::vector<SIZE> sizes;
// Set: the window answers each size with a vertical range that needs the bar only while the
// client is wider than the bar leaves it, as a zoom to fit the width would.
bool followsWidth = false;

LRESULT scrollProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL) {
        SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(window, SB_VERT, &info);
        scrolls.push_back(Scroll{static_cast<int>(LOWORD(wParam)), static_cast<int>(HIWORD(wParam)), info.nTrackPos});
        return 0;
    }
    if (message == WM_SIZE) {
        sizes.push_back(SIZE{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))});
        if (followsWidth && sizes.size() < 100) {
            SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, LOWORD(lParam) > 190 ? 99 : 5, 10, 0, 0};
            SetScrollInfo(window, SB_VERT, &info, TRUE);
        }
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class ScrollBarTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
        WNDCLASSEX windowClass{};
        windowClass.lpfnWndProc = scrollProc;
        windowClass.lpszClassName = "SCROLLED";
        RegisterClassEx(&windowClass);
    }
    void SetUp() override
    {
        scrolls.clear();
        top = CreateWindowEx(0, "SCROLLED", "", WS_POPUP | WS_VISIBLE, 20, 20, 300, 250, nullptr, nullptr, nullptr,
                             nullptr);
        view = CreateWindowEx(0, "SCROLLED", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 200, 200, top,
                              reinterpret_cast<HMENU>(5), nullptr, nullptr);
        ASSERT_TRUE(top && view);
        sizes.clear();
    }
    void TearDown() override
    {
        followsWidth = false;
        DestroyWindow(top);
    }
    static RECT clientOf(HWND window)
    {
        RECT client;
        GetClientRect(window, &client);
        return client;
    }
    HWND top = nullptr, view = nullptr;
};

TEST_F(ScrollBarTest, BarsTakeTheirPlaceFromTheClientAndComeAndGoWithTheRange)
{
    int bar = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(clientOf(view).right, 200 - bar);
    EXPECT_EQ(clientOf(view).bottom, 200);

    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    SetScrollInfo(view, SB_VERT, &info, TRUE);
    EXPECT_EQ(SetScrollPos(view, SB_VERT, 95, TRUE), 0);
    EXPECT_EQ(GetScrollPos(view, SB_VERT), 90) << "the highest position leaves a page";
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(view, SB_VERT, &got));
    EXPECT_EQ(got.nMax, 99);
    EXPECT_EQ(got.nPage, 10u);
    EXPECT_EQ(got.nTrackPos, 90);

    SCROLLINFO fits{sizeof fits, SIF_RANGE | SIF_PAGE, 0, 5, 10, 0, 0};
    SetScrollInfo(view, SB_VERT, &fits, TRUE);
    EXPECT_EQ(clientOf(view).right, 200) << "a range that fits hides the bar";
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().cx, 200);
    fits.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(view, SB_VERT, &info, TRUE);
    SetScrollInfo(view, SB_VERT, &fits, TRUE);
    EXPECT_EQ(clientOf(view).right, 200 - bar) << "kept, but disabled";

    ShowScrollBar(view, SB_HORZ, TRUE);
    EXPECT_EQ(clientOf(view).bottom, 200 - GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_TRUE(GetWindowLong(view, GWL_STYLE) & WS_HSCROLL);
    ShowScrollBar(view, SB_BOTH, FALSE);
    EXPECT_EQ(clientOf(view).right, 200);
    EXPECT_EQ(clientOf(view).bottom, 200);
}

// Shown, the bar leaves a client that no longer needs it; hidden, one that does. The bar comes or
// goes once and stays so while the window answers the new size.
TEST_F(ScrollBarTest, ABarWhoseComingUndoesItsNeedSettles)
{
    SCROLLINFO fits{sizeof fits, SIF_RANGE | SIF_PAGE, 0, 5, 10, 0, 0};
    SetScrollInfo(view, SB_VERT, &fits, TRUE);
    ASSERT_EQ(clientOf(view).right, 200);
    followsWidth = true;
    sizes.clear();
    SCROLLINFO needs{sizeof needs, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    SetScrollInfo(view, SB_VERT, &needs, TRUE);
    EXPECT_LE(sizes.size(), 2u) << "the window was told of a new size again and again";
    EXPECT_EQ(clientOf(view).right, 200 - GetSystemMetrics(SM_CXVSCROLL)) << "the bar came and stayed";
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsWithItsPosition)
{
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 100, 0, 0};
    SetScrollInfo(view, SB_VERT, &info, TRUE);
    ASSERT_TRUE(realinput::focusTopLevel(top));
    ASSERT_EQ(platform::pumpMessagesUntil([&] { return gtk_widget_get_mapped(view->scrollBars[SB_VERT].bar); }, 5000), 1);
    realinput::settle();

    GtkWidget* bar = view->scrollBars[SB_VERT].bar;
    GtkAllocation allocation;
    gtk_widget_get_allocation(bar, &allocation);
    int sliderStart = 0, sliderEnd = 0;
    gtk_range_get_slider_range(GTK_RANGE(bar), &sliderStart, &sliderEnd);
    gint originX = 0, originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(bar), &originX, &originY);
    int x = originX + allocation.x + allocation.width / 2;
    int y = originY + allocation.y + (sliderStart + sliderEnd) / 2;

    realinput::moveTo(x, y);
    realinput::button(1, true);
    for (int step = 1; step <= 4; ++step) {
        size_t heard = scrolls.size();
        realinput::moveTo(x, y + step * 15);
        ASSERT_EQ(platform::pumpMessagesUntil([&] { return scrolls.size() > heard; }, 5000), 1) << "step " << step;
    }
    realinput::button(1, false);
    ASSERT_EQ(platform::pumpMessagesUntil([] { return !scrolls.empty() && scrolls.back().code == SB_ENDSCROLL; }, 5000), 1);

    std::vector<Scroll> tracks;
    for (const Scroll& s : scrolls) {
        if (s.code == SB_THUMBTRACK)
            tracks.push_back(s);
    }
    ASSERT_GE(tracks.size(), 2u);
    EXPECT_GT(tracks.back().pos, tracks.front().pos) << "dragged down";
    for (const Scroll& s : tracks)
        EXPECT_EQ(s.trackPos, s.pos) << "GetScrollInfo tells the tracked position";
    ASSERT_GE(scrolls.size(), 2u);
    const Scroll& position = scrolls[scrolls.size() - 2];
    EXPECT_EQ(position.code, SB_THUMBPOSITION);
    EXPECT_EQ(position.pos, tracks.back().pos);
    EXPECT_EQ(position.trackPos, position.pos) << "also while the window takes the thumb's last position";
    EXPECT_EQ(GetScrollPos(view, SB_VERT), 0) << "the window did not move the bar, so it stays";
}

TEST_F(ScrollBarTest, ScrollingTheWindowMovesItsChildrenAndNamesTheArea)
{
    HWND inner = CreateWindowEx(0, "SCROLLED", "", WS_CHILD | WS_VISIBLE, 20, 30, 40, 40, view,
                                reinterpret_cast<HMENU>(6), nullptr, nullptr);
    RECT update{};
    EXPECT_EQ(ScrollWindowEx(view, 0, -10, nullptr, nullptr, nullptr, &update, SW_INVALIDATE | SW_SCROLLCHILDREN),
              SIMPLEREGION);
    EXPECT_EQ(update.right, clientOf(view).right);
    RECT moved;
    GetWindowRect(inner, &moved);
    POINT origin{0, 0};
    ClientToScreen(view, &origin);
    EXPECT_EQ(moved.top - origin.y, 20);
}

}  // namespace
