// The caret: shown, hidden, moved and blinking, where a blink repaints only the caret's rectangle.
#include <gtest/gtest.h>

#include <vector>

#include "PlatformTestSupport.h"
#include "RealInput.h"
#include "platform/Caret.h"
#include "platform/Gdi.h"
#include "platform/UiThread.h"

namespace {

std::vector<RECT> paints;

LRESULT caretProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        paints.push_back(paint.rcPaint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

bool within(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

TEST(CaretTest, ABlinkingCaretRepaintsOnlyItsRectangle)
{
    ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink-time", 200, nullptr);
    platformtest::registerClass("CARET_WINDOW", caretProc);
    HWND window = CreateWindowEx(0, "CARET_WINDOW", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(window);
    ASSERT_EQ(platform::pumpMessagesUntil([] { return !paints.empty(); }, 5000), 1);

    ASSERT_TRUE(CreateCaret(window, nullptr, 2, 16));
    ASSERT_TRUE(SetCaretPos(40, 30));
    EXPECT_TRUE(ShowCaret(window));
    POINT at{};
    ASSERT_TRUE(GetCaretPos(&at));
    EXPECT_EQ(at.x, 40);
    const RECT caret{40, 30, 42, 46};

    auto shownAt = [&](int x, int y) {
        gdk_display_sync(gdk_display_get_default());
        platform::ObjectPtr<GdkPixbuf> shot(gdk_pixbuf_get_from_window(gtk_widget_get_window(window->client), x, y, 1, 1));
        const guchar* p = gdk_pixbuf_get_pixels(shot.get());
        return RGB(p[0], p[1], p[2]);
    };
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return shownAt(41, 35) == 0; }, 5000), 1) << "lit: inverted";
    paints.clear();
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return shownAt(41, 35) == 0xFFFFFF; }, 5000), 1) << "and off again";
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return paints.size() >= 3; }, 5000), 1);
    for (const RECT& paint : paints)
        EXPECT_TRUE(within(paint, caret)) << paint.left << "," << paint.top << "-" << paint.right << "," << paint.bottom;

    EXPECT_TRUE(HideCaret(window));
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return shownAt(41, 35) == 0xFFFFFF; }, 5000), 1);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(ShowCaret(window)) << "no caret left";
    DestroyWindow(window);
}

}  // namespace
