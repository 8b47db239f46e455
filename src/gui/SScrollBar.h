// A scroll-bar control in place of a window's own bar; the window's scroll object drives it.
#pragma once

#include "gui/SControlLoaded.h"

class SScrollBar : public SControlLoaded {
public:
    SScrollBar();
    const char* className() const override { return "SScrollBar"; }
    ~SScrollBar() override = default;
    void onCreateCtrl() override;

    static LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static WNDPROC savedProc;
};

// A bar on its parent's edge takes its thickness off the parent's client area.
void addToBarMargin(SWindow* bar, int* margin, int thickness);
