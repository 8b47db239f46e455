// A push button of the button class: clicks reach onClick; Enter and Escape of a dialog click it.
#pragma once

#include "gui/SControlPredefined.h"

class SButtonCtrl : public SControlPredefined {
public:
    SButtonCtrl();
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    const char* className() const override { return "SButtonCtrl"; }
    ~SButtonCtrl() override = default;
    int onReflectNotify(int code, NMHDR* header) override;
    void onCreateCtrl() override;
    virtual void onClick();

    // WM_COMMAND to the parent with the id and no control handle.
    void click();

    static LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static WNDPROC savedProc;
};
