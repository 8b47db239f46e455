// The user-interface thread's message queue on the default GLib main context.
//
// Posted messages sit in a queue guarded by a mutex (any thread posts); WM_QUIT and then timers are
// produced only when no posted message waits, as on Windows. Everything else runs on the
// user-interface thread, which blocks in g_main_context_iteration while it waits.
#include "platform/MessageQueue.h"

#include <gdk/gdk.h>
#include <glib.h>

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/InputState.h"
#include "platform/UiThread.h"
#include "platform/WindowInternal.h"

namespace {

struct Timer {
    HWND window;
    UINT_PTR id;
    TIMERPROC proc;
    guint source;
    uintptr_t serial;  // what timerFired receives; unlike source ids never reused
    bool due;
};

struct Posted {
    MSG msg;
    std::shared_ptr<platform::InputState> input;  // input messages only
};

std::mutex queueMutex;
// Never destroyed (like the other tables here): the program's global objects, the main window among
// them, still use it while the process ends, after the objects of this file would be gone.
std::deque<Posted>& posted = *new std::deque<Posted>;
bool quitPending = false;
int quitCode = 0;

std::mutex windowsMutex;
std::unordered_set<HWND>& windows = *new std::unordered_set<HWND>;

// Timers are set, fired and killed on the user-interface thread only.
std::vector<Timer>& timers = *new std::vector<Timer>;
UINT_PTR nextThreadTimerId = 1;
uintptr_t nextTimerSerial = 1;

std::array<std::atomic<bool>, 256> keysDown{};
// The state of the message retrieved last when it was an input message; the user-interface
// thread's alone.
std::shared_ptr<platform::InputState> current;

GMainContext* uiContext()
{
    return g_main_context_default();
}

gboolean timerFired(gpointer data)
{
    auto serial = reinterpret_cast<uintptr_t>(data);
    for (Timer& timer : timers) {
        if (timer.serial == serial)
            timer.due = true;
    }
    return G_SOURCE_CONTINUE;
}

bool takeMessage(MSG* msg, bool remove)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!posted.empty()) {
            *msg = posted.front().msg;
            if (remove) {
                current = std::move(posted.front().input);
                posted.pop_front();
            }
            return true;
        }
        // WM_QUIT goes ahead of the timers: a timer due again at every look must not hold off the end.
        if (quitPending) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, GetTickCount()};
            if (remove) {
                quitPending = false;
                current.reset();
            }
            return true;
        }
    }
    for (auto timer = timers.begin(); timer != timers.end(); ++timer) {
        if (!timer->due)
            continue;
        *msg = MSG{timer->window, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc), GetTickCount()};
        if (remove) {
            current.reset();
            // The timer goes to the end of the list, so that a timer always due starves no other.
            Timer fired = *timer;
            fired.due = false;
            timers.erase(timer);
            timers.push_back(fired);
        }
        return true;
    }
    return false;
}

template <typename Match>
bool removeTimers(Match match)
{
    bool removed = false;
    for (auto timer = timers.begin(); timer != timers.end();) {
        if (match(*timer)) {
            g_source_remove(timer->source);
            timer = timers.erase(timer);
            removed = true;
        } else {
            ++timer;
        }
    }
    return removed;
}


}  // namespace

BOOL IsWindow(HWND window)
{
    std::lock_guard<std::mutex> lock(windowsMutex);
    return window && windows.count(window);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !IsWindow(window))
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        posted.push_back(Posted{MSG{window, message, wParam, lParam, GetTickCount()}, nullptr});
    }
    g_main_context_wakeup(uiContext());
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        quitPending = true;
        quitCode = exitCode;
    }
    g_main_context_wakeup(uiContext());
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(window))
        return 0;
    if (platform::isUiThread())
        return window->proc ? window->proc(window, message, wParam, lParam) : 0;

    LRESULT result = 0;
    platform::callOnUiThread([&] { result = SendMessage(window, message, wParam, lParam); });
    return result;
}

BOOL GetMessage(MSG* msg, HWND, UINT, UINT)
{
    g_main_context_iteration(uiContext(), FALSE);
    while (!takeMessage(msg, true))
        g_main_context_iteration(uiContext(), TRUE);
    return msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG* msg, HWND, UINT, UINT, UINT removeFlag)
{
    g_main_context_iteration(uiContext(), FALSE);
    return takeMessage(msg, removeFlag & PM_REMOVE);
}

BOOL TranslateMessage(const MSG*)
{
    // Characters arrive with the key events of the window layer; nothing to translate.
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd || !IsWindow(msg->hwnd) || !msg->hwnd->proc)
        return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    if (window && !IsWindow(window))
        return 0;
    if (window)
        KillTimer(window, id);
    else
        id = nextThreadTimerId++;
    uintptr_t serial = nextTimerSerial++;
    guint source = g_timeout_add(elapseMs > 0 ? elapseMs : 1, timerFired, reinterpret_cast<gpointer>(serial));
    timers.push_back(Timer{window, id, proc, source, serial, false});
    return window && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    return removeTimers([&](const Timer& timer) { return timer.window == window && timer.id == id; });
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(GetTickCount64());
}

uint64_t GetTickCount64()
{
    return static_cast<uint64_t>(g_get_monotonic_time() / 1000);
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= static_cast<int>(keysDown.size()))
        return 0;
    // As on Windows, the user-interface thread sees the keyboard as it was when the message it
    // handles was made, not as it is now.
    bool down = current && platform::isUiThread() ? current->keys[virtualKey] : keysDown[virtualKey].load();
    return down ? static_cast<SHORT>(0x8000) : 0;
}

BOOL MessageBeep(UINT)
{
    if (platform::hasDisplay())
        gdk_display_beep(gdk_display_get_default());
    return TRUE;
}

namespace platform {

void setKeyState(int virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey < static_cast<int>(keysDown.size()))
        keysDown[virtualKey] = down;
}

std::bitset<256> keysNow()
{
    std::bitset<256> keys;
    for (size_t key = 0; key < keysDown.size(); ++key)
        keys[key] = keysDown[key];
    return keys;
}

BOOL postInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<InputState> state)
{
    if (!IsWindow(window))
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        posted.push_back(Posted{MSG{window, message, wParam, lParam, GetTickCount()}, std::move(state)});
    }
    g_main_context_wakeup(uiContext());
    return TRUE;
}

const InputState* currentInput()
{
    return current.get();
}

HWND createWindowRecord(WNDPROC proc)
{
    HWND window = new HWND__;
    window->proc = proc;
    std::lock_guard<std::mutex> lock(windowsMutex);
    windows.insert(window);
    return window;
}

void destroyWindowRecord(HWND window)
{
    removeTimers([&](const Timer& timer) { return timer.window == window; });
    {
        std::lock_guard<std::mutex> lock(windowsMutex);
        windows.erase(window);
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        std::erase_if(posted, [&](const Posted& entry) { return entry.msg.hwnd == window; });
    }
    // Window objects keep their handle after the window is gone: the record is emptied but never
    // freed, so that no later window can get the same handle value.
    *window = HWND__{};
    static auto* retired = new std::vector<HWND>;  // lives as long as the process
    retired->push_back(window);
}

}  // namespace platform
