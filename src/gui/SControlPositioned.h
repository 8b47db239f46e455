// A control placed on its parent by coordinates (negative ones count from the right or bottom
// edge), moved to its stored place in controlpos.ini, anchored, and movable with the run-time layouter.
#pragma once

#include "gui/SControl.h"

class SPositioningWnd;

// "No size given" for createCtrl's width and height.
constexpr int CTRL_KEEP_SIZE = -2000000000;

class SControlPositioned : public SControl {
public:
    SControlPositioned();
    int create(SWindow* parent) override;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    const char* className() const override { return "SControlPositioned"; }
    ~SControlPositioned() override;

    // Both return the control id.
    virtual int createCtrl(SWindow* parent, const SString& text, int x, int y, int width, int height, int anchorFlags);
    virtual int createCtrl(SWindow* parent, const SString& text, const SRect& rect, int anchorFlags);
    virtual void startPositioning();
    virtual void endPositioning();
    // After creation, stored position and anchoring, before the control is first shown.
    virtual void onCreateCtrl();
    virtual void onPreCreateCtrl();

    void applyStoredPosition();

    int layouterAllowed = 1;
    SRect requestedRect;  // as createCtrl got it: the control's key in controlpos.ini
    SPositioningWnd* layouter = nullptr;  // owned, while run-time positioning is on
};
