// Worker threads: waiting without blocking the loop, the end of the work, cooperative stop and misuse.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "KIV_SYSTEM/SThread.h"
#include "KIV_UTIL/SError.h"
#include "platform/MainContext.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/UiThread.h"
#include "platform/WindowRecord.h"

namespace {

// Dispatches the main context until done() holds; false when the deadline passed first.
template <typename Condition>
bool waitUntil(Condition done, int seconds = 5)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        platform::waitForEvents(50);
    }
    return true;
}

struct PresenterGuard {
    ~PresenterGuard() { setMessageBoxPresenter(nullptr); }
};

class SThreadTest : public testing::Test {
protected:
    void SetUp() override { platform::initUiThread(); }
};

std::atomic<bool> messageHandled{false};

LRESULT flagOnMessage(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_USER + 7)
        messageHandled = true;
    return 0;
}

// Needs the user-interface thread to run a timeout source and a posted message before it can end.
class NeedsTheLoop : public SThread {
public:
    explicit NeedsTheLoop(HWND window) : window(window) {}
    void onWorkThread() override
    {
        PostMessage(window, WM_USER + 7, 0, 0);
        std::unique_lock<std::mutex> lock(mutex);
        sawBoth = changed.wait_for(lock, std::chrono::seconds(5), [] { return timerFired && messageHandled; });
    }
    void onThreadEnd() override { runningInEnd = isRunning(); }

    static void fireTimer(HWND, UINT, uintptr_t, DWORD)
    {
        std::lock_guard<std::mutex> lock(running->mutex);
        timerFired = true;
        running->changed.notify_all();
    }

    static inline std::atomic<bool> timerFired{false};
    static inline NeedsTheLoop* running = nullptr;
    HWND window;
    std::mutex mutex;
    std::condition_variable changed;
    bool sawBoth = false;
    int runningInEnd = 0;
};

TEST_F(SThreadTest, StartAndWaitDispatchesTimersAndMessagesUntilTheWorkEnds)
{
    NeedsTheLoop::timerFired = false;
    messageHandled = false;
    HWND window = platform::createWindowRecord(flagOnMessage);
    NeedsTheLoop thread(window);
    NeedsTheLoop::running = &thread;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, NeedsTheLoop::fireTimer);

    EXPECT_EQ(thread.startAndWait(), 1);
    EXPECT_TRUE(thread.sawBoth);
    EXPECT_TRUE(messageHandled);
    EXPECT_EQ(thread.runningInEnd, 1);  // isRunning turns 0 only after onThreadEnd
    EXPECT_EQ(thread.isRunning(), 0);
    KillTimer(nullptr, timer);
    platform::destroyWindowRecord(window);
}

class CountsRuns : public SThread {
public:
    void onWorkThread() override { ++works; }
    void onThreadEnd() override { ++ends; }
    std::atomic<int> works{0};
    std::atomic<int> ends{0};
};

TEST_F(SThreadTest, WorkThatReturnsAtOnceEndsAtZeroAndMayBeStartedAgain)
{
    CountsRuns thread;
    for (int run = 1; run <= 20; ++run) {
        ASSERT_EQ(thread.start(), 1);
        ASSERT_TRUE(waitUntil([&] { return !thread.isRunning(); })) << "run " << run;
        EXPECT_EQ(thread.ends, run);
    }
    EXPECT_EQ(thread.works, 20);
    EXPECT_EQ(thread.startAndWait(), 1);
    EXPECT_EQ(thread.ends, 21);
}

// Runs until it is asked to stop, blocked rather than polling.
class RunsUntilStopped : public SThread {
public:
    ~RunsUntilStopped() override { endBeforeDestruction(); }
    void onWorkThread() override
    {
        started = true;
        platform::wakeUiThread();
        while (!waitForStop(10000)) {}
        stoppedCleanly = isStopRequested();
    }
    void onThreadEnd() override { endRan = true; }
    std::atomic<bool> started{false};
    std::atomic<bool> stoppedCleanly{false};
    std::atomic<bool> endRan{false};
};

TEST_F(SThreadTest, TerminateAsksTheWorkToStopAndWaitsForIt)
{
    RunsUntilStopped idle;
    idle.terminate();
    EXPECT_EQ(idle.isRunning(), 0);

    RunsUntilStopped thread;
    ASSERT_EQ(thread.start(), 1);
    ASSERT_TRUE(waitUntil([&] { return bool(thread.started); }));
    EXPECT_EQ(thread.isRunning(), 1);
    thread.terminate();
    EXPECT_EQ(thread.isRunning(), 0);
    EXPECT_TRUE(thread.stoppedCleanly);
    EXPECT_TRUE(thread.endRan);

    // A stopped object starts afresh.
    thread.started = false;
    ASSERT_EQ(thread.start(), 1);
    ASSERT_TRUE(waitUntil([&] { return bool(thread.started); }));
    thread.terminate();
    EXPECT_EQ(thread.isRunning(), 0);
}

int occurrences(const std::string& text, const std::string& part)
{
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

std::string shownLog()
{
    PresenterGuard guard;
    std::string shown;
    setMessageBoxPresenter([&](const MessageBoxRequest& request) {
        shown = request.text;
        return IDOK;
    });
    error.showLog();
    return shown;
}

TEST_F(SThreadTest, DestroyingARunningThreadStopsItAndLogsOnce)
{
    const std::string entry = "Ein SThread wurde abnormal im Destruktor beendet. Sorgen Sie dafür, dass die Instance "
                              "des SThread-Objektes über die Laufzeit der Thread-Procedure onWorkThread() existiert.";
    int before = occurrences(shownLog(), entry);  // the log lives as long as the process
    delete new RunsUntilStopped;
    EXPECT_EQ(occurrences(shownLog(), entry), before);

    for (int i = 0; i < 2; ++i) {
        auto* thread = new RunsUntilStopped;
        ASSERT_EQ(thread->start(), 1);
        ASSERT_TRUE(waitUntil([&] { return bool(thread->started); }));
        delete thread;
    }
    EXPECT_EQ(occurrences(shownLog(), entry), 1);
}

// Ignores the stop request until the test lets it go, and then still uses its object.
class IgnoresTheStop : public SThread {
public:
    ~IgnoresTheStop() override { endBeforeDestruction(); }
    void onWorkThread() override
    {
        started = true;
        std::unique_lock<std::mutex> lock(gate);
        released.wait(lock, [] { return open; });
        ended = true;
    }
    void onThreadEnd() override { ends = ends + 1; }
    static void release()
    {
        std::lock_guard<std::mutex> lock(gate);
        open = true;
        released.notify_all();
    }
    static inline std::mutex gate;
    static inline std::condition_variable released;
    static inline bool open = false;
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    std::atomic<int> ends{0};
};

TEST_F(SThreadTest, DestroyingWorkThatIgnoresTheStopWaitsUntilItEnds)
{
    const std::string note = "Ein SThread reagiert nicht auf die Aufforderung zum Beenden; der Destruktor wartet, bis "
                             "onWorkThread() endet.";
    IgnoresTheStop::open = false;
    auto* thread = new IgnoresTheStop;
    ASSERT_EQ(thread->start(), 1);
    ASSERT_TRUE(waitUntil([&] { return bool(thread->started); }));
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        delete thread;
        destroyed = true;
    });
    // After the stop request has timed out, the destructor notes that it keeps waiting.
    bool noted = waitUntil([&] { return destroyed || occurrences(shownLog(), note) > 0; }, 30);
    EXPECT_TRUE(noted);
    EXPECT_FALSE(destroyed);
    // The work's end uses the object, which is still there (AddressSanitizer would say otherwise).
    IgnoresTheStop::release();
    destroyer.join();
    EXPECT_TRUE(destroyed);
}

class DestroysItself : public SThread {
public:
    void onWorkThread() override { delete this; }
};

TEST_F(SThreadTest, WorkThatDestroysItsOwnObjectEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            DestroysItself* thread = new DestroysItself;
            thread->startAndWait();
        },
        "SThread destroyed by its own work");
}

TEST_F(SThreadTest, WorkNotOverriddenShowsTheErrorBoxAndEnds)
{
    PresenterGuard guard;
    MessageBoxRequest seen{};
    int boxes = 0;
    setMessageBoxPresenter([&](const MessageBoxRequest& request) {
        seen = request;
        ++boxes;
        return IDOK;
    });
    SThread thread;
    EXPECT_EQ(thread.startAndWait(), 1);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(seen.text, "Sie müssen von SThread ableiten und die Funktion onWorkTread() überschreiben.");
    EXPECT_EQ(seen.caption, "Fehler !");
    EXPECT_EQ(seen.type, MB_ICONERROR);
    EXPECT_EQ(thread.isRunning(), 0);
}

class LowersItsPriority : public SThread {
public:
    void onWorkThread() override
    {
        result = setPriority(THREAD_PRIORITY_BELOW_NORMAL);
        errno = 0;
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    }
    int result = -1;
    int nice = -100;
};

TEST_F(SThreadTest, SetPriorityActsOnTheWorkerOnly)
{
    EXPECT_EQ(LowersItsPriority().setPriority(THREAD_PRIORITY_BELOW_NORMAL), 0);  // no thread
    int before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    LowersItsPriority thread;
    ASSERT_EQ(thread.startAndWait(), 1);
    EXPECT_EQ(thread.result, 1);
    EXPECT_EQ(thread.nice, std::min(before + 5, 19));
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), before);
}

// Runs its code at the exit of the thread that first reaches it, after the start routine has ended.
struct AtThreadExit {
    std::function<void()> run;
    ~AtThreadExit()
    {
        if (run)
            run();
    }
};

// The first work waits for a release, then lowers its own priority; the second runs until stopped.
class StartedTwice : public SThread {
public:
    ~StartedTwice() override { endBeforeDestruction(); }
    void onWorkThread() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (works++ == 1) {
            secondId = gettid();
            changed.notify_all();
            lock.unlock();
            while (!waitForStop(10000)) {}
            return;
        }
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
        lock.unlock();
        setPriority(THREAD_PRIORITY_BELOW_NORMAL);
        errno = 0;
        firstNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        static thread_local AtThreadExit exit;
        exit.run = [this] {
            std::lock_guard<std::mutex> guard(mutex);
            firstGone = true;
            changed.notify_all();
        };
    }
    template <typename Condition>
    bool waitFor(Condition condition)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), condition);
    }
    std::mutex mutex;
    std::condition_variable changed;
    int works = 0;
    bool released = false;
    bool firstGone = false;
    pid_t secondId = 0;
    int firstNice = -100;
};

TEST_F(SThreadTest, AStartWhileTheWorkRunsKeepsTheObjectRunningUntilBothHaveEnded)
{
    int before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    StartedTwice thread;
    ASSERT_EQ(thread.start(), 1);
    ASSERT_TRUE(thread.waitFor([&] { return thread.works == 1; }));
    ASSERT_EQ(thread.start(), 1);
    ASSERT_TRUE(thread.waitFor([&] { return thread.secondId != 0; }));
    {
        std::lock_guard<std::mutex> lock(thread.mutex);
        thread.released = true;
        thread.changed.notify_all();
    }
    ASSERT_TRUE(thread.waitFor([&] { return thread.firstGone; }));
    EXPECT_EQ(thread.isRunning(), 1) << "the second work still runs";
    EXPECT_EQ(thread.firstNice, std::min(before + 5, 19)) << "the first work lowered its own priority";
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(thread.secondId)), before);

    thread.terminate();
    EXPECT_EQ(thread.isRunning(), 0);
}

}  // namespace

namespace {

// Ends once a call run by the user-interface thread's main context has released it.
class ReleasedByTimeout : public SThread {
public:
    void onWorkThread() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
};

TEST_F(SThreadTest, QuitDuringAWaitIsKeptForTheMainLoop)
{
    ReleasedByTimeout worker;
    PostQuitMessage(4);
    // Served only while the wait keeps iterating the main context after WM_QUIT.
    std::thread releaser([&] { platform::callOnUiThread([&] { worker.release(); }); });
    bool ended = worker.startAndWait();
    releaser.join();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(worker.isRunning());
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0)) << "the wait swallowed WM_QUIT";
    EXPECT_EQ(msg.wParam, 4u);
}

}  // namespace
