// Subclassing of predefined controls and their painting after the class has painted.
#include "gui/SControlPredefined.h"

#include "gui/SApplication.h"

LRESULT SControlPredefined::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled,
                                    LRESULT result)
{
    if (message == WM_PAINT && window == handle && handle) {
        // The class has painted and holds no DC any more: drawing here only reports misuse.
        device.window = handle;
        onPaintBackground(&device);
        onPaint(&device);
        return 0;
    }
    return SControlPositioned::wndProc(window, message, wParam, lParam, handled, result);
}

void SControlPredefined::subclass(WNDPROC* saved, WNDPROC proc)
{
    if (!*saved) {
        WNDCLASSEX windowClass{};
        if (GetClassInfoEx(application.instance, windowClassName, &windowClass))
            *saved = windowClass.lpfnWndProc;
    }
    SetWindowLongPtr(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

LRESULT SControlPredefined::forward(WNDPROC saved, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    bool skipClass)
{
    LRESULT result = saved && !skipClass ? CallWindowProc(saved, window, message, wParam, lParam) : 0;
    SWindow* object = application.getWindow(window);
    if (!object)
        return result;
    return object->wndProc(window, message, wParam, lParam, message == WM_NCHITTEST ? 0 : 1, result);
}
