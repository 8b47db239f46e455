// Waiting on the default GLib main context with a deadline.
#include "platform/MainContext.h"

#include <glib.h>

#include <algorithm>

#include "platform/MessageQueue.h"

namespace platform {

namespace {
// Longest block between two looks at a condition that nobody wakes us for.
constexpr int maxBlockMs = 100;

gboolean expire(gpointer) { return G_SOURCE_REMOVE; }
}  // namespace

void waitForEvents(int timeoutMs)
{
    GMainContext* context = g_main_context_default();
    if (timeoutMs <= 0) {
        g_main_context_iteration(context, FALSE);
        return;
    }
    // A timeout source bounds the blocking iteration.
    GSource* deadline = g_timeout_source_new(timeoutMs);
    g_source_set_callback(deadline, expire, nullptr, nullptr);
    g_source_attach(deadline, context);
    g_main_context_iteration(context, TRUE);
    g_source_destroy(deadline);
    g_source_unref(deadline);
}

void wakeUiThread()
{
    g_main_context_wakeup(g_main_context_default());
}

int pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs)
{
    uint64_t deadline = GetTickCount64() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    bool quit = false;
    for (;;) {
        MSG msg;
        // After WM_QUIT (posted again for the main loop) nothing more is dispatched: the wait
        // only runs out its time or its condition.
        while (!quit && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                quit = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (done())
                return 1;
            // A queue that never runs dry must not keep a wait with a time limit from ending.
            if (timeoutMs >= 0 && GetTickCount64() >= deadline)
                return 0;
        }
        if (done())
            return quit ? -1 : 1;
        if (quit && timeoutMs < 0)
            return -1;
        int block = maxBlockMs;
        if (timeoutMs >= 0) {
            uint64_t now = GetTickCount64();
            if (now >= deadline)
                return quit ? -1 : 0;
            block = static_cast<int>(std::min<uint64_t>(deadline - now, maxBlockMs));
        }
        waitForEvents(block);
    }
}

}  // namespace platform
