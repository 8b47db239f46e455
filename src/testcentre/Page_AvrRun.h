// The serial test centre as the main window's test page.
#pragma once

#include "DATA_DISPLAY/InputBufferLogged.h"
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
    // The board connection: the SAvrBoard part of the receive buffer.
    InputBufferLogged receiveBuffer;
};
