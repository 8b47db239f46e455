// The serial test centre as the main window's test page.
#pragma once

#include "testcentre/AvrRunWnd.h"
#include "testcentre/TestPageOwner.h"

// The test window as a child of the main window: it loads the stored test centre settings once,
// takes the programmer connection (and, while none is set, the serial settings) from the
// programming settings at every show, and stops the test and releases the board at every hide.
// A hide that comes while a start or stop waits for the board leaves the board to it and takes
// effect when it is over.
class Page_AvrRun : public AvrRunWnd {
public:
    Page_AvrRun() = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "Page_AvrRun"; }
    ~Page_AvrRun() override = default;
    void onInitWindow() override;
    void onPreCreateWindow() override;
    void onShow() override;
    void onHide() override;

    // The programmer connection text for a board id and its port.
    static SString progFor(const SString& board, const SString& port);
    // The serial settings text for a board id and its port when none is set.
    static SString commFor(const SString& board, const SString& port);

    // Set by the main window right after constructing the page.
    TestPageOwner* owner = nullptr;

protected:
    void afterStartStop() override;

private:
    // Stops a running test, leaves the supply as chosen and releases the board.
    void leave();

    // Hidden while a start or stop pumped messages: the page leaves once that is over.
    int leavePending = 0;
};
