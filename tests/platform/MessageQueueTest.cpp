// The message core: posting, sending across threads, WM_QUIT, timers and destroyed windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/MainContext.h"
#include "platform/MessageQueue.h"
#include "platform/UiThread.h"
#include "platform/WindowInternal.h"

namespace {

// Written only while messages are dispatched on the UI thread, so the tests read it there without
// a lock.
std::vector<MSG> received;

LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    received.push_back(MSG{window, message, wParam, lParam, 0});
    // A result derived from the input lets a sender prove that the procedure really ran: 21 must
    // come back as 42, while 0 stands for no window.
    return static_cast<LRESULT>(wParam) * 2;
}

class MessageQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        received.clear();
        window = platform::createWindowRecord(recordingProc);
    }
    void TearDown() override
    {
        // Null when the test has destroyed the window itself.
        if (window)
            platform::destroyWindowRecord(window);
    }
    HWND window = nullptr;
};

TEST_F(MessageQueueTest, PostedMessagesComeInOrderAndQuitComesLast)
{
    // Posted first on purpose: WM_QUIT is handed out only when no posted message is left.
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessage(window, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessage(window, WM_USER + 2, 2, 0));
    MSG msg;
    // GetMessage returns 0 for WM_QUIT but still fills in the message, so the exit code can be
    // read after the loop.
    while (GetMessage(&msg, nullptr, 0, 0))
        DispatchMessage(&msg);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_USER + 1);
    EXPECT_EQ(received[1].message, WM_USER + 2);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, PeekWithoutRemoveLeavesTheMessage)
{
    PostMessage(window, WM_USER, 5, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, SendFromWorkerWaitsForTheUiThread)
{
    LRESULT answer = 0;
    bool finished = false;
    std::thread worker([&] {
        // The worker waits here until the UI thread, inside its retrieval, has run the procedure.
        // Only then is the second message posted, so the answer is stored before the loop can end.
        answer = SendMessage(window, WM_USER + 3, 21, 0);
        PostMessage(window, WM_USER + 4, 0, 0);
    });
    MSG msg;
    while (!finished && GetMessage(&msg, nullptr, 0, 0)) {
        // Noted before dispatching, so the final message is still delivered and counts as the
        // second one received.
        finished = msg.message == WM_USER + 4;
        DispatchMessage(&msg);
    }
    worker.join();
    EXPECT_EQ(answer, 42);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_USER + 3);
}

std::vector<UINT_PTR> threadTimerCalls;

void threadTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    threadTimerCalls.push_back(id);
}

TEST_F(MessageQueueTest, TimersFireOnlyWhileMessagesAreRetrieved)
{
    threadTimerCalls.clear();
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 1, threadTimerProc);
    ASSERT_NE(threadTimer, 0u);
    // A timer with a window keeps the id it was given; one without a window is assigned an id.
    ASSERT_EQ(SetTimer(window, 9, 1, nullptr), 9u);
    // Both timers are long due after 20 ms, but waiting alone retrieves no message and so must
    // call neither.
    platform::waitForEvents(20);
    EXPECT_TRUE(received.empty()) << "a timer delivered outside message retrieval";

    MSG msg;
    // Runs until both kinds have fired: the window's timer arrives as WM_TIMER at its procedure,
    // the other one calls its function on dispatch.
    while ((received.empty() || threadTimerCalls.empty()) && GetMessage(&msg, nullptr, 0, 0))
        DispatchMessage(&msg);
    EXPECT_EQ(received[0].message, WM_TIMER);
    EXPECT_EQ(received[0].wParam, 9u);
    EXPECT_EQ(threadTimerCalls[0], threadTimer);

    EXPECT_TRUE(KillTimer(window, 9));
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    EXPECT_FALSE(KillTimer(window, 9));
}

TEST_F(MessageQueueTest, DestroyedWindowLosesItsMessagesAndTimers)
{
    PostMessage(window, WM_USER, 0, 0);
    SetTimer(window, 1, 1, nullptr);
    // Kept to show that the old handle is refused everywhere. The member is set to null so that
    // TearDown does not destroy the window again.
    HWND gone = window;
    platform::destroyWindowRecord(window);
    window = nullptr;
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(PostMessage(gone, WM_USER, 0, 0));
    // The procedure would have answered 2, so 0 shows that it was not called.
    EXPECT_EQ(SendMessage(gone, WM_USER, 1, 0), 0);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(received.empty());
}

TEST(KeyState, FollowsTheRecordedKeys)
{
    // Handling a message that is no input, the keyboard is seen as it is now.
    PostMessage(nullptr, WM_USER, 0, 0);
    MSG msg;
    // Makes the message without input the last one retrieved, so GetKeyState does not answer with
    // the state stored for an earlier key.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    platform::setKeyState(VK_SHIFT, true);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    platform::setKeyState(VK_SHIFT, false);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // A key number out of range counts as not pressed.
    EXPECT_EQ(GetKeyState(-1), 0);
}

}  // namespace

namespace {

TEST_F(MessageQueueTest, PumpDispatchesUntilDoneAndKeepsQuit)
{
    PostMessage(window, WM_USER, 0, 0);
    // With -1 there is no time limit; 1 means that the condition became true.
    EXPECT_EQ(platform::pumpMessagesUntil([] { return !received.empty(); }, -1), 1);

    std::thread worker([&] {
        PostMessage(window, WM_USER + 1, 0, 0);
        platform::wakeUiThread();
    });
    // The limit only keeps a lost wake-up from hanging the test.
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return received.size() == 2; }, 5000), 1);
    worker.join();

    EXPECT_EQ(platform::pumpMessagesUntil([] { return false; }, 0), 0);

    PostQuitMessage(3);
    // The pump gives -1 on WM_QUIT but leaves it queued, so an outer loop ends too, with the same
    // exit code.
    EXPECT_EQ(platform::pumpMessagesUntil([] { return false; }, -1), -1);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0)) << "the pump swallowed WM_QUIT";
    EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace

namespace {

std::vector<UINT_PTR> slowTimerCalls;

// Its work outlasts its period, so it is due again whenever the queue is looked at.
void slowTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    slowTimerCalls.push_back(id);
    platform::waitForEvents(3);
}

TEST_F(MessageQueueTest, ATimerAlwaysDueStarvesNeitherOtherTimersNorATimedWait)
{
    slowTimerCalls.clear();
    UINT_PTR busy = SetTimer(nullptr, 0, 1, slowTimerProc);
    UINT_PTR other = SetTimer(nullptr, 0, 1, slowTimerProc);
    auto calls = [](UINT_PTR id) { return std::count(slowTimerCalls.begin(), slowTimerCalls.end(), id); };
    // Both timers are due at every look. If the first were always preferred, the other would never
    // reach three calls.
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return calls(other) >= 3; }, 5000), 1);
    uint64_t start = GetTickCount64();
    // The condition never holds and the queue is never idle, so the time limit has to be checked
    // between messages too. The bound of 1000 ms leaves room for a slow machine.
    EXPECT_EQ(platform::pumpMessagesUntil([] { return false; }, 50), 0);
    EXPECT_LT(GetTickCount64() - start, 1000u) << "the wait ended long after its time";
    KillTimer(nullptr, busy);
    KillTimer(nullptr, other);
}

TEST_F(MessageQueueTest, QuitIsNotHeldOffByATimerDueAtEveryLook)
{
    slowTimerCalls.clear();
    UINT_PTR busy = SetTimer(nullptr, 0, 1, slowTimerProc);
    // Makes sure the timer is already firing before the quit is posted.
    ASSERT_EQ(platform::pumpMessagesUntil([] { return !slowTimerCalls.empty(); }, 5000), 1);
    PostQuitMessage(4);
    MSG msg{};
    // The limit turns a WM_QUIT that never comes into a failed check instead of an endless loop.
    for (int looks = 0; looks < 50 && GetMessage(&msg, nullptr, 0, 0); ++looks)
        DispatchMessage(&msg);
    KillTimer(nullptr, busy);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 4u);
}

TEST_F(MessageQueueTest, HandlesOfDestroyedWindowsAreNeverGivenAgain)
{
    HWND first = window;
    // Destroyed before the new window is created, when its handle would be free for reuse. A stale
    // handle must never come to mean another window.
    platform::destroyWindowRecord(first);
    window = platform::createWindowRecord(recordingProc);
    EXPECT_NE(window, first);
    EXPECT_FALSE(IsWindow(first));
}

}  // namespace
