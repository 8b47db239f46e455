// The main window's menu bar: a tool bar whose buttons each drop a popup menu, with hot tracking
// from one open menu to the next.
#pragma once

#include "gui/SMapNumToMenuPointer.h"
#include "gui/SPopupMenu.h"
#include "gui/SToolbar.h"

class SMenubar : public SToolbar {
public:
    SMenubar();
    const char* className() const override { return "SMenubar"; }
    ~SMenubar() override;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    int onReflectNotify(int code, NMHDR* header) override;
    void onDropDown(int buttonId) override;

    // A new menu behind a new button; the bar owns it.
    SPopupMenu* addMenu(const SString& title);
    // Opens the button's menu and sends the chosen id to the parent.
    void trackMenu(int buttonId);

    static LRESULT hookProc(int code, WPARAM wParam, LPARAM lParam);
    static SMenubar* trackingBar;
    // Posted to the bar to open a button's menu after the current message.
    static constexpr UINT openMessage = 2025;

    int activeButton = 0;
    HHOOK hook = nullptr;
    HWND barWindow = nullptr;
    SRect barRect;
    SMapNumToMenuPointer menus;
};
