// A worker thread that ends its waits when asked to stop.
#include "platform/StoppableThread.h"

namespace platform {

void StoppableThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
    stopping = false;
}

bool StoppableThread::waitUntil(std::chrono::steady_clock::time_point time)
{
    std::unique_lock<std::mutex> lock(mutex);
    return !wake.wait_until(lock, time, [this] { return stopping.load(); });
}

}  // namespace platform
