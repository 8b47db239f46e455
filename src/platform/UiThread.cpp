// The user-interface thread and the GTK start.
#include "platform/UiThread.h"

#include "platform/Controls.h"
#include "platform/WindowInternal.h"

#include <gtk/gtk.h>

#include <atomic>
#include <clocale>
#include <condition_variable>
#include <mutex>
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
    // GTK takes the user's locale; numbers in files and protocols keep the decimal point.
    setlocale(LC_NUMERIC, "C");
    started = true;
    if (display) {
        registerControlClasses();
        blockInputOfDisabledWindows();
    }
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

namespace {

struct UiCall {
    const std::function<void()>* function;
    bool done = false;
    std::mutex mutex;
    std::condition_variable finished;
};

gboolean runUiCall(gpointer data)
{
    auto* call = static_cast<UiCall*>(data);
    (*call->function)();
    std::lock_guard<std::mutex> lock(call->mutex);
    call->done = true;
    call->finished.notify_one();
    return G_SOURCE_REMOVE;
}

}  // namespace

void callOnUiThread(const std::function<void()>& function)
{
    if (isUiThread()) {
        function();
        return;
    }
    // An idle source is dispatched by the thread that iterates the default context, never by
    // this one (g_main_context_invoke would run it here whenever the context is free).
    UiCall call;
    call.function = &function;
    GSource* source = g_idle_source_new();
    // At the priority of events, so that busy timers do not keep the caller waiting.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runUiCall, &call, nullptr);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
    std::unique_lock<std::mutex> lock(call.mutex);
    call.finished.wait(lock, [&] { return call.done; });
}

}  // namespace platform
