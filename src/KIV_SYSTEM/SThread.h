// Base class of the worker threads: runs onWorkThread on a thread of its own and ends it cooperatively.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Thread priorities with the values SetThreadPriority takes.
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

class SThread {
public:
    SThread();
    virtual const char* getClassName() const;
    virtual const char* className() const;
    virtual ~SThread();

    // The work; runs on the new thread.
    virtual void onWorkThread();
    // Runs on the new thread right after onWorkThread.
    virtual void onThreadEnd();

    int start();
    // Starts and dispatches the user-interface loop until the work has ended.
    int startAndWait();
    int isRunning() const;
    int setPriority(int priority);
    // Asks the work to end and waits for it with a time-out; a thread is never killed.
    void terminate();

protected:
    // Work that runs for long polls this (or waits in waitForStop) and returns once it is set.
    int isStopRequested() const;
    // Blocks the worker until a stop is requested or timeoutMs have passed; 1 when a stop was requested.
    int waitForStop(int timeoutMs);
    // A derived class whose members the work uses calls this first in its destructor, so that the
    // thread has ended before those members go. Work that ignores the stop request is waited for
    // as long as it runs; destruction from the object's own work ends the program.
    void endBeforeDestruction();

private:
    static void run(SThread* self);
    int waitForEnd(int timeoutMs);
    void releaseEndedThread();
    // 1 on a thread that runs the work of this object.
    int isOwnWorker() const;

    // The thread of the latest start; an earlier one that still runs has been detached.
    std::thread thread;
    // Works of this object that have not ended: a start while one runs makes two, and the object
    // counts as running (and its destruction waits) until both have ended.
    std::atomic<int> workers{0};
    std::atomic<bool> stopRequested{false};
    std::atomic<pid_t> workerId{0};
    // Guards the end of the work and the stop request for the condition variable.
    std::mutex stateMutex;
    std::condition_variable stateChanged;
};
