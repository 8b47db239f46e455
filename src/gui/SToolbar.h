// The frame window's tool bar: buttons with text, an optional bitmap, a command id and a tool tip.
#pragma once

#include "KIV_UTIL/SMapNumToString.h"
#include "gui/SControl.h"
#include "gui/SImageList.h"
#include "platform/Bars.h"

class SFrameWindow;

class SToolbar : public SControl {
public:
    SToolbar();
    const char* className() const override { return "SToolbar"; }
    ~SToolbar() override = default;
    int create(SWindow* parent) override;
    void onMouseMove(int keys, int x, int y) override;
    void onSize(int type, int width, int height) override;
    const char* getToolTipText() override;
    int onReflectNotify(int code, NMHDR* header) override;
    // TBN_DROPDOWN on a button; for subclasses.
    virtual void onDropDown(int buttonId);
    virtual void onCreateCtrl();

    // Large buttons with the text below the image.
    int createLarge(SFrameWindow* parent);
    int addButton(const SString& text, const SString& bitmapName, int id, int style, int data);
    int addSeparator();
    int setToolTip(int id, const SString& text);
    int getButtonState(int id);
    int getButtonStyle(int id);
    int setButtonState(int id, int state);
    // check: 1 check, 0 uncheck, -1 toggle; the state before, -1 without such a button.
    int checkButton(int id, int check);
    int setButtonText(int id, const SString& text);
    int getButtonCount();
    SRect getButtonRect(int id);
    int getButtonAt(const SPoint& point);
    int sendMessage(int message, int wParam, int lParam);

    static LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static WNDPROC savedProc;

    int buttonHeight = 22;
    int balloonTips = 1;
    int tipWidth = 200;
    int bitmapHeight = 16;
    SImageList images;
    int bitmapWidth = 16;
    SMapNumToString toolTips;
    SPoint lastMouse;

private:
    int buttonInfo(int id, DWORD mask, TBBUTTONINFO& info);
};
