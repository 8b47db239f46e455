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

struct Paint {
    HWND window;
    RECT rect;
};
std::vector<Paint> painted;  // user-interface thread only
std::thread::id paintThread;

LRESULT paintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        painted.push_back(Paint{window, paint.rcPaint});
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
        for (const Paint& paint : painted) {
            if (covers(paint.rect, last))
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

// A worker that invalidates two windows in a loop while the user-interface thread is away: each
// window keeps one pending area, the union of what was asked for it, which its next paint covers.
TEST(PaintThreadTest, AWorkersInvalidationsOfAWindowMergeIntoItsPendingPaint)
{
    ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
    platformtest::registerClass("WORKER_MERGED", paintProc);
    HWND windows[2];
    for (int i = 0; i < 2; ++i) {
        windows[i] = CreateWindowEx(0, "WORKER_MERGED", "", WS_POPUP | WS_VISIBLE, 250 * i, 0, 200, 150, nullptr,
                                    nullptr, nullptr, nullptr);
        ASSERT_TRUE(windows[i]);
    }
    auto paintedCovering = [](HWND window, const RECT& area) {
        for (const Paint& paint : painted) {
            if (paint.window == window && covers(paint.rect, area))
                return true;
        }
        return false;
    };
    const RECT whole{0, 0, 200, 150};
    ASSERT_EQ(platform::pumpMessagesUntil(
                  [&] { return paintedCovering(windows[0], whole) && paintedCovering(windows[1], whole); }, 5000),
              1);
    painted.clear();

    std::thread worker([&] {
        for (int i = 0; i < 200000; ++i) {
            RECT rect{10 + i % 50, 20 + i % 30, 15 + i % 50, 25 + i % 30};
            InvalidateRect(windows[i % 2], &rect, FALSE);
        }
    });
    worker.join();  // while the user-interface thread takes nothing over
    EXPECT_EQ(platform::pendingInvalidations(), 2u);
    const RECT unions[2] = {{10, 20, 63, 53}, {11, 21, 64, 54}};
    EXPECT_EQ(
        platform::pumpMessagesUntil(
            [&] { return paintedCovering(windows[0], unions[0]) && paintedCovering(windows[1], unions[1]); }, 5000),
        1);
    EXPECT_EQ(platform::pendingInvalidations(), 0u);
    for (HWND window : windows)
        DestroyWindow(window);
}

}  // namespace
