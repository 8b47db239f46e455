// A child frame window showing one of its child windows at a time, chosen by a row of tab buttons.
#pragma once

#include "KIV_TAB_WINDOW/WindowList.h"
#include "gui/SFrameWindow.h"

class STabWindow : public SFrameWindow {
public:
    STabWindow() = default;
    const char* className() const override { return "STabWindow"; }
    ~STabWindow() override;
    void onInitWindow() override;
    void onPreCreateWindow() override;
    void onSize(int type, int width, int height) override;

    // Children are added before the tab window is created; each gets a button then.
    void add(SWindow* child, const SString& title);
    void showWindow(int index);
    void onToolBtn(int index);
    // The tab buttons' command: shows the child of the checked button.
    void onTabButton();

    int createOnShow = 1;
    WindowList children;
    SWindow* current = nullptr;

private:
    void placeCurrent();
};
