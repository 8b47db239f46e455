// The serial test centre as the main window's test page.
#pragma once

#include "gui/SFrameWindow.h"

class MainWnd;

// For now the page only says what it will hold; the board connection, the views and the
// recording follow with the test centre.
class Page_AvrRun : public SFrameWindow {
public:
    Page_AvrRun() = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "Page_AvrRun"; }
    ~Page_AvrRun() override = default;
    void onPreCreateWindow() override;
    void onPaint(SDevice* device) override;

    MainWnd* owner = nullptr;
};
