// The user-interface thread and the GTK start.
#include "platform/UiThread.h"

#include <gtk/gtk.h>

#include <atomic>
#include <thread>

namespace platform {
namespace {
std::atomic<bool> started{false};
std::atomic<bool> display{false};
std::thread::id uiThread;
}  // namespace

bool initUiThread()
{
    uiThread = std::this_thread::get_id();
    display = gtk_init_check(nullptr, nullptr);
    started = true;
    return display;
}

bool isUiThread()
{
    return !started || std::this_thread::get_id() == uiThread;
}

bool hasDisplay()
{
    return display;
}

}  // namespace platform
