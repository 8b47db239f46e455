// The status bar along a frame's bottom edge: parts from a text of right edges, texts, tips and clicks.
#pragma once

#include "gui/SControlLoaded.h"

class SStatusBar : public SControlLoaded {
public:
    SStatusBar();
    const char* className() const override { return "SStatusBar"; }
    ~SStatusBar() override = default;
    int onReflectNotify(int code, NMHDR* header) override;
    void onCreateCtrl() override;
    // A click on a part; for subclasses.
    virtual void onClick(int part);

    int isSimple();
    // Comma-separated right edges; fewer than two parts make the bar simple.
    int setParts(const SString& widths);
    int getPartCount();
    int setText(int part, const SString& text, int type);
    int setTipText(int part, const SString& text);

    static LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static WNDPROC savedProc;
};
