// The application object: start-up, dispatch to window objects, ids, observers and accelerators.
#include "gui/SApplication.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"
#include "gui/SWindow.h"
#include "platform/Gdi.h"
#include "platform/MessageBox.h"

// Made after the localisation table, before the timer list and the resources object.
SApplication application __attribute__((init_priority(103)));
// Null by constant initialisation, which comes before any global constructor runs, so a window
// object made during start-up can enter itself here without being overwritten later.
SWindow* mainWindowPointer = nullptr;

namespace {
constexpr UINT tickMs = 10;
}

LRESULT sharedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return application.dispatch(window, message, wParam, lParam);
}

SApplication::SApplication()
    : backgroundBrush(CreateSolidBrush(RGB(140, 141, 160)))
{
}

// timerId is still 0 when init gave up before starting the timer. The observer records are owned
// here; window objects are not deleted.
SApplication::~SApplication()
{
    if (timerId)
        KillTimer(nullptr, timerId);
    DeleteObject(backgroundBrush);
    for (int i = 0; i < observers.getCount(); ++i)
        delete static_cast<Observer*>(observers.getAt(i));
}

int SApplication::init(HINSTANCE newInstance, HINSTANCE previous)
{
    instance = newInstance;
    previousInstance = previous;
    // The order matters: the paths come from the command line, the resources need both paths, and
    // controls read their skin from the resources while the main window is being created.
    applicationBasic.readCommandLine();
    globalResources.setProgramDirectory(applicationBasic.programDirectory);
    globalResources.setArchivePath(applicationBasic.programPath);
    globalResources.init();

    mainWindow = mainWindowPointer;
    if (!mainWindow) {
        MessageBox(nullptr,
                   "Die Anwendnung konnte nicht gestartet \r\nwerden, da kein Hauptfenster existiert.\r\n\r\n"
                   "Verwenden Sie den Tumo-Main-Assistenten zur automatischen Erzeugung.",
                   "FEHLER", MB_ICONERROR);
        return 0;
    }
    // Must be set before create, which makes the window from this style.
    mainWindow->style |= WS_POPUP;
    if (!mainWindow->create(nullptr))
        return 0;
    HWND handle = mainWindow->handle;
    DWORD style = static_cast<DWORD>(GetWindowLongPtr(handle, GWL_STYLE));
    // A minimised start skips bringToFront, because that function would show a minimised window
    // maximised.
    if (style & WS_MINIMIZE) {
        mainWindow->show(SW_MINIMIZE);
    } else {
        bringToFront(handle);
        mainWindow->show((style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        SetActiveWindow(handle);
    }
    SetActiveWindow(handle);
    // Started last, so an init that fails leaves no timer behind. The timer belongs to no window,
    // and its ticks go to timerProc.
    timerId = SetTimer(nullptr, 0, tickMs, timerProc);
    return 1;
}

int SApplication::run()
{
    MSG msg;
    // GetMessage returns 0 on WM_QUIT, whose wParam is the exit code returned below.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        // Only WM_KEYDOWN is offered to the accelerators; Alt combinations arrive as WM_SYSKEYDOWN
        // and go straight to dispatch. A key that was used is not dispatched.
        if (msg.message == WM_KEYDOWN && translateAccelerator(msg.hwnd, msg.message, msg.wParam, msg.lParam))
            continue;
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

// The first match wins, so an object listed twice does no harm. A null handle would match the
// first object that has no handle itself.
SWindow* SApplication::getWindow(HWND handle)
{
    for (int i = 0; i < windows.getCount(); ++i) {
        auto* window = static_cast<SWindow*>(windows.getAt(i));
        if (window->handle == handle)
            return window;
    }
    return nullptr;
}

int SApplication::registerWindow(SWindow* window, WNDCLASSEX* windowClass)
{
    // Entered before the system window exists, so that dispatch can already find the object for
    // messages sent during creation. A null class means there is nothing to register.
    registry.add(window);
    if (!windowClass)
        return 1;
    windowClass->hInstance = instance;
    windowClass->lpfnWndProc = sharedWindowProc;
    // The first window of a class name fixes the class.
    if (GetClassInfoEx(instance, windowClass->lpszClassName, nullptr))
        return 1;
    return RegisterClassEx(windowClass) ? 1 : 0;
}

void SApplication::unregisterWindow(SWindow* window)
{
    int index = registry.find(window);
    if (index >= 0)
        registry.removeAt(index);
    // Message 0 removes every observer of this listener; otherwise deliverObservedMessage would go
    // on sending to a handle that is gone.
    if (window->handle)
        removeMessageObservers(window->handle, 0);
}

// When several windows take the message, the result of the last one is returned; 0 when none does.
// Windows registered during the walk do not see this message.
LRESULT SApplication::dispatch(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A window may leave the registry while it handles a message: walk a snapshot, and skip
    // windows that left meanwhile.
    SPointerList snapshot;
    for (int i = 0; i < registry.getCount(); ++i)
        snapshot.add(registry.getAt(i));
    for (int i = 0; i < snapshot.getCount(); ++i) {
        auto* window = static_cast<SWindow*>(snapshot.getAt(i));
        // Tested before the pointer is followed, since an earlier handler may have deleted the
        // object.
        if (registry.find(window) < 0)
            continue;
        // A null handle, as in a timer tick, addresses every registered window. An object without
        // a handle receives every message, because creation sends messages before the handle is
        // known; its window procedure must therefore compare handles itself.
        if (window->handle == handle || !handle || !window->handle)
            result = window->callWndProc(handle, message, wParam, lParam);
    }
    if (message == WM_TIMER && wParam == 0)
        sound.poll();
    return result;
}

int SApplication::translateAccelerator(HWND target, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < acceleratorWindows.getCount(); ++i) {
        auto handle = static_cast<HWND>(acceleratorWindows.getAt(i));
        // A window's accelerators also apply while the key goes to one of its descendants.
        if (handle != target && !IsChild(handle, target))
            continue;
        SWindow* window = getWindow(handle);
        if (!window) {
            debug.printf("FEHLER: SApplication::translateAccelerator(..) Kein Fenster für %lX gefunden",
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle)));
            continue;
        }
        int answer = window->translateAccelerator(target, message, wParam, lParam);
        // The first window with a nonzero answer ends the search, so the order of registration
        // decides.
        if (answer)
            return answer;
    }
    return 0;
}

int SApplication::addAcceleratorWindow(HWND window)
{
    acceleratorWindows.add(window, 1);
    return 1;
}

// Duplicates are not filtered: the same request made twice is delivered twice, each time with its
// own user value.
void SApplication::addMessageObserver(HWND listener, HWND source, int message, int userValue)
{
    observers.add(new Observer{listener, source, message, userValue});
}

void SApplication::removeMessageObservers(HWND listener, int message)
{
    // Walks backwards so that removing an entry does not shift those still to be checked.
    for (int i = observers.getCount() - 1; i >= 0; --i) {
        auto* observer = static_cast<Observer*>(observers.getAt(i));
        if (observer->listener == listener && (message == 0 || observer->message == message)) {
            observers.removeAt(i);
            delete observer;
        }
    }
}

void SApplication::deliverObservedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < observers.getCount(); ++i) {
        auto* observer = static_cast<Observer*>(observers.getAt(i));
        if (observer->source != window || observer->message != static_cast<int>(message))
            continue;
        // Lives on the stack, which is enough because SendMessage returns only after the listener
        // has handled it. A listener must copy what it wants to keep.
        SObservation observation{window, static_cast<int>(message), wParam, lParam, observer->userValue};
        SendMessage(observer->listener, KIVM_OBSERVED, 0, reinterpret_cast<LPARAM>(&observation));
    }
}

void SApplication::bringToFront(HWND window)
{
    if (GetWindowLongPtr(window, GWL_STYLE) & WS_MINIMIZE) {
        ShowWindow(window, SW_SHOWMAXIMIZED);
        UpdateWindow(window);
    }
    // One user-interface thread: no input queues to attach.
    SetForegroundWindow(window);
    SetFocus(window);
    InvalidateRect(window, nullptr, TRUE);
}

// Static because the timer callback carries no object pointer. The time travels as lParam.
void SApplication::timerProc(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    application.dispatch(window, message, id, time);
}
