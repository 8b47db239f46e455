// An edit field that can carry one label.
#pragma once

#include "gui/SControlPredefined.h"

class SLabel;

class SEdit : public SControlPredefined {
public:
    SEdit();
    const char* className() const override { return "SEdit"; }
    ~SEdit() override;
    void onCreateCtrl() override;

    void addLabel(const SString& text, int dx, int dy, int width, int height);
    void setSel(int start, int end);
    void replaceSel(const SString& text);
    void setBackgroundColor(int colour);

    static LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static WNDPROC savedProc;

    SLabel* label = nullptr;  // owned
};

// The error box of a second label; 1 when the control may take one.
int mayAddLabel(SLabel* existing);
