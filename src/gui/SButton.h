// The library's push button: owner-drawn with rounded corners in the colours of a skin, following
// the mouse, and the default button of its window when asked.
#pragma once

#include "KIV_UTIL/SNumList.h"
#include "KIV_UTIL/SSize.h"
#include "gui/SButtonCtrl.h"

class SButton : public SButtonCtrl {
public:
    SButton();
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    const char* className() const override { return "SButton"; }
    ~SButton() override = default;
    void onMouseMove(int keys, int x, int y) override;
    void onMouseLeave() override;
    void onPreCreateCtrl() override;
    virtual void drawItem(const SRect& rect, unsigned itemState, HDC dc);
    virtual void redraw();

    void setDefault();
    int getState();

    // Each set: [0] face, [1] outer border, [2] inner border, [3] text.
    SSize cornerSize;
    SNumList normalColors;
    SNumList selectedColors;
    int mouseOver = 0;
    SNumList mouseOverColors;
    SNumList disabledColors;
    int defaultButton = 0;

private:
    void readColors(const char* styleName, SNumList& colors, const char* fallback);
};
