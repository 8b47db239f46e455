// A worker thread that is asked to stop rather than killed: its waits end as soon as it is.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

class StoppableThread {
public:
    StoppableThread() = default;
    ~StoppableThread() { stop(); }
    StoppableThread(const StoppableThread&) = delete;
    StoppableThread& operator=(const StoppableThread&) = delete;

    // Runs body on a new thread; a run before must have been stopped.
    template <class Body>
    void start(Body body)
    {
        thread = std::thread(std::move(body));
    }

    // Asks the run to stop, wakes its wait and joins it.
    void stop();

    bool stopRequested() const { return stopping; }

    // Waits until the time; false when a stop was asked for.
    bool waitUntil(std::chrono::steady_clock::time_point time);

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

}  // namespace platform
