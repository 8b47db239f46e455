// A static text control.
#pragma once

#include "gui/SControlPredefined.h"

class SStatic : public SControlPredefined {
public:
    SStatic();
    void setWindowText(const SString& text) override;
    const char* className() const override { return "SStatic"; }
    ~SStatic() override = default;
    void onCreateCtrl() override;

    static LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static WNDPROC savedProc;
};

// A transparent control's old text is wiped by its parent's background before the new one shows.
void wipeUnderTransparentControl(SWindow* control);
