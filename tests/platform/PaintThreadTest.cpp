// A worker thread invalidates and converts coordinates while the user-interface thread paints:
// the rectangles reach the painting, and GTK is touched on the user-interface thread only.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"
#include "platform/WindowInternal.h"

namespace {

std::vector<RECT> painted;  // user-interface thread only
std::thread::id paintThread;

LRESULT paintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        painted.push_back(paint.rcPaint);
        paintThread = std::this_thread::get_id();
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

bool covers(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

TEST(PaintThreadTest, AWorkerInvalidatesWhileTheInterfaceThreadPaints)
{
    ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
    platformtest::registerClass("WORKER_PAINTED", paintProc);
    HWND window = CreateWindowEx(0, "WORKER_PAINTED", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(window);
    ASSERT_EQ(platform::pumpMessagesUntil([] { return !painted.empty(); }, 5000), 1);

    const RECT last{300, 200, 340, 220};
    std::atomic<bool> done{false};
    RECT client{};
    POINT origin{0, 0};
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i) {
            RECT rect{i % 300, i % 200, i % 300 + 10, i % 200 + 10};
            InvalidateRect(window, &rect, FALSE);
        }
        GetClientRect(window, &client);
        ClientToScreen(window, &origin);
        InvalidateRect(window, &last, FALSE);
        done = true;
        platform::wakeUiThread();
    });
    painted.clear();
    bool lastPainted = platform::pumpMessagesUntil([&] {
        if (!done)
            return false;
        for (const RECT& rect : painted) {
            if (covers(rect, last))
                return true;
        }
        return false;
    }, 5000) == 1;
    worker.join();
    EXPECT_TRUE(lastPainted);
    EXPECT_EQ(paintThread, std::this_thread::get_id());
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    // Empty and inverted rectangles invalidate nothing (GTK would complain of them).
    for (RECT empty : {RECT{10, 20, 10, 40}, RECT{10, 40, 30, 20}, RECT{30, 20, 10, 40}})
        EXPECT_TRUE(InvalidateRect(window, &empty, FALSE));

    DestroyWindow(window);
    std::thread late([&] { EXPECT_FALSE(InvalidateRect(window, nullptr, TRUE)) << "the window is gone"; });
    late.join();
}

}  // namespace
