// A frame window run modally over its parent: OK and Cancel buttons, Enter and Escape for the
// default and the Cancel button, Tab and Shift+Tab between the tab stops.
#pragma once

#include "gui/SButton.h"
#include "gui/SFrameWindow.h"

class SDialog : public SFrameWindow {
public:
    SDialog() = default;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    const char* className() const override { return "SDialog"; }
    ~SDialog() override = default;
    int onKeyDown(int character, int scanCode, int virtualKey, int firstPress) override;
    // Non-zero ends the dialog with 2 (Cancel) or 1 (OK).
    virtual int onCancel() { return 1; }
    virtual int onOk() { return 1; }

    void endDialog(int code);
    void createOkButton(const SString& text, int x, int y, int width, int height);
    void createCancelButton(const SString& text, int x, int y, int width, int height);
    void setDefaultButton(int id);
    // which: 0 Enter, 2 Escape.
    void sendDefaultKey(int which);
    void focusNext();
    void focusPrevious();

    SButton okButton;
    SButton cancelButton;

private:
    void focusWalk(bool forward);
};
