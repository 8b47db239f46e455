// The application object: start-up, the registries through which messages find their windows,
// ids, message observers and accelerator windows.
#pragma once

#include "KIV_UTIL/SPointerList.h"
#include "gui/PrivateMessages.h"
#include "gui/SSound.h"
#include "platform/Window.h"

class SWindow;

struct SObservation {
    HWND source;
    int message;
    WPARAM wParam;
    LPARAM lParam;
    int userValue;
};

class SApplication {
public:
    SApplication();
    SApplication(const SApplication&) = delete;
    SApplication& operator=(const SApplication&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SApplication"; }
    virtual ~SApplication();

    // Start-up; 1 = run the message loop, 0 = end the program.
    int init(HINSTANCE instance, HINSTANCE previous);
    int getNextId() { return nextId++; }
    HBRUSH getBackgroundBrush() const { return backgroundBrush; }
    SWindow* getWindow(HWND window);
    int registerWindow(SWindow* window, WNDCLASSEX* windowClass);
    void unregisterWindow(SWindow* window);
    LRESULT dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int translateAccelerator(HWND target, UINT message, WPARAM wParam, LPARAM lParam);
    int addAcceleratorWindow(HWND window);
    void addMessageObserver(HWND listener, HWND source, int message, int userValue);
    void removeMessageObservers(HWND listener, int message);
    void deliverObservedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void bringToFront(HWND window);
    static void timerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

    // The message loop of the program's entry point; returns WM_QUIT's code.
    int run();

    HINSTANCE instance = nullptr;
    HINSTANCE previousInstance = nullptr;
    SWindow* mainWindow = nullptr;
    SPointerList windows;   // every window object alive, created ones twice
    SSound sound;
    HWND lastFocus = nullptr;

private:
    struct Observer {
        HWND listener;
        HWND source;
        int message;
        int userValue;
    };

    SPointerList registry;  // windows served by the shared window procedure, in order
    int nextId = 3000;
    UINT_PTR timerId = 0;
    HBRUSH backgroundBrush;
    SPointerList acceleratorWindows;  // HWND values
    SPointerList observers;           // Observer records, owned
};

// The window procedure of every class the framework registers.
LRESULT sharedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

extern SApplication application;
// The first window object constructed; never replaced.
extern SWindow* mainWindowPointer;
