// The rebar at the top of a frame window: one band for each tool bar or menu bar.
#pragma once

#include "gui/SControlLoaded.h"
#include "gui/SToolbar.h"

class SCoolbar : public SControlLoaded {
public:
    SCoolbar();
    const char* className() const override { return "SCoolbar"; }
    ~SCoolbar() override = default;
    void onCreateCtrl() override;

    int addBand(SToolbar* toolbar, const SString& text);
    int removeBand(int index);
    int getBandCount();

    static LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static WNDPROC savedProc;

    REBARBANDINFO band{};

private:
    void updateParentMargin();
};
