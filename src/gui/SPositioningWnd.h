// The run-time layouter's overlay: a transparent child over a control with eight handles to move and
// resize it, writing the control's rectangle to controlpos.ini when positioning ends.
#pragma once

#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SRect.h"
#include "gui/SWindow.h"

class SPositioningWnd : public SWindow {
public:
    SPositioningWnd();
    const char* className() const override { return "SPositioningWnd"; }
    ~SPositioningWnd() override = default;

    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    void onLButtonDown(int keys, int x, int y) override;
    void onPaint(SDevice* device) override;
    void onMouseMove(int keys, int x, int y) override;
    void onLButtonUp(int keys, int x, int y) override;
    void onMouseLeave() override;
    void onPreCreateWindow() override;

    // Takes the control's rectangle as its own and limits the handle size to a third of it.
    void setTarget(SWindow* control);
    void storePosition(const SString& section);
    // Handles 2..9, clockwise from the top left, in overlay coordinates.
    SRect getHandleRect(int handle);
    // The first handle containing the point, else 1 (move).
    int hitTest(const SPoint& point);
    void drag(const SPoint& point);

    int handleWidth = 12;
    int handleHeight = 12;
    int grid = 10;
    int handleFill = 0xFF0000;
    int handleOutline = 0xFFFFFF;
    SRect requestedRect;
    SPoint pressPoint;
    SRect pressRect;
    int dragMode = 0;
    SWindow* target = nullptr;
    int mouseOver = 0;

private:
    void setCursorFor(const SPoint& point);
};
