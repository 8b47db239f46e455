// Worker threads over std::thread; ending is always cooperative.
#include "KIV_SYSTEM/SThread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/FatalAssertion.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/SString.h"
#include "platform/MainContext.h"
#include "platform/MessageQueue.h"
#include "platform/UiThread.h"

namespace {

// How long terminate waits for work that was asked to stop, and the destructor between its notes.
constexpr int stopTimeoutMs = 3000;
// Upper bound of one blocking wait on the main context; the worker's wake-up usually ends it sooner.
constexpr int waitStepMs = 200;

// Windows priorities are relative to the process; so are these nice values.
int niceOffsetFor(int priority)
{
    if (priority <= THREAD_PRIORITY_IDLE) return 40;
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL) return -40;
    switch (priority) {
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    default: return 0;
    }
}

// The object whose work runs on this thread, if any.
thread_local const SThread* ownWork = nullptr;

}  // namespace

SThread::SThread() = default;

const char* SThread::getClassName() const
{
    return className();
}

const char* SThread::className() const
{
    return "SThread";
}

SThread::~SThread()
{
    endBeforeDestruction();
    releaseEndedThread();
}

void SThread::endBeforeDestruction()
{
    if (!isRunning())
        return;
    error.log("Ein SThread wurde abnormal im Destruktor beendet. Sorgen Sie dafür, dass die Instance des "
              "SThread-Objektes über die Laufzeit der Thread-Procedure onWorkThread() existiert.",
              0);
    // Waiting here would never end, and going on would free what the work still uses.
    if (isOwnWorker())
        fatalAssertion("SThread destroyed by its own work", "KIV_SYSTEM/SThread", __LINE__);
    terminate();
    // Work that ignores the stop request still uses this object, so the object is not given up
    // while it runs: the wait goes on, noted in the log and on the debug channel.
    while (isRunning()) {
        error.log("Ein SThread reagiert nicht auf die Aufforderung zum Beenden; der Destruktor wartet, bis "
                  "onWorkThread() endet.",
                  0);
        debug.printf("%s: die Arbeit endet nicht, der Destruktor wartet weiter.", className());
        waitForEnd(stopTimeoutMs);
    }
    releaseEndedThread();
}

void SThread::onWorkThread()
{
    error.show("Sie müssen von SThread ableiten und die Funktion onWorkTread() überschreiben.", 0, "Fehler !",
               MB_ICONERROR);
}

void SThread::onThreadEnd() {}

void SThread::run(SThread* self)
{
    pid_t id = gettid();
    ownWork = self;
    self->workerId = id;
    self->onWorkThread();
    self->onThreadEnd();
    {
        std::lock_guard<std::mutex> lock(self->stateMutex);
        // A later start owns the id from then on.
        self->workerId.compare_exchange_strong(id, 0);
        --self->workers;
        self->stateChanged.notify_all();
    }
    ownWork = nullptr;
    // The object may be gone from here on; the wake-up touches only the main context.
    platform::wakeUiThread();
}

int SThread::start()
{
    releaseEndedThread();
    // A thread still running keeps going on its own and stays counted, as a second start
    // replaces the handle.
    if (thread.joinable())
        thread.detach();
    stopRequested = false;
    // Counted before the thread exists, so that work which returns at once still ends at 0.
    ++workers;
    try {
        thread = std::thread(run, this);
    } catch (const std::system_error&) {
        --workers;
        return 0;
    }
    return 1;
}

int SThread::startAndWait()
{
    if (!start())
        return 0;
    if (platform::isUiThread()) {
        // Timers and messages run meanwhile; the worker's end wakes the wait. After a WM_QUIT
        // only what the worker hands to this thread is served until it ends.
        platform::pumpMessagesUntil([this] { return !isRunning(); }, -1);
        while (isRunning())
            platform::waitForEvents(waitStepMs);
    } else {
        std::unique_lock<std::mutex> lock(stateMutex);
        stateChanged.wait(lock, [this] { return workers == 0; });
    }
    releaseEndedThread();
    return 1;
}

int SThread::isRunning() const
{
    return workers > 0 ? 1 : 0;
}

int SThread::setPriority(int priority)
{
    // Work that lowers its own priority means its own thread, even when a later start runs beside it.
    pid_t id = isOwnWorker() ? gettid() : pid_t(workerId);
    if (!id)
        return 0;
    errno = 0;
    int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno)
        return 0;
    int nice = std::clamp(processNice + niceOffsetFor(priority), -20, 19);
    return setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice) == 0 ? 1 : 0;
}

void SThread::terminate()
{
    if (!isRunning())
        return;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        stopRequested = true;
        stateChanged.notify_all();
    }
    if (isOwnWorker())
        return;  // the work itself asked; it ends when it returns
    if (waitForEnd(stopTimeoutMs))
        releaseEndedThread();
}

int SThread::isStopRequested() const
{
    return stopRequested ? 1 : 0;
}

int SThread::waitForStop(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(stateMutex);
    return stateChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return bool(stopRequested); })
               ? 1
               : 0;
}

int SThread::waitForEnd(int timeoutMs)
{
    if (platform::isUiThread()) {
        // The work may need the user-interface thread (a message box, a sent message) to get to its end.
        platform::pumpMessagesUntil([this] { return !isRunning(); }, timeoutMs);
        return !isRunning();
    }
    std::unique_lock<std::mutex> lock(stateMutex);
    bool ended = stateChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return workers == 0; });
    return ended ? 1 : 0;
}

int SThread::isOwnWorker() const
{
    return ownWork == this ? 1 : 0;
}

void SThread::releaseEndedThread()
{
    if (workers > 0)
        return;
    // A detached work may still be leaving the lock it ended under; the object must outlive that.
    { std::lock_guard<std::mutex> lock(stateMutex); }
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
        return;
    }
    // The start routine has passed its last use of the object; only the thread's exit is left.
    thread.join();
}
