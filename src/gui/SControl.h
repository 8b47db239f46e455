// Base of every child control: its id, and the notifications and colour requests its parent hands back.
#pragma once

#include "gui/PrivateMessages.h"
#include "gui/SWindow.h"

class SControl : public SWindow {
public:
    SControl();
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    const char* className() const override { return "SControl"; }
    ~SControl() override = default;
    // A notification of this control passed back by the parent; non-zero = handled.
    virtual int onReflectNotify(int code, NMHDR* header);
    // The brush (owned by the device) and the DC's colours for the control's text and background.
    virtual HBRUSH onCtlColor(HDC dc);

    int getId() const { return id; }
    void setId(int newId) { id = newId; }

    int id;
};
