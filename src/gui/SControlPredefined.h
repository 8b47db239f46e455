// A positioned control of a predefined window class, subclassed: each message gets the class's own
// handling first, then the object's message procedure.
#pragma once

#include "gui/SControlPositioned.h"

class SControlPredefined : public SControlPositioned {
public:
    SControlPredefined() = default;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    const char* className() const override { return "SControlPredefined"; }
    ~SControlPredefined() override = default;
    // A subclass procedure's work: the saved class procedure (unless skipClass), then the object's
    // message procedure with handled set (unset for WM_NCHITTEST) and the class's result.
    static LRESULT forward(WNDPROC saved, HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool skipClass);

protected:
    // Takes the class procedure into saved when it is still empty and puts proc in the window's place.
    void subclass(WNDPROC* saved, WNDPROC proc);
};
